/*
 * Runs the input system frame by frame and checks what the game would read from Input. Events are
 * queued by the Inject calls, by a script or through HandleSdlEvent, and show up only when the
 * next RunFrames() polls them, so the tests queue first, run a frame and then look. Tests that
 * need a fixed screen size change the shared Device facts and put them back before they end.
 */
#include <sstream>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/core/Device.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/input/SdlInput.h"
#include "support/TestEngine.h"

using namespace Platform;

namespace {

class InputSystemTest : public Testing::EngineTest {
 protected:
  InputSystemTest() { GetEngine().AddSystem(input); }
  // This body runs before the member `input` is destroyed and while the base's engine is still
  // there, so the engine is not left holding a dead system.
  ~InputSystemTest() override { GetEngine().RemoveSystem(input); }

  // Phase of finger 0 this frame, or nothing.
  std::string Phase() {
    // Searched by finger number, because the index of a touch follows the order in which fingers
    // went down.
    for (int i = 0; i < Input::TouchCount(); ++i)
      if (Input::GetTouch(i).fingerId == 0) {
        switch (Input::GetTouch(i).phase) {
          case TouchPhase::Began: return "began";
          case TouchPhase::Moved: return "moved";
          case TouchPhase::Stationary: return "stationary";
          case TouchPhase::Ended: return "ended";
          case TouchPhase::Canceled: return "canceled";
        }
      }
    return "-";
  }

  InputSystem input;
};

TEST_F(InputSystemTest, PhasesLastOneFrameAndMouseFollowsFingerZero) {
  input.InjectTouch(0, PointerAction::Down, {100, 200});
  RunFrames(1);
  EXPECT_EQ(Phase(), "began");
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::MousePosition(), Vec2(100, 200));

  RunFrames(1);
  EXPECT_EQ(Phase(), "stationary");
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButton(0));

  input.InjectTouch(0, PointerAction::Move, {110, 200});
  input.InjectTouch(0, PointerAction::Move, {130, 190});
  RunFrames(1);
  EXPECT_EQ(Phase(), "moved");
  // Moves within one frame add up, measured from the last frame's position: (130, 190) less (100,
  // 200) is (30, -10).
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vec2(30, -10));

  input.InjectTouch(0, PointerAction::Up, {130, 190});
  RunFrames(1);
  EXPECT_EQ(Phase(), "ended");
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  // In the frame of the lift the touch is still listed as ended, but the button already counts as
  // released.
  EXPECT_FALSE(Input::GetMouseButton(0));

  RunFrames(1);
  EXPECT_EQ(Input::TouchCount(), 0);
  EXPECT_FALSE(Input::GetMouseButtonUp(0));
}

TEST_F(InputSystemTest, TapWithinOneFrameIsNotLost) {
  input.InjectTouch(0, PointerAction::Down, {10, 10});
  input.InjectTouch(0, PointerAction::Move, {20, 10});
  // The lift is held back one frame so that the game sees both a began and an ended; the move
  // between them gets no frame of its own.
  input.InjectTouch(0, PointerAction::Up, {20, 10});
  std::vector<std::string> phases;
  for (int i = 0; i < 4; ++i) {
    RunFrames(1);
    phases.push_back(Phase());
  }
  EXPECT_EQ(phases, (std::vector<std::string>{"began", "ended", "-", "-"}));
}

TEST_F(InputSystemTest, FingersKeepTheirOwnPhasesInDownOrder) {
  input.InjectTouch(3, PointerAction::Down, {1, 1});
  RunFrames(1);
  input.InjectTouch(1, PointerAction::Down, {2, 2});
  input.InjectTouch(3, PointerAction::Cancel, {1, 1});
  RunFrames(1);
  // The canceled finger stays listed for this frame, and finger 3 keeps index 0 because it went
  // down first.
  ASSERT_EQ(Input::TouchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
  EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
  EXPECT_FALSE(Input::GetMouseButton(0));  // only finger 0 is the mouse
  // Stray events of fingers that are not down change nothing.
  input.InjectTouch(7, PointerAction::Up, {5, 5});
  RunFrames(1);
  // Finger 3 has left the list, so finger 1 has moved up to index 0.
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
}

TEST_F(InputSystemTest, ScriptedTouchesArriveAtTheirFramesInScreenPixels) {
  auto& facts = Device::MutableFacts();
  // The facts are shared by whatever reads the device, so a copy is kept to restore them.
  const auto saved = facts;
  facts.screenWidth = 1000;
  facts.screenHeight = 2000;
  // The first down and up share the time 0.5, so the up waits for frame 31; 1.1 s is frame 66.
  std::istringstream text("0.5 down 0.25 0.1\n0.5 up 0.25 0.1\n1 down 0.5 0.5\n1.1 move 1 1\n");
  input.PlayScript(ParseInputScript(text, "t"));

  // Frame n starts at game time n/60: 0.5 s is frame 30.
  struct Seen {
    uint64_t frame;
    std::string phase;
    Vec2 position;
  };
  std::vector<Seen> seen;
  for (int i = 0; i < 70; ++i) {
    RunFrames(1);
    if (Phase() != "-" && Phase() != "stationary") seen.push_back({Time::FrameCount(), Phase(), Input::GetTouch(0).position});
  }
  // Restored before the ASSERT, which would leave the test on failure with the altered screen size
  // in place.
  facts = saved;
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].frame, 30u);
  EXPECT_EQ(seen[0].phase, "began");
  // 0.25 x 1000 is 250 across; 0.1 x 2000 is 200 from the top, which is 1800 from the bottom.
  EXPECT_EQ(seen[0].position, Vec2(250, 1800));  // from the top-left, y up
  EXPECT_EQ(seen[1].frame, 31u);
  EXPECT_EQ(seen[1].phase, "ended");
  EXPECT_EQ(seen[2].frame, 60u);
  EXPECT_EQ(seen[2].phase, "began");
  EXPECT_EQ(seen[3].frame, 66u);
  EXPECT_EQ(seen[3].phase, "moved");
  EXPECT_EQ(seen[3].position, Vec2(1000, 0));
  // The last finger is still down: finished means that the events have been delivered, not that
  // the screen is free.
  EXPECT_TRUE(input.ScriptFinished());
}

