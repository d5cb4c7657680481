// Replays in one process: a seed and a script always end in the same state hash, a different
// seed or one changed touch end elsewhere; and the level preview opens the level and stage it
// was asked for, in menu mode, on its scratch copy of the save.
#include <sstream>

#include "app/LevelPreview.h"
#include "content/GameSession.h"
#include "content/race/StateHash.h"
#include "core/GameState.h"
#include "managers/SelvarinGameManager.h"
#include "persistence/PlayerDataService.h"
#include "platform/input/InputScript.h"
#include "util/GameUtility.h"

namespace {

using Selvarin::Game::Managers::GameState;
using Selvarin::Game::Managers::GameStateType;

// A tap that starts the run once the menu is up, then a drag that steers up and across.
constexpr const char* kSteer =
    "2.5 down 0.5 0.6\n2.55 up 0.5 0.6\n3 down 0.5 0.7\n3.2 move 0.55 0.65\n4 move 0.62 0.58\n"
    "5.5 move 0.4 0.5\n7 move 0.5 0.42\n9 up 0.5 0.42\n";

uint64_t PlayScript(uint64_t seed, const std::string& script) {
  Testing::TempDir dir;
  Testing::GameSession game(dir.Path(), seed);
  std::istringstream text(script);
  game.Input().PlayScript(Platform::ParseInputScript(text, "steer"));
  game.RunFrames(60 * 10);
  EXPECT_TRUE(game.Game() && game.Game()->isGameStarted) << "the script's tap started no run";
  return Content::ComputeStateHash();
}

TEST(ReplayTest, TheSameSeedAndTouchesEndInTheSameHashAndAnyChangeShows) {
  const uint64_t first = PlayScript(7, kSteer);
  EXPECT_EQ(PlayScript(7, kSteer), first);
  EXPECT_NE(PlayScript(8, kSteer), first) << "another seed";
  std::string moved = kSteer;
  moved.replace(moved.find("0.62 0.58"), 9, "0.63 0.58");
  EXPECT_NE(PlayScript(7, moved), first) << "one touch moved by a hundredth of the width";
}

struct Shown {
  int level, stage, levelNumber;
  bool inMenu;
};

Shown Preview(const std::filesystem::path& dataDir, int level, int stage) {
  App::LevelPreview preview(dataDir);
  EXPECT_EQ(preview.MovePlayer(level, stage, DD_PACKAGED_DIR, 1), std::nullopt);
  Testing::GameSession game(preview.Folder());
  EXPECT_TRUE(game.WaitForMenu());
  game.RunFrames(30);  // a skipped stage would have reloaded the level by now
  const auto& player = Selvarin::Database::PlayerDataService::GetInstance(0).GetPlayer();
  const auto& shown = game.Game()->CurrentStage();
  EXPECT_EQ(shown.levelId, player.level);
  EXPECT_EQ(shown.stageNumber, player.stage);
  return {player.level, player.stage, SelvarinKit::Utility::GameUtility::GetLevelNumber(),
          GameState::GetCurrentState() == GameStateType::InMenu};
}

TEST(ReplayTest, ThePreviewOpensTheLevelAndStageAskedForInMenuMode) {
  Testing::TempDir dir;
  const struct {
    int level, stage;
  } cases[] = {{1, 2}, {6, 1} /* a bonus stage, which a launch would skip */, {40, 1} /* generated */};
  for (const auto& c : cases) {
    const Shown shown = Preview(dir.Path(), c.level, c.stage);
    EXPECT_EQ(shown.level, c.level);
    EXPECT_EQ(shown.stage, c.stage) << "level " << c.level;
    EXPECT_EQ(shown.levelNumber, c.level) << "the menu's level number";
    EXPECT_TRUE(shown.inMenu) << "level " << c.level;
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path())) << "the previews wrote into the data folder";
}

TEST(ReplayTest, AStageTheLevelDoesNotHaveIsRefusedWithItsRange) {
  Testing::TempDir dir;
  App::LevelPreview preview(dir.Path());
  EXPECT_EQ(preview.MovePlayer(1, 3, DD_PACKAGED_DIR, 1), "--stage 3: level 1 has stages 1 to 2");
  EXPECT_EQ(preview.MovePlayer(6, 2, DD_PACKAGED_DIR, 1), "--stage 2: level 6 has only stage 1");
}

}  // namespace
