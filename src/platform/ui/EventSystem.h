#pragma once
// Delivers this frame's touches to the topmost element under each finger; can be switched off.
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/PointerHandler.h"

namespace Platform {
struct Touch;
}

namespace Platform::Ui {

class Graphic;
class InputField;

/// The topmost raycast-target element of the screen canvases under a point, or null.
Graphic* RaycastTopmost(Vec2 screenPosition);
/// True when any UI element (of an enabled screen canvas) lies under the screen position.
bool IsPointerOverUi(Vec2 screenPosition);
/// True when finger `fingerId`'s touch went down on the UI: it belongs to the UI until the frame
/// after it lifts, even once the element under it has gone (a dialog closed by that very tap).
bool IsTouchOwnedByUi(int fingerId);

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

  /// See IsTouchOwnedByUi.
  bool OwnsTouch(int fingerId) const;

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
  void TrackOwnership(const Touch& touch);

  struct OwnedTouch {
    int fingerId;
    bool lifted;
  };
  std::vector<Pointer> pointers_;
  std::vector<OwnedTouch> ownedTouches_;
  Ref<Component> focused_;
  float dragThreshold_ = 10;
  bool enabled_ = true;
};

}  // namespace Platform::Ui
