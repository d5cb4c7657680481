// The timing model of sequences.
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"
#include "support/TestEngine.h"

using namespace Platform;

namespace {

// Checks when sequences resume, in what order, and how they end. A component owns each sequence:
// StartSequence runs the body at once up to its first wait, and later frames resume it. The tests
// read the game clock and frame count inside the bodies, at 60 frames to a second, and compare
// them with values worked out by hand. Bodies capture locals by reference, so those locals must
// also live as long as the sequence may resume.
class Host : public Component {};

// Coroutine lambdas are kept in named variables: the closure must outlive its sequence.

class SequenceTest : public Testing::EngineTest {
 protected:
  Host& MakeHost() { return EmptyScene().CreateObject("host").AddComponent<Host>(); }
};

TEST_F(SequenceTest, SecondsResumeAtTheFirstFrameWhoseGameTimeReachesTheWait) {
  Host& host = MakeHost();
  double resumedAt = -1;
  uint64_t resumedFrame = 0;
  auto body1 = [&]() -> Sequence {
    co_await Seconds(0.2);
    resumedAt = Time::Now();
    resumedFrame = Time::FrameCount();
  };
  host.StartSequence(body1());
  // The second argument caps the frames, so a wait that never ends fails the checks below instead
  // of hanging the test.
  RunUntil([&] { return resumedAt >= 0; }, 100);
  EXPECT_EQ(resumedFrame, 12u);  // 12 / 60 = 0.2
  EXPECT_NEAR(resumedAt, 0.2, 1e-9);
}

TEST_F(SequenceTest, ZeroSecondsAndNextFrameNeverResumeInTheSameFrame) {
  Host& host = MakeHost();
  // Moves the frame count to 3, so the expected numbers differ from a fresh engine's zero.
  RunFrames(3);
  std::vector<uint64_t> frames;
  auto body2 = [&]() -> Sequence {
    // Runs inside StartSequence, before the next frame, and so records frame 3.
    frames.push_back(Time::FrameCount());
    // The wait is already over when it starts, yet it costs one frame: the next entry is 4, not 3.
    co_await Seconds(0);
    frames.push_back(Time::FrameCount());
    co_await NextFrame();
    frames.push_back(Time::FrameCount());
  };
  host.StartSequence(body2());
  RunFrames(3);
  EXPECT_EQ(frames, (std::vector<uint64_t>{3, 4, 5}));
}

TEST_F(SequenceTest, TimeScaleStretchesGameWaitsButNotRealOnes) {
  Host& host = MakeHost();
  // At half speed a game second takes two real ones: 120 frames for the first body, 60 for the
  // second.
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
    // The child starts within this same step, so both first entries exist before any frame runs.
    // When the child ends, the parent goes on in that same frame.
    co_await child();
    steps.push_back("parent-done");
  };
  host.StartSequence(body5());
  RunFrames(10);
  EXPECT_EQ(steps, (std::vector<std::string>{"parent", "child"}));
  flag = true;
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
  // The loop below never returns, so this destructor can run only when the coroutine's frame is
  // destroyed from outside.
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
  // One tick comes from StartSequence itself and five from the frames.
  EXPECT_EQ(ticks, 6);
  obj.Destroy();
  EXPECT_TRUE(objRef) << "still there until the end of the frame";
  RunFrames(1);
  EXPECT_FALSE(objRef);
  EXPECT_FALSE(hostRef);
  EXPECT_TRUE(cleanedUp) << "the coroutine frame was destroyed";
  EXPECT_FALSE(handle.IsRunning());
  // Read after the frame in which the object goes, since the sequence may still tick during that
  // frame.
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
  // This body waits before it counts, so three frames give 3 with no extra tick from the start.
  EXPECT_EQ(ticks, 3);
  host.StopSequence(handle);
  RunFrames(3);
  EXPECT_EQ(ticks, 3);
}

