#pragma once
// A vertical list: the content's children are stacked from the top, the content scrolls by drag
// or from code, and everything outside the list's own rectangle is cut away.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiEvent.h"

namespace Platform::Ui {

class ScrollList final : public Component, public PointerHandler {
 public:
  explicit ScrollList(float spacing = 0) : spacing_(spacing) {}

  UiEvent<float> onValueChanged;  // the new normalised position
  /// The moving content (a child of the list); its children are the rows.
  void SetContent(RectTransform* content);
  RectTransform* Content() const { return content_.Get(); }
  /// 1 shows the top of the content, 0 the bottom.
  float VerticalNormalizedPosition() const;
  void SetVerticalNormalizedPosition(float position);
  /// Canvas units the content is scrolled down from its top.
  float ScrollOffset() const { return offset_; }
  /// How far the content can scroll (0 when it fits).
  float MaxScroll() const;
  /// Stacks the rows now (also done every frame before drawing).
  void Rebuild();

  bool HandlesDrag() const override { return true; }
  void OnPotentialDrag(const PointerEvent&) override { velocity_ = 0; }
  void OnBeginDrag(const PointerEvent& e) override;
  void OnDrag(const PointerEvent& e) override;
  void OnEndDrag(const PointerEvent& e) override;

 protected:
  void OnCreate() override;
  void OnLateUpdate() override;

 private:
  void SetOffset(float offset);
  float UnitsPerPixel() const;
  Ref<RectTransform> content_;
  float spacing_;
  float offset_ = 0;
  float contentHeight_ = 0;
  float velocity_ = 0;  // canvas units per second, after a fling
  bool dragging_ = false;
};

}  // namespace Platform::Ui
