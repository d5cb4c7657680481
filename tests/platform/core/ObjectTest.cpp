// Objects, components, hierarchy and templates.
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Templates.h"
#include "support/TestEngine.h"

using namespace Platform;

namespace {

// Counts its hook calls. speedSeenAtCreate starts at -1 so that "never created" differs from
// having seen the default speed of 0.
class Recorder : public Component {
 public:
  int speed = 0;
  int speedSeenAtCreate = -1;
  int creates = 0, enables = 0, disables = 0, starts = 0, updates = 0, destroys = 0;

 protected:
  void OnCreate() override {
    ++creates;
    speedSeenAtCreate = speed;
  }
  void OnEnable() override { ++enables; }
  void OnDisable() override { ++disables; }
  void OnStart() override { ++starts; }
  void OnUpdate() override { ++updates; }
  void OnDestroy() override { ++destroys; }
};

class Other : public Component {};

class ObjectTest : public Testing::EngineTest {};

TEST_F(ObjectTest, WorldPoseFollowsTheParent) {
  Scene& scene = EmptyScene();
  Object& parent = scene.CreateObject("parent");
  Object& child = scene.CreateObject("child", &parent.GetTransform());
  child.GetTransform().SetLocalPosition({0, 0, 2});
  parent.GetTransform().SetPosition({1, 0, 0});
  parent.GetTransform().SetRotation(HeadingRotation(90));  // forward becomes +x
  // The parent's turn carries the local offset (0, 0, 2) to (2, 0, 0); adding its position (1, 0,
  // 0) gives (3, 0, 0).
  const Vec3 p = child.GetTransform().Position();
  EXPECT_NEAR(p.x, 3, 1e-5);
  EXPECT_NEAR(p.z, 0, 1e-5);
  EXPECT_NEAR(child.GetTransform().Forward().x, 1, 1e-5);

  // Re-parenting keeps the world pose by default.
  child.GetTransform().SetParent(nullptr);
  EXPECT_NEAR(child.GetTransform().Position().x, 3, 1e-5);
  EXPECT_NEAR(child.GetTransform().EulerAngles().y, 90, 1e-3);
  EXPECT_THROW(parent.GetTransform().SetParent(&parent.GetTransform()), std::invalid_argument);
}

TEST_F(ObjectTest, EulerAnglesRoundTrip) {
  for (Vec3 e : {Vec3(10, 20, 30), Vec3(0, 270, 0), Vec3(45, 0, 350), Vec3(300, 100, 5)}) {
    const Vec3 back = EulerFromQuat(QuatFromEuler(e));
    const Quat a = QuatFromEuler(e), b = QuatFromEuler(back);
    // The rotations are compared, not the angles, since one rotation can be written in several
    // ways, such as 350 and -10 degrees. The absolute value is needed because q and -q are the
    // same rotation.
    EXPECT_GT(std::abs(glm::dot(a, b)), 0.99999f) << e.x << " " << e.y << " " << e.z;
  }
}

// A rig poses with lazy angles: whichever way a part is read, it must be bit for bit what the
// eager setter gives, and setting the same angles again must leave watchers alone.
TEST_F(ObjectTest, LazyEulerAnglesReadBitForBitAsTheEagerOnes) {
  Scene& scene = EmptyScene();
  struct Chain {
    Transform *parent, *child;
  };
  auto chain = [&](const char* name) {
    Object& p = scene.CreateObject(name);
    Object& c = scene.CreateObject("child", &p.GetTransform());
    c.GetTransform().SetLocalPosition({0, -0.36f, 0.1f});
    return Chain{&p.GetTransform(), &c.GetTransform()};
  };
  const Chain eager = chain("eager"), lazy = chain("lazy");
  auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  const Vec3 angles[] = {{-45, 0, -12}, {-45, 0, -12}, {0, 0, 0}, {-0.0f, 0, 0}, {33.3f, -7, 155}, {1e-6f, 0, 0}};
  for (size_t i = 0; i < std::size(angles); ++i) {
    SCOPED_TRACE(i);
    const uint64_t before = lazy.child->WorldVersion();
    eager.parent->SetLocalEulerAngles(angles[i]);
    eager.child->SetLocalEulerAngles(angles[i] * 0.5f);
    lazy.parent->SetLocalEulerAnglesLazily(angles[i]);
    lazy.child->SetLocalEulerAnglesLazily(angles[i] * 0.5f);
    if (i == 1) EXPECT_EQ(lazy.child->WorldVersion(), before) << "the same angles again";
    else EXPECT_NE(lazy.child->WorldVersion(), before);
    // Each step reads first through another path.
    if (i % 3 == 0) {
      EXPECT_TRUE(same(lazy.child->Position(), eager.child->Position()));
    }
    if (i % 3 == 1) {
      EXPECT_TRUE(same(lazy.child->Rotation(), eager.child->Rotation()));
    }
    EXPECT_TRUE(same(lazy.parent->LocalRotation(), eager.parent->LocalRotation()));
    EXPECT_TRUE(same(lazy.child->LocalToWorld(), eager.child->LocalToWorld()));
    EXPECT_TRUE(same(lazy.child->Rotation(), eager.child->Rotation()));
  }
  // Angles set twice unread read as the last ones.
  const uint64_t unread = lazy.child->WorldVersion();
  for (const Vec3& e : {Vec3(5, 6, 7), Vec3(-20, 0, 3)}) {
    lazy.parent->SetLocalEulerAnglesLazily(e);
    eager.parent->SetLocalEulerAngles(e);
  }
  EXPECT_NE(lazy.child->WorldVersion(), unread);
  EXPECT_TRUE(same(lazy.child->Position(), eager.child->Position()));
  // Other setters take over from pending angles as they do from set ones.
  lazy.parent->SetLocalEulerAnglesLazily({10, 20, 30});
  eager.parent->SetLocalEulerAngles({10, 20, 30});
  lazy.parent->Rotate({0, 5, 0});
  eager.parent->Rotate({0, 5, 0});
  EXPECT_TRUE(same(lazy.child->Position(), eager.child->Position()));
  const Quat turned = lazy.parent->LocalRotation();
  lazy.parent->SetLocalEulerAnglesLazily({40, 0, 0});
  lazy.parent->SetLocalRotation(turned);  // what the pending angles replace
  eager.parent->SetLocalEulerAngles({40, 0, 0});
  eager.parent->SetLocalRotation(turned);
  EXPECT_TRUE(same(lazy.parent->LocalRotation(), eager.parent->LocalRotation()));
  lazy.parent->SetLocalEulerAnglesLazily({40, 0, 0});
  eager.parent->SetLocalEulerAngles({40, 0, 0});
  EXPECT_TRUE(same(lazy.parent->LocalRotation(), eager.parent->LocalRotation())) << "the same angles count again";
}

TEST_F(ObjectTest, ActivationReachesChildrenAndDrivesEnableHooks) {
  Scene& scene = EmptyScene();
  Object& root = scene.CreateObject("root");
  Object& child = scene.CreateObject("child", &root.GetTransform());
  Recorder& r = child.AddComponent<Recorder>();
  RunFrames(2);
  EXPECT_EQ(r.starts, 1);
  EXPECT_EQ(r.updates, 2);

  root.SetActive(false);
  // Deactivating the root leaves the child's own flag alone; only its effective state changes,
  // which is why reactivating the root is enough to bring the child back.
  EXPECT_FALSE(child.ActiveInHierarchy());
  EXPECT_TRUE(child.ActiveSelf());
  RunFrames(2);
  EXPECT_EQ(r.updates, 2) << "inactive objects get no updates";
  root.SetActive(true);
  RunFrames(1);
  EXPECT_EQ(r.updates, 3);
  // One disable came from the root's deactivation. The two enables are the one at creation and the
  // one at reactivation.
  EXPECT_EQ(r.disables, 1);
  EXPECT_EQ(r.enables, 2);

  r.SetEnabled(false);
  RunFrames(1);
  EXPECT_EQ(r.updates, 3);
  EXPECT_EQ(r.disables, 2);
}

TEST_F(ObjectTest, ComponentsOnInactiveObjectsAreCreatedWhenFirstActivated) {
  Scene& scene = EmptyScene();
  Object& o = scene.CreateObject("sleeper");
  o.SetActive(false);
  Recorder& r = o.AddComponent<Recorder>();
  RunFrames(1);
  EXPECT_EQ(r.creates, 0);
  o.SetActive(true);
  // SetActive itself runs the postponed OnCreate, before any frame; OnStart still waits for the
  // next frame.
  EXPECT_EQ(r.creates, 1);
  RunFrames(1);
  EXPECT_EQ(r.starts, 1);
}

TEST_F(ObjectTest, TemplatesSetTheirValuesBeforeOnCreateRuns) {
  const TemplateId id = Templates::Register("TestRunner", [](Object& root) {
    root.SetTag("Player");
    auto& r = root.AddComponent<Recorder>();
    // Set after AddComponent, yet OnCreate must see 7: hooks are held back until the template
    // function has finished. On an active object outside a template, OnCreate runs inside
    // AddComponent and would see 0.
    r.speed = 7;
    Object& hand = root.GetScene().CreateObject("hand", &root.GetTransform());
    hand.AddComponent<Other>();
  });
  Scene& scene = EmptyScene();
  Object& parent = scene.CreateObject("Players");
  parent.GetTransform().SetPosition({10, 0, 0});
  Object& a = Templates::Instantiate(id, &parent.GetTransform(), {12, 0, 5}, HeadingRotation(180));
  Object& b = Templates::Instantiate(Templates::Find("TestRunner"), &parent.GetTransform());

  auto* ra = a.GetComponent<Recorder>();
  ASSERT_NE(ra, nullptr);
  EXPECT_EQ(ra->speedSeenAtCreate, 7);
  EXPECT_NEAR(a.GetTransform().Position().x, 12, 1e-5);
  // The position given to Instantiate is in world space: 12 minus the parent's 10 leaves a local x
  // of 2.
  EXPECT_NEAR(a.GetTransform().LocalPosition().x, 2, 1e-5);
  // The template function runs once per instance, so each has a hand of its own.
  EXPECT_NE(a.GetComponentInChildren<Other>(), b.GetComponentInChildren<Other>());
  EXPECT_EQ(a.GetComponentInChildren<Other>()->GetObject().GetComponentInParent<Recorder>(), ra);
  // Both instances carry the tag; the one created first is found.
  EXPECT_EQ(GetEngine().FindWithTag("Player"), &a);
  EXPECT_THROW(Templates::Find("NoSuchTemplate"), std::out_of_range);
}

TEST_F(ObjectTest, DestroyingAParentTakesItsChildrenAtTheEndOfTheFrame) {
  Scene& scene = EmptyScene();
  Object& root = scene.CreateObject("root");
  Object& child = scene.CreateObject("child", &root.GetTransform());
  Recorder& rr = root.AddComponent<Recorder>();
  Recorder& rc = child.AddComponent<Recorder>();
  // Refs turn empty when their target is destroyed, so they can be tested afterwards, when `rr`
  // and `rc` no longer refer to live components.
  Ref<Recorder> refRoot(rr), refChild(rc);
  RunFrames(1);
  root.Destroy();
  // Destroy only schedules the removal, so even the child is reachable until a frame has run.
  EXPECT_TRUE(refChild);
  RunFrames(1);
  EXPECT_FALSE(refRoot);
  EXPECT_FALSE(refChild);
  EXPECT_TRUE(scene.Objects().empty());
}

TEST_F(ObjectTest, ADestroyedComponentLeavesItsObject) {
  Object& o = EmptyScene().CreateObject("o");
  Recorder& r = o.AddComponent<Recorder>();
  o.AddComponent<Other>();
  Ref<Recorder> ref(r);
  r.Destroy();
  RunFrames(1);
  EXPECT_FALSE(ref);
  EXPECT_EQ(o.GetComponent<Recorder>(), nullptr);
  EXPECT_NE(o.GetComponent<Other>(), nullptr);
}

TEST_F(ObjectTest, AThrowingHookDoesNotStopTheFrame) {
  struct Thrower : Component {
    void OnUpdate() override { throw std::runtime_error("bad rule"); }
  };
  Scene& scene = EmptyScene();
  scene.CreateObject("t").AddComponent<Thrower>();
  Recorder& r = scene.CreateObject("r").AddComponent<Recorder>();
  Debug::SetEchoToStderr(false);
  RunFrames(3);
  Debug::SetEchoToStderr(true);
  // Three frames, three updates: the exception ends neither the frame it occurs in nor the frames
  // after it, whichever component is updated first.
  EXPECT_EQ(r.updates, 3);
}

TEST_F(ObjectTest, UpdatesReachEveryComponentThatHasThemThroughDestroysAndReuse) {
  // Hook-less components are skipped after their first frame; the ones that update must not be,
  // neither after many others are destroyed and the engine packs its list, nor when disabled
  // and enabled again.
  Scene& scene = EmptyScene();
  std::vector<Object*> filler;
  for (int i = 0; i < 200; ++i) {
    filler.push_back(&scene.CreateObject("filler"));
    filler.back()->AddComponent<Other>();
  }
  Recorder& early = scene.CreateObject("early").AddComponent<Recorder>();
  for (int i = 0; i < 200; ++i) scene.CreateObject("filler").AddComponent<Other>();
  Recorder& late = scene.CreateObject("late").AddComponent<Recorder>();
  RunFrames(2);
  // Only the 200 fillers created before `early` go; the 200 after it stay, so both recorders must
  // survive a large gap opening ahead of them.
  for (Object* o : filler) o->Destroy();
  RunFrames(2);
  early.SetEnabled(false);
  RunFrames(1);
  early.SetEnabled(true);
  Recorder& added = scene.CreateObject("added").AddComponent<Recorder>();
  RunFrames(3);
  // Frames run 2 + 2 + 1 + 3 = 8. `early` misses the one in which it was disabled, and `added`
  // exists only for the last three.
  EXPECT_EQ(early.updates, 7);
  EXPECT_EQ(late.updates, 8);
  EXPECT_EQ(added.updates, 3);
}

// The engine looks at components waiting for their start only when something woke; every way of
// waking one must still start it in the next frame, and a component woken by another's update
// must not wait longer.
class Waker : public Component {
 public:
  std::function<void()> onUpdate;

