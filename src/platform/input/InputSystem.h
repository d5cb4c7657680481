#pragma once
// Turns the raw pointer events received since the last frame into this frame's touches.
// Every source (SDL, the input script, the autoplay bot) goes through InjectTouch.
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"

namespace Platform {

class InputRecorder;

enum class PointerAction { Down, Move, Up, Cancel };

class InputSystem final : public EngineSystem {
 public:
  InputSystem();
  ~InputSystem() override;

  /// The system Input reads from, or null.
  static InputSystem* Current();

  /// Queues a pointer event for the next frame's poll (screen pixels, origin bottom-left).
  void InjectTouch(int fingerId, PointerAction action, Vec2 position);
  /// Moves the mouse without a button held (no touch).
  void InjectMouseMove(Vec2 position);
  /// Queues typed text and key presses for the next frame.
  void InjectText(std::string_view utf8);
  void InjectKey(Key key);
  /// Plays a parsed input script: each event is released at the first frame whose game time reaches it.
  void PlayScript(InputScript script);
  /// True once every event of the script has been released.
  bool ScriptFinished() const { return scriptNext_ >= script_.events.size(); }
  /// Hands every touch of finger 0 that a poll applies to `recorder` (null: stop), at the
  /// script's precision: the game then sees exactly what a replay of the recording gives it.
  void RecordTo(InputRecorder* recorder) { recorder_ = recorder; }

  void PollInput() override;

  // Read through Input.
  const std::vector<Touch>& Touches() const { return touches_; }
  bool MouseHeld() const { return mouseHeld_; }
  bool MouseDown() const { return mouseDown_; }
  bool MouseUp() const { return mouseUp_; }
  Vec2 MousePosition() const { return mousePosition_; }
  const std::string& Text() const { return text_; }
  bool KeyDown(Key key) const { return keysDown_ & (1u << static_cast<unsigned>(key)); }

 private:
  struct Event {
    int fingerId;
    PointerAction action;
    Vec2 position;
  };
  struct Finger {
    int id;
    Vec2 position;
    Vec2 lastPosition;  // at the previous frame
    bool began;         // went down this frame
    bool ended;         // went up (or was cancelled) this frame
    bool canceled;
  };
  void ReleaseScriptEvents();
  Finger* FindFinger(int id);
  void Record(Event& e, bool fingerWasDown);

  std::vector<Event> pending_;
  std::vector<Event> carried_;  // events held back to the next frame
  std::vector<Event> events_;   // this poll's events
  std::vector<int> blocked_;    // fingers that changed phase this poll
  std::vector<Finger> fingers_;
  std::vector<Touch> touches_;
  InputScript script_;
  size_t scriptNext_ = 0;
  InputRecorder* recorder_ = nullptr;
  std::string pendingText_, text_;
  unsigned pendingKeys_ = 0, keysDown_ = 0;
  Vec2 mousePosition_{0};
  bool mouseHeld_ = false, mouseDown_ = false, mouseUp_ = false;
};

}  // namespace Platform
