/*
 * Stacks rows and moves the content by one clamped offset. Rebuild measures the rows, and each
 * late update repeats it, so a row that was resized, hidden or added is picked up. Drags, flings
 * and code all end in SetOffset, which clamps, moves the content and reports a change. Drags also
 * record a velocity, which late updates apply after the finger lifts.
 */
#include "platform/ui/ScrollList.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Object.h"
#include "platform/core/Time.h"
#include "platform/ui/Canvas.h"

namespace Platform::Ui {

void ScrollList::OnCreate() {
  if (auto* rect = GetObject().GetComponent<RectTransform>()) rect->SetClipsChildren(true);
}

void ScrollList::SetContent(RectTransform* content) {
  content_ = content;
  Rebuild();
}

float ScrollList::MaxScroll() const {
  const auto* rect = GetObject().GetComponent<RectTransform>();
  if (!rect || !content_) return 0;
  const Canvas* canvas = rect->OwningCanvas();
  // Brings pixels back to canvas units: 600 pixels at scale 2 are 300 units, so content 1000 high
  // can scroll 700.
  const float viewport = rect->ScreenRect().height / (canvas ? canvas->ScaleFactor() : 1);
  return std::max(0.0f, contentHeight_ - viewport);
}

float ScrollList::VerticalNormalizedPosition() const {
  const float max = MaxScroll();
  return max > 0 ? 1 - offset_ / max : 1;
}

void ScrollList::SetVerticalNormalizedPosition(float position) {
  velocity_ = 0;
  SetOffset((1 - std::clamp(position, 0.0f, 1.0f)) * MaxScroll());
}

void ScrollList::SetOffset(float offset) {
  const float clamped = std::clamp(offset, 0.0f, MaxScroll());
  const bool changed = clamped != offset_;
  offset_ = clamped;
  if (RectTransform* content = content_.Get()) content->SetAnchoredPosition({0, offset_});
  if (changed) onValueChanged.Invoke(VerticalNormalizedPosition());
}

void ScrollList::Rebuild() {
  RectTransform* content = content_.Get();
  if (!content) return;
  // Rows hang from the top of the content, one under the other.
  float y = 0;
  bool first = true;
  for (Transform* child : content->GetTransform().Children()) {
    Object& o = child->GetObject();
    auto* row = o.GetComponent<RectTransform>();
    if (!row || !o.ActiveSelf()) continue;
    // Spacing goes between rows only: three rows of 50 with spacing 10 start at 0, 60 and 120, and
    // the content is 170 high.
    if (!first) y += spacing_;
    first = false;
    row->SetAnchors({0, 1}, {1, 1});
    row->SetPivot({0.5f, 1});
    row->SetAnchoredPosition({0, -y});
    row->SetSizeDelta({0, row->SizeDelta().y});
    y += row->SizeDelta().y;
  }
  contentHeight_ = y;
  content->SetAnchors({0, 1}, {1, 1});
  content->SetPivot({0.5f, 1});
  content->SetSizeDelta({0, y});
  // Clamps again, since shorter content or a taller viewport may leave the old offset past the
  // end.
  SetOffset(offset_);
}

float ScrollList::UnitsPerPixel() const {
  const auto* rect = GetObject().GetComponent<RectTransform>();
  const Canvas* canvas = rect ? rect->OwningCanvas() : nullptr;
  return canvas ? 1 / canvas->ScaleFactor() : 1;
}

void ScrollList::OnLateUpdate() {
  Rebuild();
  if (dragging_ || velocity_ == 0) return;
  // A fling slows down and stops; it cannot run past the ends.
  const float dt = Time::UnscaledDeltaTime();
  SetOffset(offset_ + velocity_ * dt);
  // Raising to the power of dt makes the slowdown independent of frame rate: 13.5% of the speed is
  // left after one second, however many frames it took.
  velocity_ *= std::pow(0.135f, dt);
  if (std::abs(velocity_) < 5 || offset_ <= 0 || offset_ >= MaxScroll()) velocity_ = 0;
}

void ScrollList::OnBeginDrag(const PointerEvent&) {
  dragging_ = true;
  velocity_ = 0;
}

void ScrollList::OnDrag(const PointerEvent& e) {
  // Dragging up moves the content up: further down the list.
  const float units = e.delta.y * UnitsPerPixel();
  SetOffset(offset_ + units);
  const float dt = Time::UnscaledDeltaTime();
  // Averaging with the previous speed softens one jerky frame: from rest, 10 units in 0.02 s (500
  // per second) gives 250.
  if (dt > 0) velocity_ = Lerp(velocity_, units / dt, 0.5f);
}

void ScrollList::OnEndDrag(const PointerEvent&) { dragging_ = false; }

}  // namespace Platform::Ui
