#pragma once
// Something a canvas draws, and may be hit by a touch.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui/RectTransform.h"

namespace Platform::Ui {

class DrawList;

class Graphic : public Component {
 public:
  const Vec4& Color() const { return color_; }
  void SetColor(const Vec4& color) { color_ = color; }
  /// Touches stop at this element (and IsPointerOverUi sees it).
  bool RaycastTarget() const { return raycastTarget_; }
  void SetRaycastTarget(bool target) { raycastTarget_ = target; }
  /// A widget's state tint (pressed, disabled), multiplied into the colour.
  void SetTint(const Vec4& tint) { tint_ = tint; }
  Vec4 DrawColor() const { return color_ * tint_; }

  /// Adds this element's quads for `rect` (draw units) to `list`.
  virtual void Draw(DrawList& list, const Rect& rect) = 0;

 protected:
  Graphic(const Vec4& color, bool raycastTarget) : color_(color), raycastTarget_(raycastTarget) {}

 private:
  Vec4 color_;
  Vec4 tint_{1};
  bool raycastTarget_;
};

}  // namespace Platform::Ui