 protected:
  void OnUpdate() override {
    // Runs once: the callback is cleared after the call, so one assigned from inside the callback
    // would be lost too.
    if (onUpdate) onUpdate();
    onUpdate = nullptr;
  }
};

TEST_F(ObjectTest, ComponentsWaitingForTheirStartBeginTheFrameAfterTheyWake) {
  Scene& scene = EmptyScene();
  Object& root = scene.CreateObject("root");
  Object& asleep = scene.CreateObject("asleep");
  asleep.SetActive(false);
  // Three ways to be kept from starting: the object itself is inactive, its parent is inactive, or
  // the component is disabled before its first frame.
  Recorder& byActivation = asleep.AddComponent<Recorder>();
  Object& hidden = scene.CreateObject("hidden");
  hidden.SetActive(false);
  Object& hiddenChild = scene.CreateObject("hidden child", &hidden.GetTransform());
  Recorder& byParent = hiddenChild.AddComponent<Recorder>();
  Recorder& byEnable = scene.CreateObject("off").AddComponent<Recorder>();
  byEnable.SetEnabled(false);
  Waker& waker = root.AddComponent<Waker>();
  RunFrames(5);
  for (Recorder* r : {&byActivation, &byParent, &byEnable}) EXPECT_EQ(r->starts, 0);

  waker.onUpdate = [&] { asleep.SetActive(true); };
  // The first frame runs the waker, which activates the object during updates; the second starts
  // and updates it. Hence one update, not two.
  RunFrames(2);
  EXPECT_EQ(byActivation.starts, 1);
  EXPECT_EQ(byActivation.updates, 1) << "started and updated in the frame after it woke";

  // Moving the child from an inactive parent to an active one wakes it without any SetActive call.
  hiddenChild.GetTransform().SetParent(&root.GetTransform());
  RunFrames(1);
  EXPECT_EQ(byParent.starts, 1);
  EXPECT_EQ(byParent.updates, 1);

  RunFrames(3);
  byEnable.SetEnabled(true);
  RunFrames(1);
  EXPECT_EQ(byEnable.starts, 1);
  EXPECT_EQ(byEnable.updates, 1);

  // Put to sleep and woken again: no second start, updates only while awake.
  asleep.SetActive(false);
  RunFrames(2);
  asleep.SetActive(true);
  RunFrames(1);
  EXPECT_EQ(byActivation.starts, 1);
  // One update by the first check, then 1 + 3 + 1 frames awake, none in the two asleep, and one
  // after waking: 7.
  EXPECT_EQ(byActivation.updates, 7);
}

// What an OnStart makes or wakes is looked at by the next frame's starts, not taken as seen.
class Starter : public Component {
 public:
  std::function<void()> onStart;

