/*
 * Draws a rectangle as one quad, where a bar fill trims the quad and its texture coordinates
 * together, so the picture is revealed rather than squeezed.
 */
#include "platform/ui/Image.h"

#include <algorithm>

#include "platform/ui/DrawList.h"

namespace Platform::Ui {

Image::Image(const ImageDef& def)
    : Graphic(def.color, def.raycastTarget),
      picture_(def.picture),
      cornerRadius_(def.cornerRadius),
      fill_(def.fill),
      fillAmount_(std::clamp(def.fillAmount, 0.0f, 1.0f)) {}

bool Image::SetPicture(std::string_view path) {
  auto picture = PictureLibrary::Load(path);
  if (!picture) return false;
  picture_ = std::move(picture);
  return true;
}

void Image::SetFillAmount(float amount) { fillAmount_ = std::clamp(amount, 0.0f, 1.0f); }

void Image::Draw(DrawList& list, const Rect& rect) {
  Rect r = rect;
  Vec4 uv{0, 0, 1, 1};
  QuadShape shape;
  // The cap at half the shorter side keeps corners from overlapping: a 40 × 20 rectangle gets at
  // most 10.
  shape.radius = std::min(cornerRadius_ * list.UnitScale(), std::min(rect.width, rect.height) * 0.5f);
  switch (fill_) {
    case FillMethod::None: break;
    case FillMethod::Horizontal:  // grows from the left
      r.width *= fillAmount_;
      uv.z = fillAmount_;
      break;
    case FillMethod::Vertical:  // grows from the bottom
      r.height *= fillAmount_;
      // Pictures store their top row first, so the bottom quarter (fill 0.25) is v from 0.75 to 1.
      uv.y = 1 - fillAmount_;
      break;
    case FillMethod::Radial360:
      if (fillAmount_ <= 0) return;
      shape.radial = fillAmount_;
      break;
  }
  list.AddQuad(r, uv, DrawColor(), picture_.get(), shape);
}

}  // namespace Platform::Ui
