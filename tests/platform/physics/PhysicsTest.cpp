/*
 * Runs a physics world inside a small test engine and checks what a game sees of it: trigger
 * callbacks, overlap and ray queries, shape bounds, and how bodies move, rest and sleep. Most
 * tests build objects through the fixture, run frames so that fixed steps happen, then read back
 * transforms, query results or the contacts a probe component has stored. The static Physics
 * queries need a live PhysicsWorld, which the fixture holds as a member; the last two tests build
 * their own world or do without one. Order matters inside a test, because some checks depend on no
 * step or query having run since a change.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsTuning.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "support/TestEngine.h"

using namespace Platform;

namespace {

// Records every trigger contact its object is told about.
class TriggerProbe : public Component {
 public:
  // Kept in order of delivery, and as names rather than pointers, so a test can still read them
  // after the other object has been destroyed.
  std::vector<std::string> enters;
  // Optional extra reaction, left empty by most tests.
  std::function<void(Collider&)> onEnter;

 protected:
  void OnTriggerEnter(Collider& other) override {
    // The name is stored before the hook runs, because a hook may destroy the other object.
    enters.push_back(other.GetObject().Name());
    if (onEnter) onEnter(other);
  }
};

class PhysicsTest : public Testing::EngineTest {
 protected:
  // Members are built after the EngineTest base and destroyed before it, so what the base sets up
  // outlives this world. The world also exists before a test body adds its first collider.
  PhysicsWorld world{GetEngine()};
  Scene& scene = EmptyScene();

  // Place and layer are set before the caller adds any component. The position is a world
  // position, and tests that call SetParent afterwards expect the object to stay where it was put.
  Object& Make(const std::string& name, const Vec3& position, int layer = 0) {
    Object& o = scene.CreateObject(name);
    o.GetTransform().SetPosition(position);
    o.SetLayer(layer);
    return o;
  }
  // A fixed floor whose top is at y = 0.
  Object& Floor(float width = 40, float depth = 40) {
    // One unit high and centred at -0.5, the box spans y from -1 to 0. It gets no RigidBody, which
    // is what makes it fixed.
    Object& f = Make("Floor", Vec3(0, -0.5f, 0));
    f.AddComponent<BoxCollider>(Vec3(width, 1, depth));
    return f;
  }
  // Frames are counted at 60 a second. Adding 0.5 rounds to the nearest frame, so a product that
  // lands a hair under a whole number does not lose one; 0.2 s gives 12 frames.
  void RunSeconds(double s) { RunFrames(static_cast<int>(s * 60 + 0.5)); }
};

// ---------------------------------------------------------------------------------------------
// Triggers

TEST_F(PhysicsTest, TriggerEnterFiresOncePerContactOnBothObjects) {
  Object& gate = Make("Gate", Vec3(0, 0, 5));
  gate.AddComponent<BoxCollider>(Vec3(2, 2, 1)).SetTrigger(true);
  auto& gateProbe = gate.AddComponent<TriggerProbe>();

  Object& runner = Make("Runner", Vec3(0, 0, 0));
  // The runner needs a body to be noticed, since a trigger does not report fixed geometry. Being
  // kinematic, it stays where the test puts it.
  runner.AddComponent<RigidBody>().SetKinematic(true);
  runner.AddComponent<SphereCollider>(0.5f);
  auto& runnerProbe = runner.AddComponent<TriggerProbe>();

  // Walk through the gate, stand inside it for a while, leave, then come back.
  for (int i = 0; i < 60; ++i) {
    // The gate's near face is at z = 4.5, so a runner of radius 0.5 touches it from z = 4 on. The
    // last pass puts it at 5 x 59 / 60, about 4.92, which leaves it inside the gate.
    runner.GetTransform().SetPosition(Vec3(0, 0, 5.0f * i / 60.0f));
    RunFrames(1);
  }
  EXPECT_EQ(gateProbe.enters, std::vector<std::string>{"Runner"});
  EXPECT_EQ(runnerProbe.enters, std::vector<std::string>{"Gate"});
  RunSeconds(1);  // resting inside: no new contact
  EXPECT_EQ(gateProbe.enters.size(), 1u);

  // At z = 10 the runner is well past the gate's far face at 5.5. The run before it returns lets a
  // step see it outside, which makes the return a new contact.
  runner.GetTransform().SetPosition(Vec3(0, 0, 10));
  RunSeconds(0.2);
  runner.GetTransform().SetPosition(Vec3(0, 0, 5));
  RunSeconds(0.2);
  EXPECT_EQ(gateProbe.enters.size(), 2u);
  EXPECT_EQ(runnerProbe.enters.size(), 2u);
}

TEST_F(PhysicsTest, TriggerIgnoresFixedGeometryAndItsOwnBody) {
  Floor();
  Object& dumbbell = Make("Dumbbell", Vec3(3, 0.2f, 0), 10);
  // With its centre at 0.2 and a radius of 0.3 it reaches down to -0.1, below the floor's top. The
  // overlap is real, and it must go unreported because the floor has no body.
  dumbbell.AddComponent<SphereCollider>(0.3f).SetTrigger(true);  // touches the floor
  auto& dumbbellProbe = dumbbell.AddComponent<TriggerProbe>();

  Object& character = Make("Character", Vec3(0, 1, 0), 6);
  auto& body = character.AddComponent<RigidBody>(PhysicsTuning::kCharacterMass);
  // Keeps the capsule upright while it is pushed along. At 2 units high and centred at y = 1, it
  // starts exactly on the floor.
  body.SetFreezeRotation(true, true, true);
  character.AddComponent<CapsuleCollider>(0.4f, 2.0f);
  Object& fist = Make("Fist", Vec3(0, 1, 0.3f));
  fist.GetTransform().SetParent(&character.GetTransform());
  fist.AddComponent<SphereCollider>(0.3f).SetTrigger(true);  // inside its own capsule
  auto& fistProbe = fist.AddComponent<TriggerProbe>();

  RunSeconds(1);
  EXPECT_TRUE(dumbbellProbe.enters.empty());
  EXPECT_TRUE(fistProbe.enters.empty());

  // The character walks onto the dumbbell: the dumbbell and the character's fist both notice.
  RunUntil([&] {
    // The height part of the velocity is passed through so that gravity and the floor keep acting.
    // The sideways part is set again at each check, so friction cannot bring the character to a
    // halt.
    body.SetVelocity(Vec3(3, body.Velocity().y, 0));
    // The capsule has about 2.3 units to go before it touches, under a second at 3 units a second,
    // so the limit of 120 frames leaves plenty of room.
    return !dumbbellProbe.enters.empty();
  }, 120);
  EXPECT_EQ(dumbbellProbe.enters, std::vector<std::string>{"Character"});
  // The fist has no RigidBody of its own, so its collider belongs to the body on its parent.
  EXPECT_EQ(fist.GetComponent<SphereCollider>()->GetAttachedBody(), &body);
}

TEST_F(PhysicsTest, ReenabledTriggerReportsAgainAndCallbacksMayDestroy) {
  Object& trap = Make("Trap", Vec3(0, 0, 0));
  // The box spans x from -1 to 1, which takes in both victims, at x = 0 and x = 0.5.
  auto& trapCollider = trap.AddComponent<BoxCollider>(Vec3(2, 1, 2));
  trapCollider.SetTrigger(true);
  auto& trapProbe = trap.AddComponent<TriggerProbe>();
  Object* victims[2];
  for (int i = 0; i < 2; ++i) {
    Object& v = Make("Victim" + std::to_string(i), Vec3(i * 0.5f, 0, 0));
    v.AddComponent<RigidBody>().SetKinematic(true);
    v.AddComponent<SphereCollider>(0.3f);
    victims[i] = &v;
  }
  RunSeconds(0.1);
  // The order counts here, because the delivery below relies on Victim0 being told first.
  EXPECT_EQ(trapProbe.enters, (std::vector<std::string>{"Victim0", "Victim1"}));

  // Running a few frames with the trigger off ends both contacts, so the same two victims count as
  // new once it is on again.
  trapCollider.SetEnabled(false);
  RunSeconds(0.1);
  trapCollider.SetEnabled(true);
  // Every victim touched by the trap destroys itself, and the next one is destroyed mid-delivery.
  trapProbe.onEnter = [&](Collider& other) {
    other.GetObject().Destroy();
    victims[1]->Destroy();
  };
  RunSeconds(0.1);
  // Two contacts from the first round and one from the second.
  EXPECT_EQ(trapProbe.enters.size(), 3u);  // the second victim was gone before its turn
  // Both victims and their bodies have left the world by now. The one remaining collider is the
  // trap's own.
  EXPECT_EQ(world.BodyCount(), 0u);
  EXPECT_EQ(world.ColliderCount(), 1u);
}

// Nothing moves here, so only the new sizes can make the contacts: a body's collider given a
// larger radius and a trigger scaled up, each a hair away from the other before. (Made in this
// order, neither change swaps its pair's two objects in the broadphase.)
TEST_F(PhysicsTest, TriggerSeesShapesThatGrowWithoutMoving) {
  // The gate's half width is 0.5 and this sphere's near side is at 0.81 - 0.3 = 0.51, a gap of
  // 0.01. The ball on the other side mirrors it.
  Object& runner = Make("Runner", Vec3(0.81f, 0, 0));
  runner.AddComponent<RigidBody>().SetKinematic(true);
  runner.AddComponent<SphereCollider>(0.3f);
  RunSeconds(0.1);
  Object& gate = Make("Gate", Vec3(0, 0, 0));
  gate.AddComponent<BoxCollider>(Vec3(1)).SetTrigger(true);
  auto& probe = gate.AddComponent<TriggerProbe>();
  Object& ball = Make("Ball", Vec3(-0.81f, 0, 0));
  ball.AddComponent<RigidBody>().SetKinematic(true);
  auto& ballSphere = ball.AddComponent<SphereCollider>(0.3f);
  RunSeconds(0.2);
  EXPECT_TRUE(probe.enters.empty());

  // The ball now reaches to -0.81 + 0.35 = -0.46, past the gate's face at -0.5.
  ballSphere.SetRadius(0.35f);
  RunSeconds(0.2);
  EXPECT_EQ(probe.enters, std::vector<std::string>{"Ball"});

  // The gate's half width grows from 0.5 to 0.6, past the runner's near side at 0.51. The ball is
  // still in touch, so it must not be reported a second time.
  gate.GetTransform().SetLocalScale(Vec3(1.2f));
  RunSeconds(0.2);
  EXPECT_EQ(probe.enters, (std::vector<std::string>{"Ball", "Runner"}));
}

// The step timer counts every fixed step; a slow trigger callback is the game's time, not the
// simulation's.
TEST_F(PhysicsTest, StepTimeCountsEachStepAndLeavesTriggerCallbacksOut) {
  Object& gate = Make("Gate", Vec3(0, 0, 0));
  gate.AddComponent<BoxCollider>(Vec3(2, 2, 2)).SetTrigger(true);
  auto& probe = gate.AddComponent<TriggerProbe>();
  // Being static, it can be used in the lambda below without a capture.
  static constexpr double kCallbackSeconds = 0.05;
  probe.onEnter = [](Collider&) {
    const auto start = std::chrono::steady_clock::now();
    // Spins on the clock, so the callback takes at least this much real time.
    while (std::chrono::steady_clock::now() - start < std::chrono::duration<double>(kCallbackSeconds)) {
    }
  };
  Object& runner = Make("Runner", Vec3(0, 0, 0));
  runner.AddComponent<RigidBody>().SetKinematic(true);
  runner.AddComponent<SphereCollider>(0.5f);

  const PhysicsStepTime before = world.StepTime();
  RunFrames(60);  // one second: fifty steps of 0.02 s
  const PhysicsStepTime after = world.StepTime();
  // Without exactly one contact the slow callback has not run once, and the timing checks below
  // would prove nothing.
  ASSERT_EQ(probe.enters.size(), 1u);
  EXPECT_EQ(after.steps - before.steps, 50u);
  EXPECT_GT(after.seconds, before.seconds);
  // Had the callback been counted, the difference would be at least 0.05 s. The check also relies
  // on fifty steps of this tiny scene taking less real time than that.
  EXPECT_LT(after.seconds - before.seconds, kCallbackSeconds);
}

// ---------------------------------------------------------------------------------------------
// Queries

TEST_F(PhysicsTest, OverlapSphereRespectsLayerMaskAndResultSize) {
  for (int i = 0; i < 6; ++i) {
    // Odd numbers go on layer 9 and even ones on layer 7, at x = 0 to 2.5 in steps of 0.5.
    Object& d = Make("D" + std::to_string(i), Vec3(i * 0.5f, 0, 0), i % 2 ? 9 : 7);
    d.AddComponent<SphereCollider>(0.2f).SetTrigger(true);
  }
  Make("Far", Vec3(10, 0, 0), 9).AddComponent<SphereCollider>(0.2f);
  // One body with parts on two layers: each part is found by its own layer.
  Object& guard = Make("Guard", Vec3(0, 0, 1), 0);
  guard.AddComponent<RigidBody>().SetKinematic(true);
  // Shares the guard's place and body but sits on layer 9, while the guard's own box is on layer
  // 0. A search of layer 9 must return the head's box without the guard's.
  Object& head = Make("Head", Vec3(0, 0, 1), 9);
  head.GetTransform().SetParent(&guard.GetTransform());
  head.AddComponent<BoxCollider>(Vec3(0.4f));
  guard.AddComponent<BoxCollider>(Vec3(0.4f));

  Collider* found[8] = {};
  // The head is about 1.6 from the centre, sqrt(1.25 x 1.25 + 1), and so within the radius of 2.
  // Far is on the right layer too, but 8.75 away.
  const int player = Physics::OverlapSphere(Vec3(1.25f, 0, 0), 2.0f, found, 8, LayerMask::Of({9}));
  std::vector<std::string> names;
  for (int i = 0; i < player; ++i) names.push_back(found[i]->GetObject().Name());
  // Sorted because the test does not rely on the order in which the query returns its results.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"D1", "D3", "D5", "Head"}));

  Collider* two[2] = {};
  // Eight colliders are in reach but the array holds two, so the count stops at two and both
  // entries must differ.
  EXPECT_EQ(Physics::OverlapSphere(Vec3(1.25f, 0, 0), 2.0f, two, 2, LayerMask::kAll), 2);
  EXPECT_NE(two[0], two[1]);
  EXPECT_EQ(Physics::OverlapSphere(Vec3(1.25f, 0, 0), 2.0f, found, 8, LayerMask::Of({3})), 0);
  // Just out of reach of D0's surface; then just inside it.
  EXPECT_EQ(Physics::OverlapSphere(Vec3(0, 0.45f, -0.6f), 0.1f, found, 8, LayerMask::Of({7})), 0);
  // The two radii reach 0.2 + 0.1 = 0.3, more than the 0.25 between the centres. D2, the next one
  // on layer 7, is a whole unit along x and stays out.
  EXPECT_EQ(Physics::OverlapSphere(Vec3(0, 0.25f, 0), 0.1f, found, 8, LayerMask::Of({7})), 1);
  EXPECT_THROW(Physics::OverlapSphere(Vec3(0), -1, found, 8, LayerMask::kAll), std::invalid_argument);
}

// No frame runs in this test, so each change has to reach the queries without the help of a step.
TEST_F(PhysicsTest, QueriesSeeObjectsMovedAndRelayeredThisFrame) {
  Object& d = Make("Dropped", Vec3(0, 0, 0), 8);
  d.AddComponent<SphereCollider>(0.3f).SetTrigger(true);
  Collider* found[4];
  EXPECT_EQ(Physics::OverlapSphere(Vec3(0), 1, found, 4, LayerMask::Of({8})), 1);
  d.SetLayer(10);
  d.GetTransform().SetPosition(Vec3(5, 0, 0));
  EXPECT_EQ(Physics::OverlapSphere(Vec3(0), 1, found, 4, LayerMask::kAll), 0);
  EXPECT_EQ(Physics::OverlapSphere(Vec3(5, 0, 0), 1, found, 4, LayerMask::Of({8})), 0);
  EXPECT_EQ(Physics::OverlapSphere(Vec3(5, 0, 0), 1, found, 4, LayerMask::Of({10})), 1);
  // A character that grows with its level reaches further.
  EXPECT_EQ(Physics::OverlapSphere(Vec3(6.5f, 0, 0), 0.1f, found, 4, LayerMask::kAll), 0);
  // The radius becomes 0.3 x 5 = 1.5, which brings the surface from x = 5.3 out to 6.5, right
  // where the query looks.
  d.GetTransform().SetLocalScale(Vec3(5));
  EXPECT_EQ(Physics::OverlapSphere(Vec3(6.5f, 0, 0), 0.1f, found, 4, LayerMask::kAll), 1);

  // A body moved while the queries looked at other layers is where it was put when one looks
  // at its layer.
  Object& crate = Make("Crate", Vec3(0, 0, -5), 9);
  crate.AddComponent<RigidBody>().SetKinematic(true);
  crate.AddComponent<BoxCollider>(Vec3(1));
  EXPECT_EQ(Physics::OverlapSphere(Vec3(0, 0, -5), 0.1f, found, 4, LayerMask::Of({9})), 1);
  crate.GetTransform().SetPosition(Vec3(0, 0, -10));
  // This look and the ray after it ask for layer 10, where the crate is not. The two after them
  // ask for layer 9 and must still learn of the move: gone from z = -5, present at z = -10.
  EXPECT_EQ(Physics::OverlapSphere(Vec3(0, 0, -10), 0.1f, found, 4, LayerMask::Of({10})), 0);
  std::vector<RaycastHit> hits;
  EXPECT_EQ(Physics::RaycastAll(Vec3(0, 5, -10), Vec3(0, -1, 0), 10, LayerMask::Of({10}), hits), 0);
  EXPECT_EQ(Physics::OverlapSphere(Vec3(0, 0, -5), 0.1f, found, 4, LayerMask::Of({9})), 0);
  EXPECT_EQ(Physics::RaycastAll(Vec3(0, 5, -10), Vec3(0, -1, 0), 10, LayerMask::Of({9}), hits), 1);
}

// A sync looks only at what it was told changed. Each case changes a collider by another path
// after a sync, and the next query must find it where (and as) it is now.
TEST_F(PhysicsTest, QueriesSeeEveryKindOfChangeSinceTheLastSync) {
  Collider* found[8];
  // Looks at a spot where nothing stands. The result is dropped; the call is made because a query
  // brings the world up to date, so that later changes are the ones left to notice.
  const auto sync = [&] { Physics::OverlapSphere(Vec3(1000), 0.1f, found, 8, LayerMask::kAll); };
  const auto finds = [&](const Vec3& at, const Collider& c, uint32_t mask) {
    const int n = Physics::OverlapSphere(at, 0.1f, found, 8, mask);
    // Searches by identity rather than by count, because a case may leave other colliders at the
    // same spot.
    for (int i = 0; i < n; ++i)
      if (found[i] == &c) return true;
    return false;
  };
  // The sphere sits on the same object as the body, so a case can fetch it from the body's object.
  const auto kinematic = [&](const std::string& name, const Vec3& at) -> RigidBody& {
    Object& o = Make(name, at);
    auto& body = o.AddComponent<RigidBody>();
    body.SetKinematic(true);
    o.AddComponent<SphereCollider>(0.3f);
    return body;
  };
  struct Expect {
    Collider* collider;
    Vec3 at;
    // A case narrows this when the layer is what changed, so that a collider still filed under its
    // old layer is missed.
    uint32_t mask = LayerMask::kAll;
    RigidBody* body = nullptr;  // the body it must belong to, when it matters
  };
  struct Case {
    const char* name;
    // Must end with the change and make no further query, because the check in the loop has to be
    // the first look after it.
    std::function<Expect(const Vec3& o)> run;  // builds around o, syncs, changes
  };
  const Case cases[] = {
      {"moved only by its parent",
       [&](const Vec3& o) {
         Object& parent = Make("Parent", o);
         Object& child = Make("Child", o);
         child.GetTransform().SetParent(&parent.GetTransform());
         auto& c = child.AddComponent<SphereCollider>(0.3f);
         sync();
         // Nothing is called on the child itself; its world position changes through the parent
         // alone.
         parent.GetTransform().SetPosition(o + Vec3(5, 0, 0));
         return Expect{&c, o + Vec3(5, 0, 0)};
       }},
      {"put on another layer without moving",
       [&](const Vec3& o) {
         Object& x = Make("Relayered", o, 3);
         auto& c = x.AddComponent<SphereCollider>(0.3f);
         sync();
         x.SetLayer(4);
         return Expect{&c, o, LayerMask::Of({4})};
       }},
      {"a body's part put on another layer",
       [&](const Vec3& o) {
         RigidBody& body = kinematic("Body", o);
         Object& part = Make("Part", o + Vec3(0, 0, 2), 3);
         part.GetTransform().SetParent(&body.GetTransform());
         auto& c = part.AddComponent<SphereCollider>(0.3f);
         sync();
         part.SetLayer(4);
         return Expect{&c, o + Vec3(0, 0, 2), LayerMask::Of({4}), &body};
       }},
      {"moved after one before it in the list left",
       [&](const Vec3& o) {
         Object& gone = Make("Gone", o);
         gone.AddComponent<SphereCollider>(0.3f);
         Object& x = Make("Stays", o);
         auto& c = x.AddComponent<SphereCollider>(0.3f);
         Make("After", o).AddComponent<SphereCollider>(0.3f);
         sync();
         // The removal comes before the move here. The next case does it the other way round, so
         // there a change already noted has to survive the removal.
         gone.SetActive(false);
         x.GetTransform().SetPosition(o + Vec3(5, 0, 0));
         return Expect{&c, o + Vec3(5, 0, 0)};
       }},
      {"moved, then one before it in the list left",
       [&](const Vec3& o) {
         Object& gone = Make("Gone", o);
         gone.AddComponent<SphereCollider>(0.3f);
         // It comes first in a word of the world's marks, so its mark crosses into the one before.
         while (world.ColliderCount() % 64 != 0) Make("Between", o + Vec3(0, 50, 0)).AddComponent<SphereCollider>(0.1f);
         Object& x = Make("Stays", o);
         auto& c = x.AddComponent<SphereCollider>(0.3f);
         Make("After", o).AddComponent<SphereCollider>(0.3f);
         sync();
         x.GetTransform().SetPosition(o + Vec3(5, 0, 0));
         gone.SetActive(false);
         return Expect{&c, o + Vec3(5, 0, 0)};
       }},
      {"a body sent by MovePosition",
       [&](const Vec3& o) {
         RigidBody& body = kinematic("Moved", o);
         sync();
         // No step runs between this call and the query, so the move has to show without one.
         body.MovePosition(o + Vec3(0, 0, 5));
         return Expect{body.GetObject().GetComponent<SphereCollider>(), o + Vec3(0, 0, 5)};
       }},
      {"a body's part moved on its body",
       [&](const Vec3& o) {
         RigidBody& body = kinematic("Body", o);
         Object& part = Make("Part", o + Vec3(0, 0, 2));
         part.GetTransform().SetParent(&body.GetTransform());
         auto& c = part.AddComponent<SphereCollider>(0.3f);
         sync();
         // The body stays put and its part slides from 2 to 4 along z. The body is neither turned
         // nor scaled, so the local offset is also the world offset.
         part.GetTransform().SetLocalPosition(Vec3(0, 0, 4));
         return Expect{&c, o + Vec3(0, 0, 4), LayerMask::kAll, &body};
       }},
      {"a fixed collider put below a body",
       [&](const Vec3& o) {
         RigidBody& body = kinematic("Body", o);
         Object& x = Make("Joins", o + Vec3(3, 0, 0));
         auto& c = x.AddComponent<SphereCollider>(0.3f);
         sync();
         // The collider keeps its place in the world. What changes is that it now belongs to a
         // body, hence the body in the expectation.
         x.GetTransform().SetParent(&body.GetTransform());
         return Expect{&c, o + Vec3(3, 0, 0), LayerMask::kAll, &body};
       }},
      {"grown in place",
       [&](const Vec3& o) {
         Object& x = Make("Grows", o);
         auto& c = x.AddComponent<SphereCollider>(0.3f);
         sync();
         c.SetRadius(2);
         // At 1.5 from the centre, a query of radius 0.1 misses the old radius of 0.3 and falls
         // inside the new one of 2.
         return Expect{&c, o + Vec3(1.5f, 0, 0)};
       }},
  };
  float z = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Nothing is cleaned up between cases, so each is built 30 units further along z, away from
    // what the earlier ones left.
    const Expect e = c.run(Vec3(0, 0, z += 30));
    EXPECT_TRUE(finds(e.at, *e.collider, e.mask));
    // Asked after the query above, which has already brought the world up to date.
    if (e.body) {
      EXPECT_EQ(e.collider->GetAttachedBody(), e.body);
    }
  }
}

TEST_F(PhysicsTest, BrokenWallBricksTurnSolidFlyApartAndLand) {
  Floor();
  std::vector<Object*> bricks;
  for (int i = 0; i < 6; ++i) {
    // Gives two rows of three, at x = -1, 0 and 1 and y = 0.25 and 0.75. Bricks 0.9 wide and 0.45
    // high leave small gaps, so none overlap when they turn solid.
    Object& b = Make("Brick" + std::to_string(i), Vec3((i % 3) - 1.0f, 0.25f + (i / 3) * 0.5f, 5));
    b.AddComponent<RigidBody>(PhysicsTuning::kBoxMass).SetKinematic(true);
    b.AddComponent<BoxCollider>(Vec3(0.9f, 0.45f, 0.45f)).SetTrigger(true);
    bricks.push_back(&b);
  }
  RunSeconds(0.5);
  // Compared exactly: a kinematic body must not drift at all.
  for (Object* b : bricks) EXPECT_EQ(b->GetTransform().Position().z, 5.0f);

  for (Object* b : bricks) {
    auto& body = *b->GetComponent<RigidBody>();
    // Has to come before the explosion, as a kinematic body ignores forces.
    body.SetKinematic(false);
    b->GetComponent<BoxCollider>()->SetTrigger(false);
    // Each brick gets a centre of its own, 0.3 behind it, so the push goes towards positive z.
    body.AddExplosionForce(4000, b->GetTransform().Position() - Vec3(0, 0, 0.3f), 3, 0.5f);
  }
  RunSeconds(0.3);
  for (Object* b : bricks) EXPECT_GT(b->GetTransform().Position().z, 5.3f);
  RunSeconds(4);
  for (Object* b : bricks) {
    const Vec3 p = b->GetTransform().Position();
    // A brick lying flat has its centre at 0.225, and at 0.675 on top of another; both fit between
    // the limits.
    EXPECT_GT(p.y, 0.15f);  // resting on the floor or on each other, never inside it
    EXPECT_LT(p.y, 1.0f);
  }
}

TEST_F(PhysicsTest, RaycastAllFindsEveryColliderOnItsWayNearestFirst) {
  Make("Wall", Vec3(0, 0, 4)).AddComponent<BoxCollider>(Vec3(2, 2, 1));
  Make("Zone", Vec3(0, 0, 8), 5).AddComponent<SphereCollider>(1.0f).SetTrigger(true);
  Object& body = Make("Body", Vec3(0, 0, 12));
  body.AddComponent<RigidBody>().SetKinematic(true);
  body.AddComponent<CapsuleCollider>(0.5f, 2.0f);
  Object& part = Make("Part", Vec3(0, 0, 14));
  // Part shares the body of its parent, yet the ray must report the two colliders as separate
  // hits.
  part.GetTransform().SetParent(&body.GetTransform());
  part.AddComponent<BoxCollider>(Vec3(1));
  Make("Aside", Vec3(3, 0, 6)).AddComponent<BoxCollider>(Vec3(1));
  Make("Beyond", Vec3(0, 0, 30)).AddComponent<BoxCollider>(Vec3(1));

  std::vector<RaycastHit> hits;
  // The direction has length 2, but the distances below are in world units, so its length must not
  // scale them. Aside lies off the line, and Beyond starts at 29.5, past the reach of 20.
  ASSERT_EQ(Physics::RaycastAll(Vec3(0), Vec3(0, 0, 2), 20, LayerMask::kAll, hits), 4);
  const char* names[] = {"Wall", "Zone", "Body", "Part"};
  // Distances to the near surfaces: 4 - 0.5, 8 - 1, 12 - 0.5 and 14 - 0.5.
  const float distances[] = {3.5f, 7.0f, 11.5f, 13.5f};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(hits[i].collider->GetObject().Name(), names[i]);
    EXPECT_NEAR(hits[i].distance, distances[i], 0.01f);
    EXPECT_NEAR(hits[i].point.z, distances[i], 0.01f);
    EXPECT_NEAR(hits[i].normal.z, -1.0f, 0.01f);
  }
  // Leaving out layer 5 drops the Zone trigger and keeps the other three.
  EXPECT_EQ(Physics::RaycastAll(Vec3(0), Vec3(0, 0, 1), 20, ~LayerMask::Of({5}), hits), 3);
  EXPECT_EQ(Physics::RaycastAll(Vec3(0), Vec3(0, 0, 1), 2, LayerMask::kAll, hits), 0);
  // A zero vector points nowhere, so it is refused rather than answered with no hits.
  EXPECT_THROW(Physics::RaycastAll(Vec3(0), Vec3(0), 5, LayerMask::kAll, hits), std::invalid_argument);
}

// Looks that may lag a step see the world of the last step and sync nothing: a fresh query
// afterwards still finds the body where the game put it.
TEST_F(PhysicsTest, QueriesOfTheLastStepSeeTheWorldAsThatStepLeftIt) {
  Object& body = Make("Body", Vec3(0, 0, 5));
  body.AddComponent<RigidBody>().SetKinematic(true);
  body.AddComponent<SphereCollider>(0.5f);
  std::vector<RaycastHit> hits;
  Collider* found[4];
  const auto rayFinds = [&](QueryView view) {
    // Gives -1 unless there is exactly one hit, so a missing body and an unexpected second one
    // both fail the distance checks.
    return Physics::RaycastAll(Vec3(0), Vec3(0, 0, 1), 20, LayerMask::kAll, hits, view) == 1 ? hits[0].distance : -1.0f;
  };
  const auto sphereFinds = [&](const Vec3& at) {
    return Physics::OverlapSphere(at, 0.1f, found, 4, LayerMask::kAll, QueryView::LastStep) == 1;
  };
  EXPECT_EQ(rayFinds(QueryView::LastStep), -1.0f) << "not stepped yet";
  EXPECT_FALSE(sphereFinds(Vec3(0, 0, 5)));
  RunSeconds(0.1);
  EXPECT_NEAR(rayFinds(QueryView::LastStep), 4.5f, 0.01f);
  EXPECT_TRUE(sphereFinds(Vec3(0, 0, 5)));

  // No frame runs after this move, so the last step still has the near side at 5 - 0.5 = 4.5.
  body.GetTransform().SetPosition(Vec3(0, 0, 10));
  EXPECT_NEAR(rayFinds(QueryView::LastStep), 4.5f, 0.01f);
  EXPECT_TRUE(sphereFinds(Vec3(0, 0, 5)));
  EXPECT_FALSE(sphereFinds(Vec3(0, 0, 10)));
  // This look must come after the LastStep checks above, because it brings the world up to date
  // and so changes what LastStep sees from here on.
  EXPECT_NEAR(rayFinds(QueryView::Now), 9.5f, 0.01f);
  EXPECT_TRUE(sphereFinds(Vec3(0, 0, 10))) << "the fresh look synced it";

  // A collider gone since the step is gone for them at once.
  body.GetComponent<SphereCollider>()->SetEnabled(false);
  EXPECT_EQ(rayFinds(QueryView::LastStep), -1.0f);
  EXPECT_FALSE(sphereFinds(Vec3(0, 0, 10)));
}

TEST_F(PhysicsTest, BoundsAndClosestPointFollowRotationAndScale) {
  Object& box = Make("Box", Vec3(1, 2, 3));
  box.GetTransform().SetEulerAngles(Vec3(0, 90, 0));
  box.GetTransform().SetLocalScale(Vec3(2, 1, 1));
  auto& b = box.AddComponent<BoxCollider>(Vec3(1, 1, 4));
  Object& ball = Make("Ball", Vec3(0));
  // The scale is uneven but the shape stays a sphere: the expected radius is 0.5 times the largest
  // factor, 1.5.
  ball.GetTransform().SetLocalScale(Vec3(1, 3, 1));
  auto& s = ball.AddComponent<SphereCollider>(0.5f);
  // The last argument picks the z axis. A height of 3 includes the caps, so the pill reaches 1.5
  // each way along z and 0.5 across.
  auto& c = Make("Pill", Vec3(0, 5, 0)).AddComponent<CapsuleCollider>(0.5f, 3.0f, 2);

  struct Case {
    const char* name;
    Collider* collider;
    // A query point outside maps to the surface, while one inside the shape must come back
    // unchanged.
    Vec3 min, max, query, closest;
  } cases[] = {
      // Width 2 x depth 4 turned a quarter: 4 along x, 2 along z.
      {"box", &b, {-1, 1.5f, 2}, {3, 2.5f, 4}, {10, 2, 3}, {3, 2, 3}},
      {"box inside", &b, {-1, 1.5f, 2}, {3, 2.5f, 4}, {1.5f, 2, 3.5f}, {1.5f, 2, 3.5f}},
      {"sphere", &s, {-1.5f, -1.5f, -1.5f}, {1.5f, 1.5f, 1.5f}, {0, 0, 9}, {0, 0, 1.5f}},
      {"capsule along z", &c, {-0.5f, 4.5f, -1.5f}, {0.5f, 5.5f, 1.5f}, {0, 9, 0.5f}, {0, 5.5f, 0.5f}},
      {"capsule cap", &c, {-0.5f, 4.5f, -1.5f}, {0.5f, 5.5f, 1.5f}, {0, 5, 9}, {0, 5, 1.5f}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const Bounds bounds = k.collider->Bounds();
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(bounds.Min()[i], k.min[i], 1e-4f);
      EXPECT_NEAR(bounds.Max()[i], k.max[i], 1e-4f);
      EXPECT_NEAR(k.collider->ClosestPoint(k.query)[i], k.closest[i], 1e-4f);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Bodies

TEST_F(PhysicsTest, KinematicBodyIgnoresGravityUntilReleased) {
  Floor();
  Object& o = Make("Crate", Vec3(0, 5, 0));
  auto& body = o.AddComponent<RigidBody>(PhysicsTuning::kBoxMass);
  body.SetKinematic(true);
  o.AddComponent<BoxCollider>(Vec3(1));
  Object& floating = Make("Floating", Vec3(4, 5, 0));
  // Not kinematic, so it could move; with gravity off and nothing touching it, it has to hang
  // still.
  floating.AddComponent<RigidBody>().SetUseGravity(false);
  floating.AddComponent<SphereCollider>(0.5f);

  body.AddForce(Vec3(0, 0, 100), ForceMode::Impulse);  // ignored while kinematic
  RunSeconds(1);
  EXPECT_FLOAT_EQ(o.GetTransform().Position().y, 5.0f);
  EXPECT_FLOAT_EQ(o.GetTransform().Position().z, 0.0f);
  EXPECT_NEAR(floating.GetTransform().Position().y, 5.0f, 1e-5f);

  // A kinematic body goes where it is put and carries its colliders with it.
  body.MovePosition(Vec3(2, 5, 0));
  RunSeconds(0.1);
  EXPECT_FLOAT_EQ(o.GetTransform().Position().x, 2.0f);
  Collider* found[2];
  // The crate must be found at its new place. Floating is 2 units away and does not reach the
  // query.
  EXPECT_EQ(Physics::OverlapSphere(Vec3(2, 5, 0), 0.1f, found, 2, LayerMask::kAll), 1);

  // From here gravity acts: the crate has 4.5 units to fall before its centre rests at half its
  // height.
  body.SetKinematic(false);
  RunSeconds(2);
  EXPECT_NEAR(o.GetTransform().Position().y, 0.5f, 0.05f);  // resting on the floor
  EXPECT_NEAR(body.Velocity().y, 0.0f, 0.05f);
}

// A crate dropped far along the track settles and sleeps as it does near the start: its own
// collider has not moved on the body, however coarse the floats are out there.
TEST_F(PhysicsTest, BodiesFarFromTheOriginComeToRestAndSleep) {
  for (const Vec3& place : {Vec3(0), Vec3(0, 0, 400), Vec3(-250, 0, 600)}) {
    SCOPED_TRACE(place.z);
    Object& floor = Make("Floor", place + Vec3(0, -0.5f, 0));
    floor.AddComponent<BoxCollider>(Vec3(20, 1, 20));
    Object& crate = Make("Crate", place + Vec3(0, 1.5f, 0));
    // Dropped at a tilt, the crate has to topple onto a face before it can sleep. The height
    // checked below, 0.25, is half its shortest side.
    crate.GetTransform().SetEulerAngles(Vec3(20, 35, 10));
    auto& body = crate.AddComponent<RigidBody>(PhysicsTuning::kBoxMass);
    crate.AddComponent<BoxCollider>(Vec3(1, 0.5f, 0.8f));
    EXPECT_TRUE(RunUntil([&] { return body.IsSleeping(); }, 60 * 8));
    EXPECT_NEAR(crate.GetTransform().Position().y, place.y + 0.25f, 0.05f);
    floor.Destroy();
    crate.Destroy();
    // Lets the destruction take effect before the next place is built.
    RunFrames(1);
  }
}

TEST_F(PhysicsTest, PunchedCharacterFliesAFewUnitsAndLandsOnTheFloor) {
  Floor();
  Object& hips = Make("Hips", Vec3(0, 1, 0), 6);
  auto& body = hips.AddComponent<RigidBody>(PhysicsTuning::kCharacterMass);
  hips.AddComponent<CapsuleCollider>(0.35f, 1.6f);
  RunSeconds(0.5);
  // The capsule is 1.6 high, so standing on the floor puts its centre at 0.8. The punch is meant
  // to start from rest, hence the wait and the ASSERT.
  ASSERT_NEAR(hips.GetTransform().Position().y, 0.8f, 0.05f);

  // The game's punch: 5000 x (forward + lift), one push of the continuous kind.
  body.AddForce(5000.0f * Vec3(0, 1.2f, 1), ForceMode::Force);
  float peak = 0;
  RunUntil([&] {
    peak = std::max(peak, hips.GetTransform().Position().y);
    // The condition is never met on purpose: RunUntil serves to sample the height over all 30
    // frames.
    return false;
  }, 30);
  EXPECT_GT(peak, 2.0f);
  RunSeconds(4);
  const Vec3 p = hips.GetTransform().Position();
  EXPECT_GT(p.z, 3.0f);
  EXPECT_LT(p.z, 10.0f);
  EXPECT_NEAR(p.x, 0.0f, 0.5f);
  // Nothing freezes its rotation, so the capsule may end up lying at about 0.35 or standing at
  // 0.8; the limits allow both.
  EXPECT_GT(p.y, 0.3f);  // on the floor, not through it
  EXPECT_LT(p.y, 0.9f);
  EXPECT_LT(glm::length(body.Velocity()), 0.5f);
}

TEST_F(PhysicsTest, ExplosionPushesAwayFadesWithDistanceAndLiftsFromItsCentre) {
  Object* bricks[3];
  const Vec3 places[] = {{1, 0, 0}, {3, 0, 0}, {9, 0, 0}};
  for (int i = 0; i < 3; ++i) {
    bricks[i] = &Make("Brick" + std::to_string(i), places[i]);
    auto& b = bricks[i]->AddComponent<RigidBody>(PhysicsTuning::kBoxMass);
    b.SetUseGravity(false);
    bricks[i]->AddComponent<BoxCollider>(Vec3(0.5f));
  }
  // The reach is 5, so the bricks at 1 and 3 are pushed and the one at 9 is not. The velocities
  // are read straight after, with no step between.
  for (Object* o : bricks) o->GetComponent<RigidBody>()->AddExplosionForce(1000, Vec3(0), 5, 0, ForceMode::Impulse);
  const Vec3 near = bricks[0]->GetComponent<RigidBody>()->Velocity();
  const Vec3 far = bricks[1]->GetComponent<RigidBody>()->Velocity();
  EXPECT_GT(near.x, far.x);
  EXPECT_GT(far.x, 0.0f);
  EXPECT_NEAR(near.y, 0.0f, 1e-5f);
  EXPECT_EQ(bricks[2]->GetComponent<RigidBody>()->Velocity(), Vec3(0));  // out of reach

  // Centred on the brick itself: thrown up, never a broken pose.
  auto& own = *bricks[2]->GetComponent<RigidBody>();
  // Centre and brick coincide, so there is no direction to push along; up is the expected choice.
  // Normalising a zero offset would give NaN, which the last check looks for.
  own.AddExplosionForce(1000, Vec3(9, 0, 0), 5, 0, ForceMode::Impulse);
  EXPECT_GT(own.Velocity().y, 0.0f);
  RunSeconds(0.2);
  EXPECT_FALSE(std::isnan(bricks[2]->GetTransform().Position().y));
}

TEST_F(PhysicsTest, LayerMatrixLetsIgnoredLayersPassThrough) {
  Object& floor = Floor();
  floor.SetLayer(4);
  Object& ghost = Make("Ghost", Vec3(0, 2, 0), 3);
  ghost.AddComponent<RigidBody>();
  ghost.AddComponent<SphereCollider>(0.5f);
  Object& solid = Make("Solid", Vec3(3, 2, 0), 2);
  solid.AddComponent<RigidBody>();
  solid.AddComponent<SphereCollider>(0.5f);
  // Given as 3 and 4 and read back as 4 and 3, because the setting holds for the pair whatever the
  // order.
  Physics::IgnoreLayerCollision(3, 4);
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(4, 3));
  RunSeconds(1.5);
  // The floor's underside is at -1, so a ghost below -2 has gone right through it, while Solid on
  // layer 2 rests on top.
  EXPECT_LT(ghost.GetTransform().Position().y, -2.0f);
  EXPECT_NEAR(solid.GetTransform().Position().y, 0.5f, 0.05f);
  // Layers run from 0 to 31, so 32 is one too many.
  EXPECT_THROW(Physics::IgnoreLayerCollision(0, 32), std::out_of_range);
}

TEST_F(PhysicsTest, DeactivatedObjectsLeaveTheWorldAndComeBack) {
  Object& root = Make("Root", Vec3(0));
  root.AddComponent<RigidBody>().SetKinematic(true);
  root.AddComponent<SphereCollider>(0.5f);
  Object& child = Make("Child", Vec3(0, 0, 2));
  child.GetTransform().SetParent(&root.GetTransform());
  child.AddComponent<SphereCollider>(0.5f).SetTrigger(true);
  // Counted before any frame has run: components join the world as they are added.
  EXPECT_EQ(world.BodyCount(), 1u);
  EXPECT_EQ(world.ColliderCount(), 2u);

  // Switching off the root takes the child's collider along, and both go at once, without a frame
  // in between.
  root.SetActive(false);
  Collider* found[4];
  EXPECT_EQ(world.BodyCount(), 0u);
  EXPECT_EQ(Physics::OverlapSphere(Vec3(0, 0, 1), 3, found, 4, LayerMask::kAll), 0);
  root.SetActive(true);
  EXPECT_EQ(Physics::OverlapSphere(Vec3(0, 0, 1), 3, found, 4, LayerMask::kAll), 2);

  child.Destroy();
  // Destroyed objects are counted after a frame has run, unlike the deactivation above.
  RunFrames(1);
  EXPECT_EQ(world.ColliderCount(), 1u);
  // Destroys the component alone; the object and its sphere stay.
  root.GetComponent<RigidBody>()->Destroy();
  RunFrames(1);
  // The sphere left behind is now fixed in the world.
  EXPECT_EQ(world.BodyCount(), 0u);
  EXPECT_EQ(root.GetComponent<SphereCollider>()->GetAttachedBody(), nullptr);
  EXPECT_EQ(Physics::OverlapSphere(Vec3(0), 1, found, 4, LayerMask::kAll), 1);
}

// Same inputs, same throw: the step never depends on the wall clock.
TEST(PhysicsDeterminism, SameThrowGivesTheSamePose) {
  // Each call builds its own engine, world and scene, so nothing can carry over from the first run
  // to the second.
  auto run = [] {
    Testing::TempDir dir;
    Testing::TestEngine engine(dir.Path());
    PhysicsWorld world(engine.Engine());
    Scene& scene = engine.EmptyScene();
    scene.CreateObject("Floor").AddComponent<BoxCollider>(Vec3(20, 1, 20));
    Object& o = scene.CreateObject("Thrown");
    o.GetTransform().SetPosition(Vec3(0, 2, 0));
    auto& body = o.AddComponent<RigidBody>();
    o.AddComponent<BoxCollider>(Vec3(0.5f, 1, 0.3f));
    body.AddForce(Vec3(1500, 3000, 2500), ForceMode::Force);
    body.SetAngularVelocity(Vec3(3, 1, 2));
    // Three seconds at 60 frames a second, so the pose compared covers the flight and contact with
    // the floor as well.
    engine.RunFrames(180);
    return std::pair(o.GetTransform().Position(), o.GetTransform().Rotation());
  };
  const auto a = run();
  const auto b = run();
  // Compared exactly, without a tolerance, since the smallest difference would mean the runs had
  // parted.
  EXPECT_EQ(a.first, b.first);
  EXPECT_EQ(a.second, b.second);
}

TEST(PhysicsWithoutWorld, QueriesSayWhatIsMissing) {
  Testing::TempDir dir;
  Testing::TestEngine engine(dir.Path());
  Collider* found[1];
  // With no PhysicsWorld alive a query throws, rather than reporting an empty result that would
  // look like a valid answer.
  EXPECT_THROW(Physics::OverlapSphere(Vec3(0), 1, found, 1), std::logic_error);
  // Components still work as plain shapes.
  Object& o = engine.EmptyScene().CreateObject("Lonely");
  // Extents are half sizes, so a sphere of radius 2 gives 2 on each axis.
  EXPECT_EQ(o.AddComponent<SphereCollider>(2.0f).Bounds().extents, Vec3(2));
}

}  // namespace