 protected:
  void OnStart() override {
    if (onStart) onStart();
  }
};

TEST_F(ObjectTest, ComponentsMadeOrWokenByAnOnStartBeginTheNextFrame) {
  Scene& scene = EmptyScene();
  Object& asleep = scene.CreateObject("asleep");
  asleep.SetActive(false);
  Recorder& woken = asleep.AddComponent<Recorder>();
  RunFrames(2);

  Recorder* made = nullptr;
  scene.CreateObject("maker").AddComponent<Starter>().onStart = [&] {
    made = &scene.CreateObject("made").AddComponent<Recorder>();
  };
  RunFrames(2);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->starts, 1);
  EXPECT_EQ(made->updates, 1);

  scene.CreateObject("waker").AddComponent<Starter>().onStart = [&] { asleep.SetActive(true); };
  RunFrames(2);
  EXPECT_EQ(woken.starts, 1);
  EXPECT_EQ(woken.updates, 1);
}

}  // namespace

// The order in which components of any object ran a hook, by name.
std::vector<std::string>& HookLog() {
  static std::vector<std::string> log;
  return log;
}
class Logger : public Component {
 public:
  std::string label;
  explicit Logger(std::string l) : label(std::move(l)) {}

 protected:
  void OnCreate() override { HookLog().push_back("create " + label); }
  void OnEnable() override { HookLog().push_back("enable " + label); }
  void OnStart() override { HookLog().push_back("start " + label); }
  void OnUpdate() override { HookLog().push_back("update " + label); }
  void OnDestroy() override { HookLog().push_back("destroy " + label); }
};

