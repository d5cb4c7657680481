// Animation controllers and the character rig, headless: the states the game tests, triggers,
// parameters, crossfades, and what the rig's parts visibly do.
#include "platform/anim/Animator.h"
#include "platform/anim/CharacterRig.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/render/MeshRenderer.h"
#include "support/TestEngine.h"

using namespace Platform;

namespace {

// Each case breaks one thing in a fresh controller, so the message can only come from that fault.
// Compile must throw std::invalid_argument, and its text must hold both the offending name and the
// controller's own.
TEST(AnimatorControllerTest, CompileNamesTheFirstBrokenReference) {
  struct Case {
    const char* what;
    std::function<void(AnimatorController&)> breakIt;
    const char* message;
  };
  const Case cases[] = {
      {"unknown target", [](AnimatorController& c) { c.transitions.push_back({.to = "Flying"}); }, "\"Flying\""},
      {"unknown source", [](AnimatorController& c) { c.transitions.push_back({.from = "Nap", .to = "Idle"}); },
       "\"Nap\""},
      {"unknown parameter",
       [](AnimatorController& c) { c.transitions.push_back({.to = "Idle", .conditions = {{"Jump"}}}); }, "\"Jump\""},
      {"duplicate state", [](AnimatorController& c) { c.states.push_back({.name = "Idle"}); }, "twice"},
      {"speed from a trigger", [](AnimatorController& c) { c.states[0].speedParameter = "Run"; }, "\"Run\""},
      {"unknown default", [](AnimatorController& c) { c.defaultState = "Sleeping"; }, "\"Sleeping\""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    AnimatorController c;
    c.name = "Test";
    // "Run" is declared on purpose as a trigger: the speed case then names a parameter that
    // exists, and it is the type that has to be refused, not a missing name.
    c.parameters = {{"Run", AnimParameterType::Trigger}};
    c.states = {{.name = "Idle"}, {.name = "Running"}};
    k.breakIt(c);
    try {
      c.Compile();
      // Records a failure without leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << "compiled";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(k.message), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("\"Test\""), std::string::npos) << e.what();
    }
  }
}

// The pointers are borrowed and stay valid because no test here destroys the character or its
// components.
class CharacterTest : public Testing::EngineTest {
 protected:
  CharacterTest() : scene_(EmptyScene()) {
    Object& o = scene_.CreateObject("Character");
    animator_ = &o.AddComponent<Animator>(CharacterRig::StandardController());
    rig_ = &o.AddComponent<CharacterRig>();
    character_ = &o;
  }
  // World position. The name must be one the rig has, since the result of Part is dereferenced
  // unchecked.
  Vec3 PartPosition(const char* name) { return rig_->Part(name)->Position(); }

  Scene& scene_;
  Object* character_;
  Animator* animator_;
  CharacterRig* rig_;
};

TEST_F(CharacterTest, TriggersDriveTheGameStatesAndOneShotsReturnToIdle) {
  RunFrames(1);
  EXPECT_EQ(animator_->CurrentStateName(), "Idle");
  animator_->SetTrigger("Run");
  RunFrames(1);
  EXPECT_TRUE(animator_->IsInState("Running"));
  EXPECT_FALSE(animator_->IsTriggerSet("Run")) << "the transition used the trigger up";
  RunFrames(120);
  EXPECT_TRUE(animator_->IsInState("Running")) << "running loops";

  animator_->SetTrigger("StopRunning");
  RunFrames(1);
  EXPECT_EQ(animator_->CurrentStateName(), "StopRunning");
  RunFrames(40);
  EXPECT_EQ(animator_->CurrentStateName(), "Idle") << "the stop plays once";

  animator_->SetTrigger("Defeat");
  RunFrames(300);
  EXPECT_EQ(animator_->CurrentStateName(), "Defeat") << "defeat holds its last pose";

  // Leaves a state that would otherwise hold forever, by a number rather than a trigger.
  animator_->SetInteger("WinLevel", 3);
  RunFrames(1);
  EXPECT_EQ(animator_->CurrentStateName(), "Dance3");
  // A number is not used up by its transition as a trigger is, so it goes back to 0 before
  // Cheering; otherwise the dance's condition would still hold.
  animator_->SetInteger("WinLevel", 0);
  animator_->SetTrigger("Cheering");
  RunFrames(1);
  EXPECT_EQ(animator_->CurrentStateName(), "Cheering");
}

TEST_F(CharacterTest, ATriggerSetWhileItsStatePlaysFiresOnceTheStateIsLeft) {
  animator_->SetTrigger("StandUp");
  RunFrames(1);
  animator_->SetTrigger("StandUp");  // no transition to itself: it waits
  RunFrames(20);
  EXPECT_EQ(animator_->CurrentStateName(), "StandUp");
  EXPECT_TRUE(animator_->IsTriggerSet("StandUp"));
  ASSERT_TRUE(RunUntil([&] { return animator_->IsInState("Idle"); }, 120)) << "the stand-up's exit time";
  // The exit to Idle did not use up the waiting trigger, so Idle lasts a single frame before the
  // second stand-up begins.
  RunFrames(1);
  EXPECT_EQ(animator_->CurrentStateName(), "StandUp");
  EXPECT_FALSE(animator_->IsTriggerSet("StandUp"));
}

TEST_F(CharacterTest, PunchSpeedScalesThePunchAndARepeatedPunchRestartsIt) {
  // Counts frames from the one that enters the punch, hence the start at 1, up to and including
  // the one that leaves it. The cap of 600 ends the loop if the punch never does.
  auto framesOfPunch = [&](float speed) {
    animator_->SetFloat("PunchSpeed", speed);
    animator_->SetTrigger("PunchLeft");
    RunFrames(1);
    EXPECT_EQ(animator_->CurrentStateName(), "PunchLeft");
    int frames = 1;
    while (animator_->IsInState("PunchLeft") && frames < 600) {
      RunFrames(1);
      ++frames;
    }
    return frames;
  };
  const int normal = framesOfPunch(1);
  const int fast = framesOfPunch(2);
  // Counts are whole frames and doubling also doubles the rounding, so a small gap is allowed: 21
  // against 41 gives 42 and passes, 23 gives 46 and fails.
  EXPECT_NEAR(fast * 2, normal, 3);

  // The parameter still holds 2 from the fast run.
  animator_->SetFloat("PunchSpeed", 1);
  animator_->SetTrigger("PunchRight");
  RunFrames(20);
  // The state's name is the same before and after a restart, so only the time falling back can
  // show it.
  const float before = animator_->NormalizedTime();
  animator_->SetTrigger("PunchRight");
  RunFrames(1);
  EXPECT_EQ(animator_->CurrentStateName(), "PunchRight");
  EXPECT_LT(animator_->NormalizedTime(), before) << "a second punch starts over";
}

TEST_F(CharacterTest, DisabledAnimatorHoldsAndRebindStartsOver) {
  animator_->SetTrigger("Run");
  // Any value other than the default 1 would do; it makes the reset by Rebind visible.
  animator_->SetFloat("PunchSpeed", 3);
  RunFrames(2);
  animator_->SetEnabled(false);
  const float t = animator_->NormalizedTime();
  animator_->SetTrigger("StopRunning");
  RunFrames(30);
  EXPECT_EQ(animator_->CurrentStateName(), "Running");
  // Exact equality is meant: not even one frame's time may be added while disabled.
  EXPECT_EQ(animator_->NormalizedTime(), t);

  animator_->Rebind();
  animator_->SetEnabled(true);
  // No frame has run since Rebind, so the state, parameters and triggers must be reset by the call
  // itself.
  EXPECT_EQ(animator_->CurrentStateName(), "Idle");
  EXPECT_EQ(animator_->GetFloat("PunchSpeed"), 1) << "parameters back at their defaults";
  EXPECT_FALSE(animator_->IsTriggerSet("StopRunning"));

  animator_->SetTrigger("NoSuchTrigger");  // reported in the log, changes nothing
  animator_->SetInteger("PunchSpeed", 4);  // wrong type: same
  EXPECT_EQ(animator_->GetFloat("PunchSpeed"), 1);
}

TEST_F(CharacterTest, CrossfadeBlendsFromThePreviousState) {
  animator_->SetTrigger("Run");
  RunFrames(1);
  // A reference to the live playback, not a copy: the checks after later frames read new values
  // through it.
  const AnimPlayback& pb = animator_->Playback();
  EXPECT_EQ(pb.previous, animator_->Controller()->StateIndex("Idle"));
  // The blend runs from 0, all previous state, to 1, all current state; once it is over, previous
  // is -1.
  EXPECT_EQ(pb.blend, 0);
  RunFrames(4);
  EXPECT_GT(pb.blend, 0.3f);
  EXPECT_LT(pb.blend, 0.9f);
  EXPECT_GT(pb.previousTime, 0) << "the state being left keeps playing under the fade";
  RunFrames(10);
  EXPECT_EQ(animator_->Playback().previous, -1);
  EXPECT_EQ(animator_->Playback().blend, 1);
}

TEST_F(CharacterTest, RigBuildsItsPartsAndVisiblyMovesPerState) {
  for (const char* part : {"Hips", "Spine", "Head", "ArmLeft", "ArmRight", "FistLeft", "FistRight", "LegLeft", "LegRight"})
    EXPECT_NE(rig_->Part(part), nullptr) << part;
  // The rig needs a frame to take its Idle pose before the rest positions are read.
  RunFrames(1);
  const Vec3 restFistLeft = PartPosition("FistLeft"), restFistRight = PartPosition("FistRight");
  const float restHips = PartPosition("Hips").y;

  // Left is -x and forward +z for a character facing +z.
  EXPECT_LT(restFistLeft.x, 0);
  EXPECT_GT(restFistRight.x, 0);

  animator_->SetTrigger("PunchLeft");
  RunFrames(18);  // the strike
  EXPECT_GT(PartPosition("FistLeft").z, restFistLeft.z + 0.25f);
  // Comparing the fists rules out a pass from the whole body moving forward.
  EXPECT_GT(PartPosition("FistLeft").z, PartPosition("FistRight").z + 0.1f);

  animator_->SetTrigger("Run");
  RunFrames(12);
  // Starts outside any reachable position, so the first sample replaces both.
  float minZ = 1e9f, maxZ = -1e9f;
  for (int i = 0; i < 36; ++i) {
    RunFrames(1);
    // Follows a point 0.45 below the leg's origin, because a swing about that origin would leave
    // the origin itself in place.
    minZ = std::min(minZ, rig_->Part("LegLeft")->TransformPoint(Vec3(0, -0.45f, 0)).z);
    maxZ = std::max(maxZ, rig_->Part("LegLeft")->TransformPoint(Vec3(0, -0.45f, 0)).z);
  }
  EXPECT_GT(maxZ - minZ, 0.4f) << "the legs swing while running";

  animator_->SetTrigger("Fall");
  RunFrames(40);
  EXPECT_LT(PartPosition("Hips").y, restHips - 0.2f);
  EXPECT_LT(PartPosition("Head").y, 0.5f) << "lying on the ground";
  animator_->SetTrigger("StandUp");
  RunFrames(90);
  EXPECT_EQ(animator_->CurrentStateName(), "Idle");
  EXPECT_NEAR(PartPosition("Hips").y, restHips, 0.03f);
  EXPECT_GT(PartPosition("Head").y, 1.0f);
}

TEST_F(CharacterTest, FatnessIsABlendShapeOnBodyAndHead) {
  RunFrames(1);
  const float thinBody = rig_->Body()->WorldBounds().Size().x;
  const float thinHead = rig_->Head()->WorldBounds().Size().x;
  rig_->SetFatness(100);
  // Weights and bounds are read before another frame runs, so SetFatness has to take effect at
  // once.
  EXPECT_EQ(rig_->Body()->GetBlendShapeWeight(0), 100);
  EXPECT_EQ(rig_->Head()->GetBlendShapeWeight(0), 100);
  EXPECT_GT(rig_->Body()->WorldBounds().Size().x, thinBody * 1.4f);
  EXPECT_GT(rig_->Head()->WorldBounds().Size().x, thinHead * 1.1f);
  // Values above 100 are clamped.
  rig_->SetFatness(140);
  EXPECT_EQ(rig_->Fatness(), 100);
  RunFrames(1);
  EXPECT_GT(std::abs(PartPosition("ArmRight").x - PartPosition("ArmLeft").x), 0.9f) << "shoulders widen";
}

TEST_F(CharacterTest, DisabledAnimatorLeavesThePartsToPhysics) {
  RunFrames(1);
  animator_->SetEnabled(false);
  // An offset the animation would not give, so any write by the rig shows up in z.
  rig_->Hips()->SetLocalPosition(Vec3(0, 0.2f, 1));  // where a ragdoll threw it
  RunFrames(10);
  EXPECT_NEAR(rig_->Hips()->LocalPosition().z, 1, 1e-6f);
  animator_->SetEnabled(true);
  RunFrames(1);
  // One enabled frame is enough for the animation to take the hips back, with no Rebind.
  EXPECT_NEAR(rig_->Hips()->LocalPosition().z, 0, 1e-6f);
}

}  // namespace