// SDL's events as a phone and a desktop send them: a finger and the left mouse button both become
// finger 0 at the same screen pixel.
TEST_F(InputSystemTest, PhoneFingersAndTheDesktopMouseArriveAsTheSameTouches) {
  auto& facts = Device::MutableFacts();
  const auto saved = facts;
  facts.screenWidth = 1000;
  facts.screenHeight = 2000;
  // SDL gives finger positions as fractions of the window, while the mouse lambda below passes
  // pixels.
  auto finger = [&](Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    HandleSdlEvent(input, e);
  };
  auto mouse = [&](Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    // Motion and button events are different members of the SDL_Event union, so the one that goes
    // with the type is filled.
    if (type == SDL_MOUSEMOTION) {
      e.motion = {.type = type, .which = which, .state = SDL_BUTTON_LMASK, .x = x, .y = y};
    } else {
      e.button = {.type = type, .which = which, .button = SDL_BUTTON_LEFT, .x = x, .y = y};
    }
    HandleSdlEvent(input, e);
  };
  struct Seen {
    std::string phase;
    Vec2 position;
    // Counted so that a touch delivered twice, once as finger and once as mouse, would show.
    int touches;
    bool operator==(const Seen&) const = default;
  };
  auto frame = [&] {
    RunFrames(1);
    // With no touch there is no position to ask for, so (-1, -1) stands in.
    return Seen{Phase(), Input::TouchCount() ? Input::GetTouch(0).position : Vec2(-1), Input::TouchCount()};
  };

  std::vector<Seen> phone, desktop;
  // SDL's ids are arbitrary numbers, yet this one must arrive as finger 0. The height 0.125 x 2000
  // is 250 from the top, so y is 1750.
  finger(SDL_FINGERDOWN, 987654321, 0.25f, 0.125f);
  mouse(SDL_MOUSEBUTTONDOWN, 250, 250, SDL_TOUCH_MOUSEID);  // SDL's mouse copy of the touch
  phone.push_back(frame());
  finger(SDL_FINGERMOTION, 987654321, 0.5f, 0.25f);
  mouse(SDL_MOUSEMOTION, 500, 500, SDL_TOUCH_MOUSEID);
  phone.push_back(frame());
  finger(SDL_FINGERUP, 987654321, 0.5f, 0.25f);
  phone.push_back(frame());

  mouse(SDL_MOUSEBUTTONDOWN, 250, 250);
  desktop.push_back(frame());
  mouse(SDL_MOUSEMOTION, 500, 500);
  desktop.push_back(frame());
  mouse(SDL_MOUSEBUTTONUP, 500, 500);
  desktop.push_back(frame());

  const std::vector<Seen> expected{{"began", {250, 1750}, 1}, {"moved", {500, 1500}, 1}, {"ended", {500, 1500}, 1}};
  EXPECT_EQ(phone, expected);
  EXPECT_EQ(desktop, expected);

  // A second finger takes the next number; once the first is up, a new finger is 0 again.
  finger(SDL_FINGERDOWN, 11, 0.5f, 0.5f);
  finger(SDL_FINGERDOWN, 22, 0.75f, 0.5f);
  RunFrames(1);
  ASSERT_EQ(Input::TouchCount(), 2);
  EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
  finger(SDL_FINGERUP, 11, 0.5f, 0.5f);
  // One frame shows finger 11 as ended and the next drops it, which frees number 0.
  RunFrames(2);
  finger(SDL_FINGERDOWN, 33, 0.25f, 0.5f);
  RunFrames(1);
  EXPECT_EQ(Phase(), "began");
  // The new finger has number 0, which Phase() looks for, but index 1, because finger 22 went down
  // before it.
  EXPECT_EQ(Input::GetTouch(1).position, Vec2(250, 1000));
  finger(SDL_FINGERUP, 22, 0, 0);
  finger(SDL_FINGERUP, 33, 0, 0);
  // The lifts are played out while the test's screen size still holds.
  RunFrames(2);
  facts = saved;
}

TEST_F(InputSystemTest, TypedTextAndKeysLastOneFrame) {
  // Texts that arrive within one frame are joined in order, with their multi-byte characters
  // whole.
  input.InjectText("金");
  input.InjectText("币");
  input.InjectKey(Key::Backspace);
  RunFrames(1);
  EXPECT_EQ(Input::InputString(), "金币");
  EXPECT_TRUE(Input::GetKeyDown(Key::Backspace));
  EXPECT_FALSE(Input::GetKeyDown(Key::Return));
  RunFrames(1);
  EXPECT_EQ(Input::InputString(), "");
  EXPECT_FALSE(Input::GetKeyDown(Key::Backspace));
}

}  // namespace
