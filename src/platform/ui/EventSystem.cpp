/*
 * Turns the frame's touches into press, drag and click calls on UI components. Process first
 * settles which fingers the UI owns, then sends each touch through Began, Moved or Ended, with one
 * Pointer per finger carrying the state between frames. A raycast finds the graphic under the
 * finger, and the search for a handler climbs from there towards the canvas. Handlers are held as
 * Ref and looked up again before use, since a callback may disable or destroy them.
 */
#include "platform/ui/EventSystem.h"

#include <algorithm>
#include <exception>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasWalk.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"

namespace Platform::Ui {

namespace {

// The most recently constructed EventSystem; the free functions and Current() go through it.
EventSystem* current = nullptr;

Graphic* RaycastCanvas(Canvas& canvas, Vec2 p) {
  Graphic* hit = nullptr;
  Walk::VisitCanvas(canvas, [&](RectTransform& rect, const Rect& drawRect, const Rect& clip) {
    auto* g = rect.GetObject().GetComponent<Graphic>();
    // The walk runs in draw order, so a later match overwrites an earlier one and the element
    // drawn on top wins.
    if (g && g->Enabled() && g->RaycastTarget() && drawRect.Contains(p) && clip.Contains(p)) hit = g;
  });
  return hit;
}

// The first handler from `start` up to its canvas that takes presses (or drags).
Component* FindHandler(Object* start, bool drag) {
  // A touch on a label inside a button reaches the button this way. The canvas's own object is
  // still searched before the climb stops.
  for (Transform* t = start ? &start->GetTransform() : nullptr; t; t = t->Parent()) {
    Object& o = t->GetObject();
    for (const auto& c : o.Components()) {
      auto* h = dynamic_cast<PointerHandler*>(c.get());
      if (h && c->IsActiveAndEnabled() && (drag ? h->HandlesDrag() : h->HandlesPress())) return c.get();
    }
    if (o.GetComponent<Canvas>()) break;
  }
  return nullptr;
}

PointerHandler* AsHandler(const Ref<Component>& ref) {
  Component* c = ref.Get();
  // A handler that is gone, disabled or on an inactive object counts as none, so callers just skip
  // it.
  return c && c->IsActiveAndEnabled() ? dynamic_cast<PointerHandler*>(c) : nullptr;
}

// Widget callbacks are game code: a failure is logged and the frame goes on, as for hooks.
template <class Fn>
void Safely(const char* what, Fn&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    Debug::LogError(fmt::format("UI {} failed: {}", what, e.what()));
  } catch (...) {
    Debug::LogError(fmt::format("UI {} failed", what));
  }
}

}  // namespace

Graphic* RaycastTopmost(Vec2 screenPosition) {
  const auto& canvases = Canvas::ActiveCanvases();
  // The list is in draw order, so it is read backwards to try the top canvas first.
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    if ((*it)->Mode() != RenderMode::ScreenOverlay) continue;  // world panels are labels
    if (Graphic* g = RaycastCanvas(**it, screenPosition)) return g;
  }
  return nullptr;
}

bool IsPointerOverUi(Vec2 screenPosition) { return RaycastTopmost(screenPosition) != nullptr; }

bool IsTouchOwnedByUi(int fingerId) { return current && current->OwnsTouch(fingerId); }

EventSystem::EventSystem() { current = this; }
EventSystem::~EventSystem() {
  // A newer EventSystem may have taken the place; it must not be cleared by an older one going
  // away.
  if (current == this) current = nullptr;
}
EventSystem* EventSystem::Current() { return current; }

void EventSystem::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (!enabled) ReleaseAll();
}

InputField* EventSystem::Focused() const { return dynamic_cast<InputField*>(focused_.Get()); }
void EventSystem::SetFocused(InputField* field) { focused_ = field; }

bool EventSystem::OwnsTouch(int fingerId) const {
  return std::any_of(ownedTouches_.begin(), ownedTouches_.end(),
                     [&](const OwnedTouch& o) { return o.fingerId == fingerId; });
}

// Ownership is decided where the finger goes down, before any click can close what lay under it.
void EventSystem::TrackOwnership(const Touch& t) {
  auto owned = std::find_if(ownedTouches_.begin(), ownedTouches_.end(),
                            [&](const OwnedTouch& o) { return o.fingerId == t.fingerId; });
  if (t.phase == TouchPhase::Began) {
    // A finger id can come back for a new touch, so its old record goes before ownership is
    // decided afresh.
    if (owned != ownedTouches_.end()) ownedTouches_.erase(owned);
    if (enabled_ && RaycastTopmost(t.position)) ownedTouches_.push_back({t.fingerId, false});
  } else if (owned != ownedTouches_.end() && (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled)) {
    // Only marked here: OwnsTouch stays true for the rest of this frame, and the next Process
    // removes the record.
    owned->lifted = true;
  }
}

