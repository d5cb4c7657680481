#pragma once
// What the input dispatcher tells the element a touch went down on.
#include "platform/core/Math.h"

namespace Platform::Ui {

struct PointerEvent {
  int fingerId = 0;
  Vec2 position{0};       // screen pixels, origin bottom-left
  Vec2 pressPosition{0};  // where the finger went down
  Vec2 delta{0};          // since the previous event
};

class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  /// Takes presses and clicks (buttons, toggles, sliders, input fields).
  virtual bool HandlesPress() const { return false; }
  /// Takes drags (sliders, scroll lists); a drag over a button inside a list scrolls the list.
  virtual bool HandlesDrag() const { return false; }
  /// Drags start at once instead of after the drag threshold (sliders).
  virtual bool DragsImmediately() const { return false; }
  virtual void OnPointerDown(const PointerEvent&) {}
  virtual void OnPointerUp(const PointerEvent&) {}
  virtual void OnPointerClick(const PointerEvent&) {}
  /// A finger went down on something this element would drag (a moving list stops).
  virtual void OnPotentialDrag(const PointerEvent&) {}
  virtual void OnBeginDrag(const PointerEvent&) {}
  virtual void OnDrag(const PointerEvent&) {}
  virtual void OnEndDrag(const PointerEvent&) {}
};

}  // namespace Platform::Ui
