// Scene loading: replace, additive, background loads held back, unload, kept objects.
#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "support/TestEngine.h"

using namespace Platform;

namespace {

class SceneTest : public Testing::EngineTest {
 protected:
  SceneTest() {
    // Each builder makes one object named after its scene, which lets tests recognise what was
    // built. The captured pointer stays valid because it points to a string literal.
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
  // The object was created in Menu and would close with it when Level 1 replaces it.
  Scenes().KeepAcrossScenes(keeper);
  Ref<Object> keeperRef(keeper);
  Scenes().Load("Overlay", LoadMode::Additive);
  RunFrames(1);
  EXPECT_NE(Scenes().Find("Overlay"), nullptr);
  EXPECT_EQ(&Scenes().Active(), Scenes().Find("Menu")) << "additive scenes do not become active";

  Scenes().Load("Level 1");
  RunFrames(1);
  EXPECT_EQ(Scenes().Find("Menu"), nullptr);
  EXPECT_EQ(Scenes().Find("Overlay"), nullptr);
  EXPECT_EQ(Scenes().Active().Name(), "Level 1");
  EXPECT_TRUE(keeperRef);
  // An unknown name is refused by the call itself, not in a later frame.
  EXPECT_THROW(Scenes().Load("Nope"), std::invalid_argument);
}

TEST_F(SceneTest, BackgroundLoadWithActivationHeldBackWaitsForRelease) {
  Scenes().Load("Menu");
  RunFrames(1);
  auto load = Scenes().LoadAsync("Level 1");
  load->allowActivation = false;
  RunFrames(30);
  // Progress stands at 0.9 while activation is held back, and the old scene stays open however
  // many frames pass.
  EXPECT_NEAR(load->Progress(), 0.9f, 1e-6);
  EXPECT_FALSE(load->IsDone());
  EXPECT_NE(Scenes().Find("Menu"), nullptr);
  EXPECT_EQ(Scenes().Find("Level 1"), nullptr);

  bool completed = false;
  load->onCompleted = [&] { completed = true; };
  // Once released, a single frame swaps the scenes, marks the load done and runs the callback.
  load->allowActivation = true;
  RunFrames(1);
  EXPECT_TRUE(load->IsDone());
  EXPECT_TRUE(completed);
  EXPECT_EQ(Scenes().Find("Menu"), nullptr);
  EXPECT_NE(Scenes().Active().FindByName("Level 1 root"), nullptr);
}

TEST_F(SceneTest, UnloadClosesOneSceneAtTheEndOfTheFrame) {
  Scenes().Load("Menu");
  // Requested before the first load has had a frame to run; both scenes must still be open after
  // it.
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