void EventSystem::Process() {
  std::erase_if(ownedTouches_, [](const OwnedTouch& o) { return o.lifted; });
  // Runs even when switched off, so that fingers already owned are still released when they lift.
  for (int i = 0; i < Input::TouchCount(); ++i) TrackOwnership(Input::GetTouch(i));
  if (!enabled_) return;
  for (int i = 0; i < Input::TouchCount(); ++i) {
    const Touch& t = Input::GetTouch(i);
    if (t.phase == TouchPhase::Began) {
      Began(t.fingerId, t.position);
      continue;
    }
    auto it = std::find_if(pointers_.begin(), pointers_.end(), [&](const Pointer& p) { return p.fingerId == t.fingerId; });
    // The finger went down while the UI was off, or was let go by ReleaseAll; its later phases are
    // ignored.
    if (it == pointers_.end()) continue;
    if (t.phase == TouchPhase::Moved) Moved(*it, t.position);
    if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
      // Copied and erased before the callbacks run. A click that switches the system off calls
      // ReleaseAll, which would otherwise end this finger a second time.
      Pointer p = *it;
      pointers_.erase(it);
      Ended(p, t.position, t.phase == TouchPhase::Canceled);
    }
  }
}

void EventSystem::Began(int fingerId, Vec2 position) {
  std::erase_if(pointers_, [&](const Pointer& p) { return p.fingerId == fingerId; });
  Graphic* hit = RaycastTopmost(position);
  Object* hitObject = hit ? &hit->GetObject() : nullptr;
  // Press and drag are searched separately: on a button inside a scroll list, the button can take
  // the press and the list the drag.
  Pointer p{fingerId, FindHandler(hitObject, false), FindHandler(hitObject, true), position, position, false, true};
  // Editing ends before the new press is delivered, unless the press lands on the focused field
  // itself.
  if (InputField* focused = Focused(); focused && p.press.Get() != focused) Safely("end of edit", [&] { focused->EndEdit(); });
  const PointerEvent e{fingerId, position, position, {0, 0}};
  if (PointerHandler* h = AsHandler(p.press)) Safely("press", [&] { h->OnPointerDown(e); });
  if (PointerHandler* d = AsHandler(p.drag)) {
    Safely("drag", [&] { d->OnPotentialDrag(e); });
    if (d->DragsImmediately()) {
      p.dragging = true;
      Safely("drag", [&] { d->OnBeginDrag(e); });
    }
  }
  pointers_.push_back(p);
}

void EventSystem::Moved(Pointer& p, Vec2 position) {
  // The delta needs the previous position, so the event is built before lastPosition is updated.
  const PointerEvent e{p.fingerId, position, p.pressPosition, position - p.lastPosition};
  p.lastPosition = position;
  PointerHandler* drag = AsHandler(p.drag);
  if (!drag) return;
  // Measured from where the finger went down, so slow movement adds up. With a threshold of 10,
  // going from (100, 100) to (106, 108) is a distance of 10 and starts the drag.
  if (!p.dragging && glm::distance(position, p.pressPosition) >= dragThreshold_) {
    p.dragging = true;
    // The list takes the finger: the button it went down on lets go without a click.
    if (!(p.drag == p.press)) {
      // An element that takes both press and drag skips this block, keeps its press and can still
      // be clicked.
      p.eligibleForClick = false;
      if (PointerHandler* press = AsHandler(p.press)) Safely("release", [&] { press->OnPointerUp(e); });
      // Emptied so that Ended does not send a second release.
      p.press.Reset();
    }
    Safely("drag", [&] { drag->OnBeginDrag(e); });
  }
  if (p.dragging) Safely("drag", [&] { drag->OnDrag(e); });
}

void EventSystem::Ended(Pointer& p, Vec2 position, bool canceled) {
  const PointerEvent e{p.fingerId, position, p.pressPosition, position - p.lastPosition};
  if (PointerHandler* press = AsHandler(p.press)) {
    Safely("release", [&] { press->OnPointerUp(e); });
    if (!canceled && p.eligibleForClick) {
      Graphic* hit = RaycastTopmost(position);
      // A click needs the finger to lift over the same handler it pressed. Comparing handlers
      // rather than graphics lets it slide from a button's label to its background.
      if (FindHandler(hit ? &hit->GetObject() : nullptr, false) == p.press.Get())
        Safely("click", [&] { press->OnPointerClick(e); });
    }
  }
  if (PointerHandler* drag = AsHandler(p.drag); drag && p.dragging) Safely("drag", [&] { drag->OnEndDrag(e); });
}

void EventSystem::ReleaseAll() {
  std::vector<Pointer> pointers;
  // Swapped out first, so callbacks see an empty list and a nested call cannot release the same
  // fingers again.
  pointers.swap(pointers_);
  // Passing canceled as true sends the release and end of drag but no click.
  for (Pointer& p : pointers) Ended(p, p.lastPosition, true);
}

}  // namespace Platform::Ui
