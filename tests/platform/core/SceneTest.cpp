// Scene loading: replace, additive, background loads held back, unload, kept objects.
#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "support/TestEngine.h"

using namespace Platform;

namespace {

// Runs scene requests through the engine's SceneManager and checks what is open after the next
// frames. The fixture registers one builder per scene name, and each builder creates an object
// called the name plus " root", which shows that the scene was built. Tests hold a Ref to an
// object whose end they want to see, since a Ref turns false once its object is gone. The last
// test uses empty scenes and compares revision numbers instead.
class SceneTest : public Testing::EngineTest {
 protected:
  SceneTest() {
    // The builder copies the pointer, not the text; that holds because the names are string
    // literals, which outlive the constructor.
    for (const char* name : {"Menu", "Level 1", "Overlay"})
      SceneManager::Register(name, [name](Scene& s) { s.CreateObject(std::string(name) + " root"); });
  }
  SceneManager& Scenes() { return GetEngine().Scenes(); }
};

TEST_F(SceneTest, ReplaceClosesEveryOtherSceneButKeepsPersistentObjects) {
  Scenes().Load("Menu");
  RunFrames(1);
  ASSERT_NE(Scenes().Find("Menu"), nullptr);
  Object& keeper = Scenes().Active().CreateObject("AnalyticsUtils");
  Scenes().KeepAcrossScenes(keeper);
  Ref<Object> keeperRef(keeper);
  Scenes().Load("Overlay", LoadMode::Additive);
  RunFrames(1);
  EXPECT_NE(Scenes().Find("Overlay"), nullptr);
  EXPECT_EQ(&Scenes().Active(), Scenes().Find("Menu")) << "additive scenes do not become active";

  // Load without a mode replaces: both the active scene and the additive one must go, while the
  // object moved out of Menu stays.
  Scenes().Load("Level 1");
  RunFrames(1);
  EXPECT_EQ(Scenes().Find("Menu"), nullptr);
  EXPECT_EQ(Scenes().Find("Overlay"), nullptr);
  EXPECT_EQ(Scenes().Active().Name(), "Level 1");
  EXPECT_TRUE(keeperRef);
  // An unregistered name throws from the Load call itself, not from a later frame.
  EXPECT_THROW(Scenes().Load("Nope"), std::invalid_argument);
}

TEST_F(SceneTest, BackgroundLoadWithActivationHeldBackWaitsForRelease) {
  Scenes().Load("Menu");
  RunFrames(1);
  auto load = Scenes().LoadAsync("Level 1");
  // Set before any frame runs, so the load cannot activate first.
  load->allowActivation = false;
  RunFrames(30);
  // Progress stops at 0.9 while activation is held back, and the old scene stays open meanwhile.
  EXPECT_NEAR(load->Progress(), 0.9f, 1e-6);
  EXPECT_FALSE(load->IsDone());
  EXPECT_NE(Scenes().Find("Menu"), nullptr);
  EXPECT_EQ(Scenes().Find("Level 1"), nullptr);

  bool completed = false;
  load->onCompleted = [&] { completed = true; };
  load->allowActivation = true;
  RunFrames(1);
  EXPECT_TRUE(load->IsDone());
  EXPECT_TRUE(completed);
  EXPECT_EQ(Scenes().Find("Menu"), nullptr);
  EXPECT_NE(Scenes().Active().FindByName("Level 1 root"), nullptr);
}

TEST_F(SceneTest, UnloadClosesOneSceneAtTheEndOfTheFrame) {
  Scenes().Load("Menu");
  Scenes().Load("Overlay", LoadMode::Additive);
  RunFrames(1);
  Ref<Object> overlayRoot(Scenes().Find("Overlay")->FindByName("Overlay root"));
  auto unload = Scenes().Unload("Overlay");
  EXPECT_TRUE(overlayRoot);
  RunFrames(1);
  EXPECT_TRUE(unload->IsDone());
  EXPECT_FALSE(overlayRoot);
  EXPECT_NE(Scenes().Find("Menu"), nullptr);
}

}  // namespace

namespace {
class Mark : public Component {};
}  // namespace

// A list picked from a scene by names, tags or components holds while the revision does.
TEST_F(SceneTest, TheRevisionMovesWithTheObjectsTheirNamesTagsAndComponentsAndNeverRepeats) {
  Scene& a = Scenes().CreateEmpty("A");
  Scene& b = Scenes().CreateEmpty("B");
  EXPECT_NE(a.Revision(), b.Revision());
  uint64_t seen = a.Revision();
  // Each call compares with the revision seen at the last call and then takes the new one as its
  // base, so a check covers only the steps since the check before it.
  auto moved = [&] {
    const bool m = a.Revision() != seen;
    seen = a.Revision();
    return m;
  };
  Object& o = a.CreateObject("o");
  EXPECT_TRUE(moved()) << "an object joined";
  o.AddComponent<Mark>();
  EXPECT_TRUE(moved()) << "a component joined";
  o.SetName("p");
  EXPECT_TRUE(moved()) << "renamed";
  o.SetName("p");
  o.SetTag("Untagged");
  EXPECT_FALSE(moved()) << "the same name and tag again change nothing";
  o.SetTag("Gate");
  EXPECT_TRUE(moved()) << "tagged";
  o.SetActive(false);
  EXPECT_FALSE(moved()) << "what is shown is read live, not picked";
  Object& kept = a.CreateObject("kept");
  // Called for its side effect: it absorbs the change made by creating the object, so the next
  // check sees only the move.
  moved();
  const uint64_t persistentBefore = Scenes().Persistent().Revision();
  Scenes().KeepAcrossScenes(kept);
  EXPECT_TRUE(moved()) << "an object left for the persistent scene";
  EXPECT_NE(Scenes().Persistent().Revision(), persistentBefore);
  o.Destroy();
  RunFrames(1);
  EXPECT_TRUE(moved()) << "an object left";
}
