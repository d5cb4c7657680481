// A recording replays touch for touch: the same phases at the same frames and the same pixels,
// whatever the frames' time scale and however the touches arrived between two polls.
#include <fstream>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Device.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/input/InputRecorder.h"
#include "platform/input/InputSystem.h"
#include "support/TestEngine.h"

using namespace Platform;

namespace {

struct Seen {
  uint64_t frame;
  TouchPhase phase;
  Vec2 position;
  bool operator==(const Seen&) const = default;
};

// Slow motion for a while, as the finishing double punch does.
void ScaleTimeAt(int frame) { Time::SetTimeScale(frame >= 20 && frame < 40 ? 0.2f : 1.0f); }

void Watch(std::vector<Seen>& seen) {
  for (int i = 0; i < Input::TouchCount(); ++i) {
    const Touch& t = Input::GetTouch(i);
    if (t.fingerId == 0 && t.phase != TouchPhase::Stationary) seen.push_back({Time::FrameCount(), t.phase, t.position});
  }
}

// Pixel positions as a window of another size hands them over, at frame -> events.
void Inject(InputSystem& input, int frame) {
  switch (frame) {
    case 5: input.InjectTouch(0, PointerAction::Down, {123.456f, 777.7f}); break;
    case 8:
      input.InjectTouch(0, PointerAction::Move, {130.1f, 760.3f});
      input.InjectTouch(0, PointerAction::Down, {131.9f, 755.5f});  // a second down moves the finger
      break;
    case 25: input.InjectTouch(0, PointerAction::Move, {600.0f, -20.0f}); break;  // dragged off the screen
    case 30:
      input.InjectTouch(0, PointerAction::Up, {200.2f, 10.01f});
      input.InjectTouch(0, PointerAction::Down, {33.3f, 44.4f});  // the next tap waits for the next frame
      break;
    case 31: input.InjectTouch(0, PointerAction::Up, {33.3f, 44.4f}); break;
    case 50: input.InjectTouch(0, PointerAction::Up, {1, 1}); break;  // no finger down: nothing
    case 55: input.InjectTouch(1, PointerAction::Down, {5, 5}); break;  // a second finger is not recorded
    default: break;
  }
}

TEST(InputRecorderTest, ARecordingReplaysToTheSameFramesPhasesAndPixels) {
  Testing::TempDir dir;
  const auto file = dir.Path() / "touches.txt";
  std::vector<Seen> played, replayed;
  {
    Testing::TestEngine engine(dir.Path());
    InputSystem input;
    engine.Engine().AddSystem(input);
    InputRecorder recorder(file, "replay me\nwith the same seed");
    input.RecordTo(&recorder);
    for (int frame = 1; frame <= 70; ++frame) {
      ScaleTimeAt(frame);
      engine.RunFrames(1);
      Watch(played);
      Inject(input, frame);
    }
    engine.Engine().RemoveSystem(input);
  }
  const InputScript script = LoadInputScript(file);
  EXPECT_EQ(script.events.size(), 7u) << "down, move, the second down as a move, move, up, down, up";
  {
    Testing::TestEngine engine(dir.Path());
    InputSystem input;
    engine.Engine().AddSystem(input);
    input.PlayScript(script);
    for (int frame = 1; frame <= 70; ++frame) {
      ScaleTimeAt(frame);
      engine.RunFrames(1);
      Watch(replayed);
    }
    engine.Engine().RemoveSystem(input);
  }
  ASSERT_EQ(played.size(), 6u);
  EXPECT_EQ(played[3].phase, TouchPhase::Ended);
  EXPECT_EQ(played[4].frame, played[3].frame + 1) << "the tap after the lift comes a frame later";
  EXPECT_EQ(played, replayed);
  std::ifstream in(file);
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first, "# replay me");
}

TEST(InputRecorderTest, AFileThatCannotBeWrittenIsRefusedAtOnce) {
  Testing::TempDir dir;
  EXPECT_THROW(InputRecorder(dir.Path(), ""), InputScriptError);
  EXPECT_THROW(InputRecorder(dir.Path() / "no" / "such" / "folder.txt", ""), InputScriptError);
}

}  // namespace
