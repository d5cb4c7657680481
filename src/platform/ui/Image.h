#pragma once
// A coloured rectangle, optionally with a picture, rounded corners and a fill for progress
// bars and wheels.
#include <memory>
#include <string_view>

#include "platform/ui/Graphic.h"
#include "platform/ui/Picture.h"

namespace Platform::Ui {

enum class FillMethod { None, Horizontal, Vertical, Radial360 };

struct ImageDef {
  Vec4 color{1};
  std::shared_ptr<Picture> picture;  // null: a plain colour
  float cornerRadius = 0;            // canvas units; rounds the corners procedurally
  FillMethod fill = FillMethod::None;
  float fillAmount = 1;              // 0..1; radial fills start at the top and run clockwise
  bool raycastTarget = true;
};

class Image final : public Graphic {
 public:
  explicit Image(const ImageDef& def = {});

  const std::shared_ptr<Picture>& GetPicture() const { return picture_; }
  /// Switches the picture (null: a plain colour).
  void SetPicture(std::shared_ptr<Picture> picture) { picture_ = std::move(picture); }
  /// Switches to the picture registered under `path`; false (picture kept) when there is none.
  bool SetPicture(std::string_view path);
  float FillAmount() const { return fillAmount_; }
  void SetFillAmount(float amount);
  FillMethod Fill() const { return fill_; }
  void SetFill(FillMethod fill) { fill_ = fill; }
  float CornerRadius() const { return cornerRadius_; }
  void SetCornerRadius(float radius) { cornerRadius_ = radius; }

  void Draw(DrawList& list, const Rect& rect) override;

 private:
  std::shared_ptr<Picture> picture_;
  float cornerRadius_;
  FillMethod fill_;
  float fillAmount_;
};

}  // namespace Platform::Ui
