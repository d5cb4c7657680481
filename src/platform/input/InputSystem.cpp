#include "platform/input/InputSystem.h"

#include <algorithm>

#include "platform/core/Device.h"
#include "platform/core/Time.h"
#include "platform/input/InputRecorder.h"

namespace Platform {

namespace {
InputSystem* current = nullptr;
// Game time accumulates 1/60 s steps in a double; a script time of 0.5 must still hit frame 30.
constexpr double kTimeTolerance = 1e-6;

// A script position, fractions from the top-left, in screen pixels with y up.
Vec2 ScriptedPosition(float x, float y) {
  const auto& facts = Device::Facts();
  return {x * facts.screenWidth, (1.0f - y) * facts.screenHeight};
}
}  // namespace

InputSystem::InputSystem() { current = this; }
InputSystem::~InputSystem() {
  if (current == this) current = nullptr;
}
InputSystem* InputSystem::Current() { return current; }

void InputSystem::InjectTouch(int fingerId, PointerAction action, Vec2 position) {
  pending_.push_back({fingerId, action, position});
}
void InputSystem::InjectMouseMove(Vec2 position) { mousePosition_ = position; }
void InputSystem::InjectText(std::string_view utf8) { pendingText_ += utf8; }
void InputSystem::InjectKey(Key key) { pendingKeys_ |= 1u << static_cast<unsigned>(key); }

void InputSystem::PlayScript(InputScript script) {
  script_ = std::move(script);
  scriptNext_ = 0;
}

void InputSystem::ReleaseScriptEvents() {
  const double now = Time::Now() + kTimeTolerance;
  while (scriptNext_ < script_.events.size() && script_.events[scriptNext_].time <= now) {
    const ScriptedTouch& s = script_.events[scriptNext_++];
    const Vec2 position = ScriptedPosition(s.x, s.y);
    const PointerAction action = s.action == ScriptedTouch::Action::Down ? PointerAction::Down
                                 : s.action == ScriptedTouch::Action::Move ? PointerAction::Move
                                                                           : PointerAction::Up;
    pending_.push_back({0, action, position});
  }
}

InputSystem::Finger* InputSystem::FindFinger(int id) {
  for (Finger& f : fingers_)
    if (f.id == id) return &f;
  return nullptr;
}

void InputSystem::PollInput() {
  std::erase_if(fingers_, [](const Finger& f) { return f.ended; });
  for (Finger& f : fingers_) {
    f.lastPosition = f.position;
    f.began = false;
  }
  ReleaseScriptEvents();

  // A finger changes phase at most once per frame, so a tap that goes down and up between two
  // frames is still seen as Began, then Ended: its later events wait for the next frame.
  // The lists keep their capacity from frame to frame: polling allocates nothing once warm.
  events_.clear();
  events_.swap(carried_);
  events_.insert(events_.end(), pending_.begin(), pending_.end());
  pending_.clear();
  blocked_.clear();
  for (Event& e : events_) {
    if (std::find(blocked_.begin(), blocked_.end(), e.fingerId) != blocked_.end()) {
      carried_.push_back(e);
      continue;
    }
    Finger* f = FindFinger(e.fingerId);
    if (recorder_ && e.fingerId == 0) Record(e, f != nullptr);
    switch (e.action) {
      case PointerAction::Down:
        if (f) {
          f->position = e.position;  // a second down without an up: the finger just moved
        } else {
          fingers_.push_back({e.fingerId, e.position, e.position, true, false, false});
          blocked_.push_back(e.fingerId);
        }
        break;
      case PointerAction::Move:
        if (f) f->position = e.position;
        break;
      case PointerAction::Up:
      case PointerAction::Cancel:
        if (f) {
          f->position = e.position;
          f->ended = true;
          f->canceled = e.action == PointerAction::Cancel;
          blocked_.push_back(e.fingerId);
        }
        break;
    }
  }

  touches_.clear();
  mouseDown_ = mouseUp_ = mouseHeld_ = false;
  for (const Finger& f : fingers_) {
    Touch t;
    t.fingerId = f.id;
    t.position = f.position;
    t.deltaPosition = f.began ? Vec2(0) : f.position - f.lastPosition;
    t.phase = f.began                      ? TouchPhase::Began
              : f.ended                    ? (f.canceled ? TouchPhase::Canceled : TouchPhase::Ended)
              : f.position != f.lastPosition ? TouchPhase::Moved
                                             : TouchPhase::Stationary;
    touches_.push_back(t);
    if (f.id == 0) {
      mousePosition_ = f.position;
      mouseDown_ = f.began;
      mouseUp_ = f.ended;
      mouseHeld_ = !f.ended;
    }
  }

  text_.swap(pendingText_);
  pendingText_.clear();
  keysDown_ = pendingKeys_;
  pendingKeys_ = 0;
  if (recorder_) recorder_->Flush();
}

void InputSystem::Record(Event& e, bool fingerWasDown) {
  // What the poll below does with the event decides how the script says it: a second down is a
  // move, and the events it ignores (a move or up of a finger that is not down) are left out.
  ScriptedTouch::Action action;
  if (e.action == PointerAction::Down) action = fingerWasDown ? ScriptedTouch::Action::Move : ScriptedTouch::Action::Down;
  else if (!fingerWasDown) return;
  else action = e.action == PointerAction::Move ? ScriptedTouch::Action::Move : ScriptedTouch::Action::Up;
  const auto& facts = Device::Facts();
  const float x = std::clamp(facts.screenWidth > 0 ? e.position.x / facts.screenWidth : 0.0f, 0.0f, 1.0f);
  const float y = std::clamp(facts.screenHeight > 0 ? 1.0f - e.position.y / facts.screenHeight : 0.0f, 0.0f, 1.0f);
  e.position = ScriptedPosition(x, y);
  recorder_->Record(Time::Now(), action, x, y);
}

// ---- Input: the static view of the current system ----

namespace {
const Touch kNoTouch{};
}

int Input::TouchCount() { return current ? static_cast<int>(current->Touches().size()) : 0; }
const Touch& Input::GetTouch(int i) {
  if (!current || i < 0 || i >= TouchCount()) return kNoTouch;
  return current->Touches()[static_cast<size_t>(i)];
}
bool Input::GetMouseButton(int button) { return button == 0 && current && current->MouseHeld(); }
bool Input::GetMouseButtonDown(int button) { return button == 0 && current && current->MouseDown(); }
bool Input::GetMouseButtonUp(int button) { return button == 0 && current && current->MouseUp(); }
Vec2 Input::MousePosition() { return current ? current->MousePosition() : Vec2(0); }
std::string_view Input::InputString() { return current ? std::string_view(current->Text()) : std::string_view(); }
bool Input::GetKeyDown(Key key) { return current && current->KeyDown(key); }

}  // namespace Platform