// A root component added after its child's, so tree order and the builder's order differ.
TemplateId LoggerTemplate() {
  return Templates::Register("TestLoggers", [](Object& root) {
    Object& hand = root.GetScene().CreateObject("hand", &root.GetTransform());
    hand.AddComponent<Logger>("hand");
    root.AddComponent<Logger>("root");
  });
}

TEST_F(ObjectTest, AnAsleepCopyRunsNothingUntilWokenAndThenJoinsAsAFreshCopyWould) {
  const TemplateId id = LoggerTemplate();
  Scene& scene = EmptyScene();
  Object& parent = scene.CreateObject("parent");
  parent.GetTransform().SetPosition({5, 0, 0});

  // Fresh: built in a frame after another component was added in that frame.
  HookLog().clear();
  Object& first = scene.CreateObject("first");
  first.AddComponent<Logger>("first");
  Object& fresh = Templates::Instantiate(id, &parent.GetTransform(), {1, 2, 3});
  RunFrames(1);
  const std::vector<std::string> freshHooks = HookLog();
  first.Destroy();
  fresh.Destroy();
  RunFrames(1);

  // Asleep: built earlier; nothing runs, it is inactive and unseen by the physics and updates.
  Object& asleep = Templates::InstantiateAsleep(id, parent.GetTransform());
  HookLog().clear();
  RunFrames(3);
  EXPECT_TRUE(HookLog().empty());
  EXPECT_FALSE(asleep.ActiveInHierarchy());
  EXPECT_FALSE(Templates::Wake(parent)) << "only a copy built asleep wakes";

  // Woken in the same place of a frame, the hooks come in the same order as the fresh copy's.
  HookLog().clear();
  scene.CreateObject("first").AddComponent<Logger>("first");
  ASSERT_TRUE(Templates::Wake(asleep, {1, 2, 3}));
  RunFrames(1);
  EXPECT_EQ(HookLog(), freshHooks);
  EXPECT_TRUE(asleep.ActiveInHierarchy());
  EXPECT_NEAR(asleep.GetTransform().Position().x, 1, 1e-5);
  EXPECT_NEAR(asleep.GetTransform().LocalPosition().x, -4, 1e-5);
  EXPECT_FALSE(Templates::Wake(asleep)) << "a copy wakes once";
}