TEST_F(SequenceTest, AFailingStepEndsOnlyThatSequence) {
  // The thrown error is expected, so its report is kept off stderr; the echo is turned on again
  // below for the tests that follow.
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
  // The second sequence ticks in all four frames, including the first, in which the other one
  // throws.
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
  EXPECT_EQ(a, 1);
  // The looping sequence was started first, so it may tick once in frame 1 before the other stops
  // it.
  EXPECT_LE(b, 1);
  EXPECT_EQ(host.RunningSequenceCount(), 0u);
}

// Waits that end in the same frame resume in the order of the frame pass, whatever their wake
// times: a wait keeps its place, one parked while a sequence resumes takes that sequence's place,
// and one parked between frames goes last.
TEST_F(SequenceTest, WaitsEndingInOneFrameResumeInTheOrderOfThePassNotOfTheirWakeTimes) {
  Host& host = MakeHost();
  std::vector<std::string> log;
  auto note = [&](const char* who) {
    // Only frame 6, at game time 0.1, is logged. The timed waits of A, F, B and G all end there:
    // frame 5 is at 0.0833, before the earliest of them.
    if (Time::FrameCount() == 6) log.emplace_back(who);
  };
  auto f = [&]() -> Sequence {
    co_await Seconds(0.045);  // from frame 3: wakes at 0.095
    note("F");
  };
  auto a = [&]() -> Sequence {
    co_await Seconds(0.1);
    note("A");
  };
  auto b = [&]() -> Sequence {
    co_await Seconds(0.05);
    // F parks while B is being resumed and so takes B's place. B parks again only afterwards,
    // which puts F ahead of B.
    host.StartSequence(f());
    co_await Seconds(0.04);  // from frame 3: wakes at 0.09, first of all
    note("B");
  };
  auto c = [&]() -> Sequence {
    co_await Until([] { return Time::FrameCount() >= 6; });
    note("C");
  };
  auto d = [&]() -> Sequence {
    for (;;) {
      co_await NextFrame();
      note("D");
    }
  };
  auto g = [&]() -> Sequence {
    co_await Seconds(0.07);  // from frame 1: wakes at 0.0867
    note("G");
  };
  host.StartSequence(a());
  host.StartSequence(b());
  host.StartSequence(c());
  host.StartSequence(d());
  RunFrames(1);
  // Started between two frames, so it goes behind all that is already parked.
  host.StartSequence(g());
  RunFrames(6);
  // By wake time A (0.1) would come after F (0.095), yet it leads because it was parked first and
  // kept its place.
  EXPECT_EQ(log, (std::vector<std::string>{"A", "F", "B", "C", "D", "G"}));
}

// Many waits parked at one place in turn keep their order (the place is numbered afresh when
// it runs out of room).
TEST_F(SequenceTest, WaitsParkedAtOnePlaceFrameAfterFrameKeepTheirOrder) {
  Host& host = MakeHost();
  constexpr uint64_t kWake = 60, kChildren = 50;
  std::vector<std::string> log;
  auto note = [&](std::string who) {
    if (Time::FrameCount() == kWake) log.push_back(std::move(who));
  };
  auto looper = [&](const char* who) -> Sequence {
    for (;;) {
      co_await NextFrame();
      note(who);
    }
  };
  auto child = [&](int n) -> Sequence {
    // The child started in frame n waits (60 - n) / 60 seconds: 59/60 for the first, 10/60 for the
    // last.
    co_await Seconds(1.0 - Time::Now());  // all wake at frame 60
    note("c" + std::to_string(n));
  };
  auto parent = [&]() -> Sequence {
    for (;;) {
      co_await NextFrame();
      // Started while the parent is resumed, so each child lands just ahead of the parent's own
      // next wait and behind the children before it. That puts c1 to c50 between P and X.
      if (Time::FrameCount() <= kChildren) host.StartSequence(child(static_cast<int>(Time::FrameCount())));
      note("X");
    }
  };
  host.StartSequence(looper("P"));
  host.StartSequence(parent());
  host.StartSequence(looper("Q"));
  RunFrames(kWake);
  std::vector<std::string> expected{"P"};
  for (uint64_t n = 1; n <= kChildren; ++n) expected.push_back("c" + std::to_string(n));
  expected.insert(expected.end(), {"X", "Q"});
  EXPECT_EQ(log, expected);
}

