// What one long session of play must not pile up: every race reloads the level scene, so
// anything kept across scenes has to come back to where it was after a reload.
#include "content/GameSession.h"
#include "core/SceneLoader.h"
#include "world/CollectibleItemController.h"

namespace {

using Selvarin::Game::World::CollectibleItemController;

TEST(LongSessionTest, ReloadingTheLevelKeepsNoBurstsOfTheLevelBefore) {
  Testing::TempDir dir;
  Testing::GameSession game(dir.Path());
  ASSERT_TRUE(game.StartRun());
  const size_t ready = CollectibleItemController::ReadyBurstCount();
  ASSERT_GT(ready, 0u) << "the floor made its bursts ahead";
  for (int race = 2; race <= 4; ++race) {
    Selvarin::Game::Managers::SceneLoader::LoadMenu();
    ASSERT_TRUE(game.StartRun()) << "race " << race;
    EXPECT_EQ(CollectibleItemController::ReadyBurstCount(), ready) << "race " << race;
  }
}

}  // namespace
