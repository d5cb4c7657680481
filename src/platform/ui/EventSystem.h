#pragma once
// Delivers this frame's touches to the topmost element under each finger; can be switched off.
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/PointerHandler.h"

namespace Platform::Ui {

class Graphic;
class InputField;

/// The topmost raycast-target element of the screen canvases under a point, or null.
Graphic* RaycastTopmost(Vec2 screenPosition);
/// True when any UI element (of an enabled screen canvas) lies under the screen position.
bool IsPointerOverUi(Vec2 screenPosition);

class EventSystem {
 public:
  EventSystem();
  ~EventSystem();
  /// The dispatcher in use, or null.
  static EventSystem* Current();

  /// Switched off, the UI ignores input (touches in progress are let go without clicks).
  void SetEnabled(bool enabled);
  bool IsEnabled() const { return enabled_; }
  /// Movement in pixels before a press becomes a drag of a scroll list.
  void SetDragThreshold(float pixels) { dragThreshold_ = pixels; }

  /// Reads Platform::Input's touches of this frame and delivers them.
  void Process();

  InputField* Focused() const;
  void SetFocused(InputField* field);

 private:
  struct Pointer {
    int fingerId;
    Ref<Component> press;  // the element the finger went down on
    Ref<Component> drag;   // the element that takes its drag
    Vec2 pressPosition, lastPosition;
    bool dragging;
    bool eligibleForClick;
  };
  void Began(int fingerId, Vec2 position);
  void Moved(Pointer& p, Vec2 position);
  void Ended(Pointer& p, Vec2 position, bool canceled);
  void ReleaseAll();

  std::vector<Pointer> pointers_;
  Ref<Component> focused_;
  float dragThreshold_ = 10;
  bool enabled_ = true;
};

}  // namespace Platform::Ui
