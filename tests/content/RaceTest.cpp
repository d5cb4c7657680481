// The race on the floors, headless through the real level scene: stacks in the racers' colours,
// collecting, growing, punching and dropping.
#include <set>

#include "characters/CharacterGameLogic.h"
#include "content/GameSession.h"
#include "core/LevelData.h"
#include "core/SelvarinGameManager.h"
#include "platform/core/Object.h"
#include "world/CollectibleItemController.h"

namespace {

using Platform::PointerAction;
using Selvarin::Game::Character::CharacterGameLogic;
using Selvarin::Game::Managers::LevelData;
using Selvarin::Game::World::CollectibleItemController;

// The run started by a tap in the menu; the floors are built and floor 0 is filled.
void StartRun(Testing::GameSession& game) {
  ASSERT_TRUE(game.WaitForMenu());
  game.Touch(PointerAction::Down, {0.5f, 0.6f});
  game.RunFrames(2);
  game.Touch(PointerAction::Up, {0.5f, 0.6f});
  game.RunFrames(1);
  ASSERT_TRUE(game.Game()->isGameStarted);
}

std::vector<CollectibleItemController*> Dumbbells(int floor) {
  std::vector<CollectibleItemController*> out;
  for (auto& record : LevelData::GetInstance()->platformDetails[static_cast<size_t>(floor)].collectibleItemsData)
    if (auto* item = record.collectibleItem.Get()) out.push_back(item);
  return out;
}

bool StackShown(const CollectibleItemController& item) {
  return item.GetTransform().Parent()->Parent()->GetObject().ActiveSelf();
}

std::set<int> ShownColors(int floor) {
  std::set<int> colors;
  for (auto* item : Dumbbells(floor))
    if (StackShown(*item)) colors.insert(item->DumbbellColor.ColorId);
  return colors;
}

// A racer steps onto a floor the way the bridge mover lands it there.
void Arrive(CharacterGameLogic& racer, int floor) {
  racer.CharacterInGameData().FloorNumber = floor;
  racer.NewFloorReachedCallback(floor);
}

TEST(RaceTest, FloorsFillWithStacksInTheColoursOfTheRacersStandingOnThem) {
  Testing::TempDir dir;
  Testing::GameSession game(dir.Path());
  StartRun(game);
  auto* manager = game.Game();
  const auto& racers = manager->AiGameLogics();
  ASSERT_GE(racers.size(), 3u);
  std::set<int> all;
  for (auto& [id, racer] : racers) all.insert(racer->CharacterInGameData().DumbbellColor.ColorId);

  // Floor 0 holds everyone: every stack shows, in the racers' colours, the player's on layer 9.
  auto floor0 = Dumbbells(0);
  ASSERT_GE(floor0.size(), 4u);
  const int playerColor = manager->RealPlayer->CharacterInGameData().DumbbellColor.ColorId;
  for (auto* item : floor0) {
    EXPECT_TRUE(StackShown(*item));
    EXPECT_TRUE(all.contains(item->DumbbellColor.ColorId)) << item->DumbbellColor.ColorId;
    EXPECT_EQ(item->GetObject().Layer(), item->DumbbellColor.ColorId == playerColor ? 9 : 7);
  }
  EXPECT_EQ(ShownColors(0), all) << "with " << floor0.size() << " stacks every colour shows";
  EXPECT_TRUE(Dumbbells(1).empty()) << "floor 1 fills on its first arrival";

  // One opponent crosses to floor 1: floor 1 fills in its colour alone, with the long respawn
  // wait; floor 0 shows only the colours still standing there.
  auto& runner = *racers.rbegin()->second;
  const int runnerColor = runner.CharacterInGameData().DumbbellColor.ColorId;
  Arrive(runner, 1);
  game.RunFrames(1);
  auto floor1 = Dumbbells(1);
  ASSERT_FALSE(floor1.empty());
  size_t shown1 = 0;
  for (auto* item : floor1)
    if (StackShown(*item)) {
      ++shown1;
      EXPECT_EQ(item->DumbbellColor.ColorId, runnerColor);
      EXPECT_FLOAT_EQ(item->waitBeforeRespawn, 11);
    }
  EXPECT_GT(shown1, 0u);
  EXPECT_LT(shown1, floor1.size()) << "about one stack in " << racers.size() << " shows";
  std::set<int> left = all;
  if (std::count_if(racers.begin(), racers.end(), [&](auto& r) {
        return r.second->CharacterInGameData().DumbbellColor.ColorId == runnerColor;
      }) == 1)
    left.erase(runnerColor);
  EXPECT_EQ(ShownColors(0), left);
  for (auto* item : floor0)
    if (StackShown(*item)) EXPECT_FLOAT_EQ(item->waitBeforeRespawn, left.size() == 1 ? 11 : 2);
}

}  // namespace