TEST_F(ObjectTest, AnAsleepCopyGoesWithItsSceneWithoutRunningAHook) {
  const TemplateId id = LoggerTemplate();
  Scene& scene = EmptyScene("Doomed");
  Object& asleep = Templates::InstantiateAsleep(id, scene);
  Ref<Object> ref(asleep);
  ASSERT_TRUE(GetEngine().IsAsleep(asleep));
  HookLog().clear();
  GetEngine().Scenes().Unload("Doomed");
  RunFrames(2);
  EXPECT_FALSE(ref);
  EXPECT_TRUE(HookLog().empty()) << "never created, so never destroyed either";
  // A part destroyed while its copy sleeps stays out of it when it wakes.
  Object& other = Templates::InstantiateAsleep(id, EmptyScene("Kept"));
  other.GetTransform().Child(0)->GetObject().Destroy();
  RunFrames(1);
  ASSERT_TRUE(Templates::Wake(other));
  RunFrames(1);
  EXPECT_EQ(HookLog(), (std::vector<std::string>{"create root", "enable root", "start root", "update root"}));
  // A new copy that lands where the old one lay is not taken for it.
  Object& fresh = Templates::Instantiate(id, EmptyScene("Next"));
  EXPECT_FALSE(GetEngine().IsAsleep(fresh));
  EXPECT_FALSE(Templates::Wake(fresh));
}