// A sequence stopped while it waits a long time lets go of its place: starting and stopping many
// leaves the pool of sequence states bounded.
TEST_F(SequenceTest, StoppedLongWaitsDoNotPileUp) {
  Host& host = MakeHost();
  auto sleeper = []() -> Sequence { co_await Seconds(1e9); };
  for (int round = 0; round < 20; ++round) {
    for (int i = 0; i < 100; ++i) host.StartSequence(sleeper());
    host.StopAllSequences();
    // A frame between rounds gives the engine the chance to let go of the stopped states before
    // the next hundred start.
    RunFrames(1);
  }
  EXPECT_EQ(host.RunningSequenceCount(), 0u);
  // 2,000 sequences were started in all; a pool that kept each stopped state would be ten times
  // this bound.
  EXPECT_LE(GetEngine().Sequences().PoolSize(), 200u);
}

// Short waits, waits past the reach of the wheel of timed waits, and a clock that jumps past the
// whole wheel in one frame: each resumes at the first frame whose game time reaches it.
TEST_F(SequenceTest, WaitsOfAnyLengthResumeAtTheFirstFrameThatReachesThemAtAnyTimeScale) {
  const double waits[] = {0.05, 1.0, 3.99, 4.0, 4.01, 7.5, 60.0, 100.0};
  for (const float scale : {1.0f, 30.0f, 600.0f}) {
    SCOPED_TRACE("time scale " + std::to_string(scale));
    Host& host = MakeHost();
    Time::SetTimeScale(scale);
    const double start = Time::Now();
    // The engine keeps running from one scale to the next, so frames are counted from the start of
    // each round.
    const uint64_t startFrame = Time::FrameCount();
    // Zero can stand for "not resumed yet" because no wait ends in the frame that starts it.
    std::vector<uint64_t> resumed(std::size(waits), 0);
    auto waiter = [&](size_t i) -> Sequence {
      co_await Seconds(waits[i]);
      resumed[i] = Time::FrameCount() - startFrame;
    };
    for (size_t i = 0; i < std::size(waits); ++i) host.StartSequence(waiter(i));
    // The longest case is 100 s at scale 1, which takes 6,000 frames and fits under the cap.
    RunUntil([&] { return std::count(resumed.begin(), resumed.end(), 0u) == 0; }, 7000);
    const double perFrame = scale / 60.0;
    // At scale 30 a frame is 0.5 s, so 4.0 needs 8 frames and 4.01 needs 9. At scale 600 a frame
    // is 10 s, so 0.05 still needs 1 and 100 needs 10. The small subtraction keeps a rounding
    // error from pushing an exact quotient up by a frame.
    for (size_t i = 0; i < std::size(waits); ++i)
      EXPECT_EQ(resumed[i], static_cast<uint64_t>(std::max(1.0, std::ceil(waits[i] / perFrame - 1e-6))))
          << "a wait of " << waits[i] << " s from " << start;
    Time::SetTimeScale(1);
  }
}

TEST_F(SequenceTest, AWaitOfNaNSecondsNeverResumesAndHoldsUpNoOther) {
  Host& host = MakeHost();
  bool never = false, other = false;
  auto lost = [&]() -> Sequence {
    // A comparison of order with NaN is false, so no game time ever counts as having reached this
    // wait.
    co_await Seconds(std::nan(""));
    never = true;
  };
  auto next = [&]() -> Sequence {
    co_await Seconds(0.5);
    other = true;
  };
  host.StartSequence(lost());
  host.StartSequence(next());
  // The half second ends at frame 30; one frame is to spare.
  RunFrames(31);
  EXPECT_TRUE(other);
  RunFrames(600);
  EXPECT_FALSE(never);
  // The lost wait still counts as running, as it has neither ended nor been stopped.
  EXPECT_EQ(host.RunningSequenceCount(), 1u);
}

}  // namespace
