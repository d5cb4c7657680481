// The player's head label as a player sees it during a race the bot plays: the level and a bar
// that fills toward the next level.
#include <gtest/gtest.h>

#include "autoplay/AutoPlayer.h"
#include "characters/CanvasController.h"
#include "characters/CharacterGameLogic.h"
#include "core/LevelData.h"
#include "platform/ui/Selectable.h"
#include "ui/MenuSession.h"

namespace {

// The bar is empty as a level is reached and fills by one share a dumbbell, so it is never full
// while the level stays; every change of strength (pickups, drops, knock-overs) moves it.
TEST(HeadLabelTest, TheLevelBarFillsTowardTheNextLevelAndIsNeverFullWhileTheLevelStays) {
  Testing::TempDir dir;
  Testing::MenuSession s(dir.Path());
  Autoplay::AutoPlayer bot(s.Input(), 9);
  s.Game().Engine().AddSystem(bot);
  ASSERT_TRUE(s.Game().StartRun());
  const int per = Selvarin::Game::Managers::LevelData::GetInstance()->dumbbellPerLevel;
  ASSERT_GT(per, 1);
  int checked = 0, falls = 0, lastCount = 0;
  for (int frame = 0; frame < 60 * 60; ++frame) {
    s.RunFrames(1);
    auto* game = s.Game().Game();
    if (!game || !game->RealPlayer || !game->isGameStarted) break;
    const auto& record = game->RealPlayer->CharacterInGameData();
    const auto* label = game->RealPlayer->CanvasController.Get();
    const int count = record.CollectedItemCount;
    if (count < lastCount) ++falls;
    lastCount = count;
    const int level = std::max(1, (count + per - 1) / per);
    const float share = std::max(0, count - per * (level - 1) - 1) / static_cast<float>(per);
    ASSERT_EQ(label->levelText->GetText(), std::to_string(level)) << "frame " << frame << ", " << count << " dumbbells";
    ASSERT_NEAR(label->levelSlider->Value(), share, 1e-4) << "frame " << frame << ", " << count << " dumbbells";
    ASSERT_LT(label->levelSlider->Value(), 1.0f);
    ++checked;
  }
  s.Game().Engine().RemoveSystem(bot);
  EXPECT_GT(lastCount + falls, 2 * per) << "the race went through several levels";
  EXPECT_GT(falls, 0) << "and some falls";
  EXPECT_GT(checked, 60 * 20);
}

}  // namespace
