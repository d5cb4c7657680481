// The timing model of sequences.
#include <stdexcept>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"
#include "support/TestEngine.h"

using namespace Platform;

namespace {

// Has no hooks; it only serves as an owner for sequences.
class Host : public Component {};

// Coroutine lambdas are kept in named variables: the closure must outlive its sequence.

class SequenceTest : public Testing::EngineTest {
 protected:
  Host& MakeHost() { return EmptyScene().CreateObject("host").AddComponent<Host>(); }
};

TEST_F(SequenceTest, SecondsResumeAtTheFirstFrameWhoseGameTimeReachesTheWait) {
  Host& host = MakeHost();
  // -1 stands for "not resumed yet", because 0 would already satisfy the condition given to
  // RunUntil.
  double resumedAt = -1;
  uint64_t resumedFrame = 0;
  auto body1 = [&]() -> Sequence {
    co_await Seconds(0.2);
    resumedAt = Time::Now();
    resumedFrame = Time::FrameCount();
  };
  host.StartSequence(body1());
  RunUntil([&] { return resumedAt >= 0; }, 100);
  EXPECT_EQ(resumedFrame, 12u);  // 12 / 60 = 0.2
  EXPECT_NEAR(resumedAt, 0.2, 1e-9);
}

TEST_F(SequenceTest, ZeroSecondsAndNextFrameNeverResumeInTheSameFrame) {
  Host& host = MakeHost();
  RunFrames(3);
  std::vector<uint64_t> frames;
  auto body2 = [&]() -> Sequence {
    frames.push_back(Time::FrameCount());
    co_await Seconds(0);
    frames.push_back(Time::FrameCount());
    co_await NextFrame();
    frames.push_back(Time::FrameCount());
  };
  host.StartSequence(body2());
  RunFrames(3);
  // The body runs up to its first wait inside StartSequence, while the count is still 3. Each wait
  // then costs one frame, even one of zero seconds.
  EXPECT_EQ(frames, (std::vector<uint64_t>{3, 4, 5}));
}

TEST_F(SequenceTest, TimeScaleStretchesGameWaitsButNotRealOnes) {
  Host& host = MakeHost();
  Time::SetTimeScale(0.5f);
  double gameDoneReal = -1, realDoneReal = -1;
  auto body3 = [&]() -> Sequence {
    co_await Seconds(1);
    gameDoneReal = Time::RealTime();
  };
  host.StartSequence(body3());
  auto body4 = [&]() -> Sequence {
    co_await RealSeconds(1);
    realDoneReal = Time::RealTime();
  };
  host.StartSequence(body4());
  RunUntil([&] { return gameDoneReal >= 0; }, 400);
  // At half speed one game second takes two real ones. The real-time wait ends earlier, so waiting
  // for the game one covers both.
  EXPECT_NEAR(gameDoneReal, 2.0, 1e-6);
  EXPECT_NEAR(realDoneReal, 1.0, 1e-6);
}

TEST_F(SequenceTest, UntilWaitsForItsConditionAndNestedSequencesReturnToTheirParent) {
  Host& host = MakeHost();
  bool flag = false;
  std::vector<std::string> steps;
  auto child = [&]() -> Sequence {
    steps.push_back("child");
    co_await Until([&] { return flag; });
    steps.push_back("child-done");
  };
  auto body5 = [&]() -> Sequence {
    steps.push_back("parent");
    // The child starts at once, in the same frame as its parent, and the parent goes on only when
    // the child has ended.
    co_await child();
    steps.push_back("parent-done");
  };
  host.StartSequence(body5());
  RunFrames(10);
  EXPECT_EQ(steps, (std::vector<std::string>{"parent", "child"}));
  flag = true;
  // One frame is enough for the condition to be seen, the child to finish and the parent to run to
  // its end.
  RunFrames(1);
  EXPECT_EQ(steps, (std::vector<std::string>{"parent", "child", "child-done", "parent-done"}));
  EXPECT_EQ(host.RunningSequenceCount(), 0u);
}

TEST_F(SequenceTest, DestroyingTheOwnerEndsItsSequencesAndEmptiesReferences) {
  Object& obj = EmptyScene().CreateObject("owner");
  Host& host = obj.AddComponent<Host>();
  Ref<Object> objRef(obj);
  Ref<Host> hostRef(host);
  int ticks = 0;
  bool cleanedUp = false;
  // A local of the endless coroutine below. The loop never exits, so the destructor can run only
  // when the coroutine frame is destroyed.
  struct Guard {
    bool* flag;
    ~Guard() { *flag = true; }
  };
  auto body6 = [&]() -> Sequence {
    Guard guard{&cleanedUp};
    for (;;) {
      ++ticks;
      co_await NextFrame();
    }
  };
  SequenceHandle handle = host.StartSequence(body6());
  RunFrames(5);
  // One tick inside StartSequence and one in each of the five frames.
  EXPECT_EQ(ticks, 6);
  obj.Destroy();
  EXPECT_TRUE(objRef) << "still there until the end of the frame";
  RunFrames(1);
  EXPECT_FALSE(objRef);
  EXPECT_FALSE(hostRef);
  EXPECT_TRUE(cleanedUp) << "the coroutine frame was destroyed";
  EXPECT_FALSE(handle.IsRunning());
  // Read after the destruction, since the owner's last frame may still have added a tick. What
  // matters is that the count no longer grows.
  const int ticksAtDeath = ticks;
  RunFrames(5);
  EXPECT_EQ(ticks, ticksAtDeath);
  EXPECT_EQ(GetEngine().Sequences().RunningCount(), 0u);
}

TEST_F(SequenceTest, DeactivatingDoesNotStopSequencesButStoppingDoes) {
  Object& obj = EmptyScene().CreateObject("owner");
  Host& host = obj.AddComponent<Host>();
  int ticks = 0;
  auto body7 = [&]() -> Sequence {
    for (;;) {
      co_await NextFrame();
      ++ticks;
    }
  };
  SequenceHandle handle = host.StartSequence(body7());
  obj.SetActive(false);
  RunFrames(3);
  // The tick comes after the wait, so three frames give three ticks, all while the owner is
  // inactive.
  EXPECT_EQ(ticks, 3);
  host.StopSequence(handle);
  RunFrames(3);
  EXPECT_EQ(ticks, 3);
}

TEST_F(SequenceTest, AFailingStepEndsOnlyThatSequence) {
  Debug::SetEchoToStderr(false);
  Host& host = MakeHost();
  int other = 0;
  auto body8 = []() -> Sequence {
    co_await NextFrame();
    throw std::runtime_error("boom");
  };
  host.StartSequence(body8());
  auto body9 = [&]() -> Sequence {
    for (;;) {
      co_await NextFrame();
      ++other;
    }
  };
  host.StartSequence(body9());
  RunFrames(4);
  Debug::SetEchoToStderr(true);
  // The other sequence fails in the first of the four frames; this one ticks in all four and is
  // the only one left running.
  EXPECT_EQ(other, 4);
  EXPECT_EQ(host.RunningSequenceCount(), 1u);
}

TEST_F(SequenceTest, ASequenceCanStopItselfAndOthers) {
  Host& host = MakeHost();
  int a = 0, b = 0;
  SequenceHandle hb;
  auto body10 = [&]() -> Sequence {
    for (;;) {
      co_await NextFrame();
      ++b;
    }
  };
  hb = host.StartSequence(body10());
  auto body11 = [&]() -> Sequence {
    co_await NextFrame();
    ++a;
    host.StopAllSequences();  // includes this one: it ends at its next wait
    co_await NextFrame();
    ++a;
  };
  host.StartSequence(body11());
  RunFrames(4);
  // The second increment lies beyond the wait at which the sequence ends, so it is never reached.
  EXPECT_EQ(a, 1);
  // 0 or 1, depending on which of the two sequences is resumed first in the first frame.
  EXPECT_LE(b, 1);
  EXPECT_EQ(host.RunningSequenceCount(), 0u);
}

}  // namespace
