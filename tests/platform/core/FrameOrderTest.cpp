// The frame order is what dozens of game rules rely on; a probe logs every phase.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"
#include "support/TestEngine.h"

using namespace Platform;

namespace {

std::vector<std::string> g_log;

class ProbeSystem : public EngineSystem {
 public:
  void PollInput() override { g_log.push_back("input"); }
  void FixedStep(float) override { g_log.push_back("physics"); }
  void Render() override { g_log.push_back("render"); }
  void FrameEnd() override { g_log.push_back("frame-end"); }
};

class Probe : public Component {
 public:
  Sequence Waits() {
    for (;;) {
      co_await FixedStep();
      g_log.push_back("seq-fixed");
      co_await NextFrame();
      g_log.push_back("seq-frame");
      co_await EndOfFrame();
      g_log.push_back("seq-end-of-frame");
    }
  }

 protected:
  void OnCreate() override { g_log.push_back("create"); }
  void OnEnable() override { g_log.push_back("enable"); }
  void OnStart() override {
    g_log.push_back("start");
    StartSequence(Waits());
  }
  void OnFixedUpdate() override { g_log.push_back("fixed-update"); }
  void OnUpdate() override { g_log.push_back("update"); }
  void OnLateUpdate() override { g_log.push_back("late-update"); }
  void OnDestroy() override { g_log.push_back("destroy"); }
};

class FrameOrderTest : public Testing::EngineTest {};

TEST_F(FrameOrderTest, PhasesRunInTheDocumentedOrder) {
  ProbeSystem system;
  GetEngine().AddSystem(system);
  g_log.clear();
  Object& o = EmptyScene().CreateObject("probe");
  o.AddComponent<Probe>();
  EXPECT_EQ(g_log, (std::vector<std::string>{"create", "enable"}));

  g_log.clear();
  RunFrames(1);  // 1/60 s: no fixed step yet (0.02 s)
  EXPECT_EQ(g_log, (std::vector<std::string>{"input", "start", "update", "late-update", "render", "frame-end"}));

  g_log.clear();
  RunFrames(1);  // 2/60 s: one fixed step; the sequence parked on FixedStep resumes after physics
  EXPECT_EQ(g_log, (std::vector<std::string>{"input", "fixed-update", "physics", "seq-fixed", "update",
                                             "late-update", "render", "frame-end"}));

  g_log.clear();
  RunFrames(1);  // the NextFrame wait resumes after the updates, EndOfFrame after rendering
  EXPECT_EQ(g_log, (std::vector<std::string>{"input", "fixed-update", "physics", "update", "seq-frame",
                                             "late-update", "render", "seq-end-of-frame", "frame-end"}));

  g_log.clear();
  o.Destroy();
  EXPECT_TRUE(g_log.empty()) << "destruction waits for the end of the frame";
  RunFrames(1);
  ASSERT_FALSE(g_log.empty());
  EXPECT_EQ(g_log[g_log.size() - 2], "destroy");
  EXPECT_EQ(g_log.back(), "frame-end");
  GetEngine().RemoveSystem(system);
}

TEST_F(FrameOrderTest, FixedStepsFollowScaledTimeWithBoundedCatchUp) {
  ProbeSystem system;
  GetEngine().AddSystem(system);
  auto countPhysics = [] { return std::count(g_log.begin(), g_log.end(), std::string("physics")); };

  g_log.clear();
  RunFrames(60);  // one second: 50 steps of 0.02 s
  EXPECT_EQ(countPhysics(), 50);

  g_log.clear();
  Time::SetTimeScale(0.5f);
  RunFrames(60);
  EXPECT_EQ(countPhysics(), 25);

  g_log.clear();
  Time::SetTimeScale(0);
  RunFrames(60);
  EXPECT_EQ(countPhysics(), 0);

  // A frame that took half a second (a stall, a debugger) catches up 0.1 s only, and the rest is
  // dropped rather than carried into the frames after it.
  Time::SetTimeScale(1);
  RunFrames(6);  // the accumulator starts from a whole step
  GetEngine().SetClock(std::make_unique<VirtualClock>(0.5));
  g_log.clear();
  const double before = Time::Now();
  RunFrames(1);
  EXPECT_EQ(countPhysics(), 5);
  EXPECT_NEAR(Time::Now() - before, 0.1, 1e-9);
  EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.1f);
  GetEngine().SetClock(std::make_unique<VirtualClock>());
  g_log.clear();
  RunFrames(6);
  EXPECT_EQ(countPhysics(), 5);
  GetEngine().RemoveSystem(system);
}

}  // namespace
