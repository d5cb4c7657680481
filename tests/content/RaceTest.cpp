// The race on the floors, headless through the real level scene: stacks in the racers' colours,
// collecting, growing, punching and dropping.
#include <set>

#include "analytics/AnalyticsData.h"
#include "characters/ActionController.h"
#include "characters/AiController.h"
#include "characters/InputController.h"
#include "characters/CanvasController.h"
#include "characters/CharacterGameLogic.h"
#include "characters/CharacterParts.h"
#include "characters/EffectsController.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/ui/Text.h"
#include "content/GameSession.h"
#include "core/LevelData.h"
#include "managers/SelvarinGameManager.h"
#include "platform/core/Object.h"
#include "world/CollectibleItemController.h"
#include "world/DroppedDumbbellPool.h"
#include "persistence/Sqlite.h"

namespace {

using Selvarin::Game::Character::CharacterGameLogic;
using Selvarin::Game::Managers::LevelData;
using Selvarin::Game::World::CollectibleItemController;

// The shipped database as the player's save with seven dumbbells per level: the counts below
// are written in sevens, whatever the shipped content uses.
void SevenPerLevel(const std::filesystem::path& dir) {
  const std::filesystem::path file = dir / "database.db";
  std::filesystem::copy_file(std::filesystem::path(DD_PACKAGED_DIR) / "database_release.db", file);
  Selvarin::Database::Sqlite::Database(file).Exec("UPDATE GameData SET DumbbellPerLevel = 7");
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
  ASSERT_TRUE(game.StartRun());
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
    if (StackShown(*item)) {
      EXPECT_FLOAT_EQ(item->waitBeforeRespawn, left.size() == 1 ? 11 : 2);
    }

  // A second racer on floor 1 does not lay it out again; it recolours it for both.
  auto& second = *racers.begin()->second;  // the player
  const size_t laid = Dumbbells(1).size();
  Arrive(second, 1);
  game.RunFrames(1);
  EXPECT_EQ(Dumbbells(1).size(), laid);
  const std::set<int> both = {runnerColor, second.CharacterInGameData().DumbbellColor.ColorId};
  EXPECT_EQ(ShownColors(1), both);
  for (auto* item : Dumbbells(1))
    if (StackShown(*item)) {
      EXPECT_FLOAT_EQ(item->waitBeforeRespawn, 2);
    }
}

Platform::Vec3 Ground(const Platform::Vec3& p) { return {p.x, 0.05f, p.z}; }

// Puts a racer's body at a place of the floor, standing, facing `heading`.
void Place(CharacterGameLogic& racer, Platform::Vec3 at, float heading = 180) {
  Platform::Transform& t = racer.Character->GetTransform();
  t.SetPositionAndRotation(Ground(at), Platform::HeadingRotation(heading));
  if (auto* body = racer.Character->GetComponent<Platform::RigidBody>()) body->SetVelocity(Platform::Vec3(0));
}

int Count(CharacterGameLogic& racer) { return racer.CharacterInGameData().CollectedItemCount; }

// A shown, collectable dumbbell of floor 0 in (or not in) the colour given.
CollectibleItemController* DumbbellOfColor(int color, bool same) {
  for (auto* item : Dumbbells(0))
    if (StackShown(*item) && item->IsActivated() && (item->DumbbellColor.ColorId == color) == same) return item;
  return nullptr;
}

CharacterGameLogic& Opponent(Testing::GameSession& game, int index = 1) {
  return *game.Game()->AiGameLogics().at(index);
}

TEST(RaceTest, ARacerCollectsItsOwnColourAndGrowsAtTheLevelCounts) {
  Testing::TempDir dir;
  SevenPerLevel(dir.Path());
  Testing::GameSession game(dir.Path());
  ASSERT_TRUE(game.StartRun());
  auto& player = *game.Game()->RealPlayer;
  const int mine = player.CharacterInGameData().DumbbellColor.ColorId;

  // Standing on another racer's colour collects nothing.
  auto* other = DumbbellOfColor(mine, false);
  ASSERT_NE(other, nullptr);
  Place(player, other->GetTransform().Position());
  game.RunFrames(2);
  const int before = Count(player);  // the start line may have had a dumbbell of its own
  game.RunFrames(30);
  EXPECT_EQ(Count(player), before);
  EXPECT_TRUE(other->IsActivated());

  // On its own colour: one unit, the dumbbell gone for now, the counter of the run up by one.
  auto* own = DumbbellOfColor(mine, true);
  ASSERT_NE(own, nullptr);
  Place(player, own->GetTransform().Position());
  ASSERT_TRUE(game.RunUntil([&] { return Count(player) > before; }, 30));
  EXPECT_EQ(Count(player), before + 1);
  EXPECT_FALSE(own->IsActivated());
  game.RunFrames(30);  // still standing on it: it is gone, nothing more to collect
  EXPECT_EQ(Count(player), before + 1);
  EXPECT_EQ(Selvarin::Analytics::AnalyticsData::EatCount, Count(player));

  // Levels at 7 dumbbells each: 7 is still level 1, the 8th makes level 2 and the body grows.
  auto* actions = player.ActionController.Get();
  actions->ChangeCharacterMuscle(7 - Count(player));
  EXPECT_EQ(player.CharacterInGameData().Level, 1);
  actions->ChangeCharacterMuscle(1);
  EXPECT_EQ(player.CharacterInGameData().Level, 2);
  EXPECT_EQ(player.CanvasController->levelText->GetText(), "2");
  game.RunFrames(40);
  // The body: its initial scale plus 0.15 per level once the level-up bounce is over.
  EXPECT_NEAR(player.Character->GetTransform().LocalScale().x, 1 + 2 * 0.15f, 1e-4);
  EXPECT_GT(player.GetFattiness(), 0);
  actions->ChangeCharacterMuscle(-100);
  EXPECT_EQ(Count(player), 0) << "never below zero";
  EXPECT_EQ(player.CharacterInGameData().Level, 1);
}

// A racer's look is a matter of its level alone: a level-1 racer fresh from the start and one
// that has fallen back to level 1 are the same size and shape.
TEST(RaceTest, AFreshLevelOneRacerLooksLikeOneThatFellBackToLevelOne) {
  Testing::TempDir dir;
  SevenPerLevel(dir.Path());
  Testing::GameSession game(dir.Path());
  ASSERT_TRUE(game.StartRun());
  auto& player = *game.Game()->RealPlayer;
  ASSERT_EQ(player.CharacterInGameData().Level, 1);
  const float freshScale = player.Character->GetTransform().LocalScale().x;
  const float freshFattiness = player.GetFattiness();
  EXPECT_NEAR(freshScale, 1 + 0.15f, 1e-4) << "one level's growth";
  player.ActionController->ChangeCharacterMuscle(20);
  game.RunFrames(40);
  ASSERT_EQ(player.CharacterInGameData().Level, 3);
  player.ActionController->ChangeCharacterMuscle(-100);
  game.RunFrames(40);
  ASSERT_EQ(player.CharacterInGameData().Level, 1);
  EXPECT_NEAR(player.Character->GetTransform().LocalScale().x, freshScale, 1e-4);
  EXPECT_NEAR(player.GetFattiness(), freshFattiness, 1e-4);
}

// The player (strength 20) and the first opponent (strength 6) face each other on floor 0.
struct Fight {
  explicit Fight(Testing::GameSession& game) : player(*game.Game()->RealPlayer), victim(Opponent(game)) {
    const Platform::Vec3 at(0, 0, -5);
    Place(player, at, 0);
    Place(victim, at + Platform::Vec3(0, 0, 1.0f), 180);
    player.ActionController->ChangeCharacterMuscle(20 - Count(player));
    victim.ActionController->ChangeCharacterMuscle(6 - Count(victim));
    // The opponent's brain holds still for the staged meeting, as a freeze holds it.
    victim.AiController->Deactivate();
    victim.InputController->StopTheMovement();
  }
  CharacterGameLogic& player;
  CharacterGameLogic& victim;
};

TEST(RaceTest, TheStrongerRacerKnocksTheWeakerOverAndAnyoneCollectsWhatItDrops) {
  Testing::TempDir dir;
  Testing::GameSession game(dir.Path());
  ASSERT_TRUE(game.StartRun());
  Fight fight(game);
  auto& victim = fight.victim;
  ASSERT_TRUE(game.RunUntil([&] { return victim.ActionController->CurrentState() == "Hit"; }, 120));
  EXPECT_EQ(fight.player.ActionController->CurrentState(), "Punch");
  EXPECT_EQ(Count(victim), 0);
  EXPECT_EQ(victim.CharacterInGameData().Level, 1);
  EXPECT_EQ(Selvarin::Analytics::AnalyticsData::HitOtherCount, 1);
  EXPECT_EQ(Selvarin::Analytics::AnalyticsData::HitByOtherCount, 0);
  EXPECT_GT(Count(fight.player), 0) << "the weaker one's punch did nothing";

  // Strength 6 drops five dumbbells of two units, in the victim's colour until they turn neutral.
  auto& dropped = LevelData::GetInstance()->platformDetails[0].droppedItems;
  ASSERT_EQ(dropped.size(), 5u);
  for (auto& d : dropped) {
    EXPECT_EQ(d.collectibleItem->muscleCount, 2);
    EXPECT_EQ(d.collectibleItem->GetObject().Layer(), 8);
  }
  game.RunFrames(35);
  std::vector<CollectibleItemController*> items;
  for (auto& d : dropped) {
    ASSERT_TRUE(d.collectibleItem);
    EXPECT_EQ(d.collectibleItem->DumbbellColor.ColorId, -1);
    EXPECT_EQ(d.collectibleItem->GetObject().Layer(), 10);
    items.push_back(d.collectibleItem.Get());
  }

  // Another opponent, in its own colour, picks one up: neutral dumbbells are anyone's.
  auto& third = Opponent(game, 2);
  const int thirdBefore = Count(third);
  game.RunFrames(60);  // the dumbbells have landed
  CollectibleItemController* target = nullptr;
  for (auto* item : items)
    if (item->IsActivated()) target = item;
  ASSERT_NE(target, nullptr);
  Place(third, target->GetTransform().Position() + Platform::Vec3(0, 0, 0.3f));
  ASSERT_TRUE(game.RunUntil([&] { return Count(third) > thirdBefore; }, 60));
  EXPECT_EQ((Count(third) - thirdBefore) % 2, 0);
  EXPECT_FALSE(target->IsActivated());

  // Up again after 3 s, standing on its floor, and able to collect.
  ASSERT_TRUE(game.RunUntil([&] { return victim.ActionController->CurrentState() == "Idle"; }, 60 * 4));
  EXPECT_FALSE(victim.ActionController->IsRagdoll());
  const auto p = victim.Character->GetTransform().Position();
  EXPECT_TRUE(LevelData::GetInstance()->platformDetails[0].floor->Bounds().Contains({p.x, -0.5f, p.z}));
}

// What a knocked-over racer throws out: at most five dumbbells of a fifth of its count each
// (rounded up), in rows of three across, bigger and wider apart the more each one holds.
TEST(RaceTest, AKnockedOverRacerDropsItsCountInRowsOfUpToThreeDumbbells) {
  struct Case {
    int count, items, units;
  };
  for (const Case c : {Case{23, 5, 5}, Case{3, 3, 1}}) {
    SCOPED_TRACE(c.count);
    Testing::TempDir dir;
    Testing::GameSession game(dir.Path());
    ASSERT_TRUE(game.StartRun());
    Fight fight(game);
    fight.player.ActionController->ChangeCharacterMuscle(40 - Count(fight.player));
    fight.victim.ActionController->ChangeCharacterMuscle(c.count - Count(fight.victim));
    const auto& dropped = LevelData::GetInstance()->platformDetails[0].droppedItems;
    ASSERT_TRUE(game.RunUntil([&] { return !dropped.empty(); }, 120));
    ASSERT_EQ(dropped.size(), static_cast<size_t>(c.items));
    EXPECT_EQ(Count(fight.victim), 0);
    const float size = static_cast<float>(c.units) / 12 + 1, across = static_cast<float>(c.units) / 12 + 0.75f;
    const Platform::Vec3 first = dropped[0].placement->GetTransform().Position();
    for (size_t i = 0; i < dropped.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(dropped[i].collectibleItem->muscleCount, c.units);
      EXPECT_NEAR(dropped[i].placement->GetTransform().LocalScale().x, size, 1e-4);
      const Platform::Vec3 offset = dropped[i].placement->GetTransform().Position() - first;
      EXPECT_NEAR(offset.x, size * static_cast<float>(i / 3), 0.05) << "row";
      EXPECT_NEAR(offset.z, across * static_cast<float>(i % 3), 0.05) << "place in its row";
    }
  }
}

// A neutral dumbbell that two racers reach in the same moment, and stand on for a while, pays
// its units once, to one of them.
TEST(RaceTest, ADumbbellReachedByTwoRacersAtOnceIsCollectedOnce) {
  Testing::TempDir dir;
  Testing::GameSession game(dir.Path());
  ASSERT_TRUE(game.StartRun());
  Fight fight(game);
  fight.victim.ActionController->ChangeCharacterMuscle(3 - Count(fight.victim));
  const auto& dropped = LevelData::GetInstance()->platformDetails[0].droppedItems;
  ASSERT_TRUE(game.RunUntil([&] { return dropped.size() == 3; }, 120));
  std::vector<Platform::Ref<CollectibleItemController>> items;
  for (const auto& d : dropped) items.emplace_back(d.collectibleItem);
  Place(fight.player, Platform::Vec3(12, 0, 8));  // out of the way while they land and turn grey
  game.RunFrames(90);
  CollectibleItemController* target = items[0].Get();
  ASSERT_NE(target, nullptr);
  ASSERT_EQ(target->DumbbellColor.ColorId, -1);
  const Platform::Vec3 at = target->GetTransform().Position();
  // Nothing else either of them could pick up there.
  for (auto* item : Dumbbells(0)) {
    if (item->IsActivated() && StackShown(*item)) {
      ASSERT_GT(glm::distance(Ground(item->GetTransform().Position()), Ground(at)), 2.5f);
    }
  }
  for (const auto& other : items)
    if (other.Get() != target) other->GetObject().SetActive(false);
  auto& other = Opponent(game, 2);
  other.AiController->Deactivate();
  const int before = Count(fight.player) + Count(other);
  Place(fight.player, at);
  Place(other, at);
  game.RunFrames(60);
  EXPECT_EQ(Count(fight.player) + Count(other), before + 1);
  EXPECT_FALSE(target->IsActivated());
}

// A second knock-over takes the dumbbells the first one threw out once they have lain their
// time: the same objects, and a player could not tell them from new ones.
TEST(RaceTest, DumbbellsDroppedAgainAreTheFirstOnesLookingAndBehavingAsNew) {
  Testing::TempDir dir;
  SevenPerLevel(dir.Path());  // the picker stays at level 1 and small
  Testing::GameSession game(dir.Path());
  ASSERT_TRUE(game.StartRun());
  auto& dropped = LevelData::GetInstance()->platformDetails[0].droppedItems;
  std::set<const Platform::Object*> first;
  std::vector<Platform::Vec3> firstScales;
  const Platform::Object* collectedBefore = nullptr;
  auto& third = Opponent(game, 2);
  for (int knock = 1; knock <= 2; ++knock) {
    SCOPED_TRACE(knock);
    Fight fight(game);
    auto& victim = fight.victim;
    ASSERT_TRUE(game.RunUntil([&] { return victim.ActionController->CurrentState() == "Hit"; }, 120));
    ASSERT_EQ(dropped.size(), 5u);
    std::vector<CollectibleItemController*> items;
    for (auto& d : dropped) {
      CollectibleItemController& item = *d.collectibleItem;
      items.push_back(&item);
      EXPECT_TRUE(item.IsActivated());
      EXPECT_TRUE(item.GetObject().ActiveInHierarchy());
      EXPECT_EQ(item.muscleCount, 2);
      EXPECT_EQ(item.GetObject().Layer(), 8);
      EXPECT_EQ(item.DumbbellColor.ColorId, victim.CharacterInGameData().DumbbellColor.ColorId);
      EXPECT_LT(glm::distance(d.placement->GetTransform().Position(), victim.Character->GetTransform().Position()), 4);
      if (knock == 1) {
        first.insert(d.placement.Get());
        firstScales.push_back(d.placement->GetTransform().LocalScale());
      } else {
        EXPECT_TRUE(first.count(d.placement.Get())) << "a dumbbell of the first knock-over";
        EXPECT_EQ(d.placement->GetTransform().LocalScale(), firstScales.front());
      }
    }
    game.RunFrames(35);
    for (auto* item : items) EXPECT_EQ(item->GetObject().Layer(), 10) << "neutral after half a second";
    // Anyone picks a neutral one up, the one collected the time before too.
    game.RunFrames(60);
    CollectibleItemController* target = nullptr;
    for (auto* item : items)
      if (collectedBefore ? item->GetTransform().Parent()->Parent() == &collectedBefore->GetTransform() : item->IsActivated())
        target = item;
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(target->IsActivated());
    collectedBefore = &target->GetTransform().Parent()->Parent()->GetObject();
    const int before = Count(third);
    Place(third, target->GetTransform().Position() + Platform::Vec3(0, 0, 0.3f));
    ASSERT_TRUE(game.RunUntil([&] { return Count(third) > before; }, 60));
    EXPECT_EQ((Count(third) - before) % 2, 0) << "two units a dumbbell, as new ones give";
    EXPECT_FALSE(target->IsActivated());
    Place(third, Platform::Vec3(12, 0, 8));
    // They lie their time, then are put away for the next knock-over (with any that other
    // knock-overs meanwhile threw out).
    ASSERT_TRUE(game.RunUntil([&] { return Selvarin::Game::World::DroppedDumbbellPool::ReadyCount() >= 5 && dropped.empty(); }, 60 * 20))
        << Selvarin::Game::World::DroppedDumbbellPool::ReadyCount() << " put away, " << dropped.size() << " still lying";
    for (const auto* o : first) EXPECT_FALSE(o->ActiveSelf());
  }
}

TEST(RaceTest, AStrongerOpponentKnocksThePlayerOverAndTheCameraFollowsTheFall) {
  Testing::TempDir dir;
  Testing::GameSession game(dir.Path());
  ASSERT_TRUE(game.StartRun());
  Fight fight(game);
  fight.player.ActionController->ChangeCharacterMuscle(3 - Count(fight.player));
  fight.victim.ActionController->ChangeCharacterMuscle(30 - Count(fight.victim));
  auto& player = fight.player;
  ASSERT_TRUE(game.RunUntil([&] { return player.ActionController->CurrentState() == "Hit"; }, 120));
  EXPECT_EQ(Selvarin::Analytics::AnalyticsData::HitByOtherCount, 1);
  EXPECT_EQ(Selvarin::Analytics::AnalyticsData::HitOtherCount, 0);
  EXPECT_EQ(Count(player), 0);
  auto* camera = game.Game()->gameCamera.Get();
  EXPECT_EQ(camera->follow.Get(), player.CharacterParts->hips.Get()) << "the camera watches the fall";
  ASSERT_TRUE(game.RunUntil([&] { return player.ActionController->CurrentState() == "Idle"; }, 60 * 4));
  EXPECT_EQ(camera->follow.Get(), player.Character.Get());
  EXPECT_EQ(camera->lookAt.Get(), player.Character.Get());
}

TEST(RaceTest, RacersOfEqualStrengthDoNotFight) {
  Testing::TempDir dir;
  Testing::GameSession game(dir.Path());
  ASSERT_TRUE(game.StartRun());
  Fight fight(game);
  fight.player.ActionController->ChangeCharacterMuscle(6 - Count(fight.player));
  bool swung = false;
  for (int i = 0; i < 90; ++i) {
    game.RunFrames(1);
    swung = swung || fight.player.ActionController->CurrentState() != "Idle" ||
            fight.victim.ActionController->CurrentState() != "Idle";
  }
  EXPECT_FALSE(swung) << "not even a punch in vain";
  EXPECT_EQ(Count(fight.victim), 6);
  EXPECT_EQ(Selvarin::Analytics::AnalyticsData::HitOtherCount, 0);
}

// A swing that began against a weaker racer lands after that racer has caught up: a blow
// knocks over only someone strictly weaker at the moment it lands.
TEST(RaceTest, ABlowLandingOnARacerJustAsStrongKnocksNobodyOver) {
  for (const int weaker : {0, 1}) {
    SCOPED_TRACE(weaker);
    Testing::TempDir dir;
    Testing::GameSession game(dir.Path());
    ASSERT_TRUE(game.StartRun());
    Fight fight(game);
    ASSERT_TRUE(game.RunUntil([&] { return fight.player.ActionController->CurrentState() == "Punch"; }, 120));
    // The fist is still on its way: the victim picks up till it is as strong, or one short of it.
    fight.victim.ActionController->ChangeCharacterMuscle(Count(fight.player) - weaker - Count(fight.victim));
    bool knocked = false, struck = false;
    for (int i = 0; i < 60; ++i) {
      game.RunFrames(1);
      knocked = knocked || fight.victim.ActionController->CurrentState() == "Hit";
      struck = struck || fight.player.ActionController->CurrentState() == "Hit";
    }
    EXPECT_EQ(knocked, weaker > 0) << "only a weaker racer falls";
    EXPECT_FALSE(struck) << "and never the puncher";
    EXPECT_EQ(Selvarin::Analytics::AnalyticsData::HitOtherCount, weaker > 0 ? 1 : 0);
  }
}

TEST(RaceTest, AKnockedOverRacerCollectsNothingAndGetsUpOnItsFloor) {
  Testing::TempDir dir;
  SevenPerLevel(dir.Path());
  Testing::GameSession game(dir.Path());
  ASSERT_TRUE(game.StartRun());
  auto& victim = Opponent(game);
  const auto floor = LevelData::GetInstance()->platformDetails[0].floor->Bounds();
  // Where the fall ends: in the middle, near the far edge where the bridges start, off the floor.
  struct Case {
    const char* name;
    Platform::Vec3 fallsTo;
    bool staysThere;
  } cases[] = {{"middle", {2, 0.5f, 0}, true},
               {"near the far edge", {2, 0.5f, floor.Max().z - 2}, false},
               {"off the floor", {floor.Max().x + 6, 0.5f, 0}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fight fight(game);
    ASSERT_TRUE(game.RunUntil([&] { return victim.ActionController->CurrentState() == "Hit"; }, 120));
    // Lying in neutral dumbbells and its own stacks it collects nothing.
    game.RunFrames(40);
    auto* own = DumbbellOfColor(victim.CharacterInGameData().DumbbellColor.ColorId, true);
    ASSERT_NE(own, nullptr);
    Place(victim, own->GetTransform().Position());
    game.RunFrames(60);
    // An opponent's own growth goes on while it lies; at most one gain in these 1.7 s.
    EXPECT_LE(Count(victim), victim.AiController->GetDifficulty().increaseScoreAmount);
    EXPECT_TRUE(own->IsActivated());
    // The fall ends where the case puts the hips, just before the 3 s are over.
    game.RunFrames(60);
    auto* hips = victim.CharacterParts->hips.Get();
    hips->GetTransform().SetPosition(c.fallsTo);
    hips->GetComponent<Platform::RigidBody>()->SetVelocity(Platform::Vec3(0));
    game.RunFrames(1);
    ASSERT_TRUE(game.RunUntil([&] { return victim.ActionController->CurrentState() == "Idle"; }, 60 * 3));
    const auto p = victim.Character->GetTransform().Position();
    EXPECT_TRUE(floor.Contains({p.x, floor.center.y, p.z})) << p.x << " " << p.z;
    EXPECT_GE(floor.Max().z - p.z, 4);
    if (c.staysThere) {
      EXPECT_NEAR(p.x, c.fallsTo.x, 1.0);
      EXPECT_NEAR(p.z, c.fallsTo.z, 1.0);
    } else {
      EXPECT_GE(floor.Max().z - p.z, 5);
    }
    game.RunFrames(240);  // its dumbbells are gone, the next fight starts clean
  }
}

TEST(RaceTest, TheFinishingDoublePunchSlowsTheGameAndAlwaysEndsAtNormalSpeed) {
  Testing::TempDir dir;
  Testing::GameSession game(dir.Path());
  ASSERT_TRUE(game.StartRun());
  auto& player = *game.Game()->RealPlayer;
  std::vector<float> scales;
  player.ActionController->StartBodyGuardPunchAnimationEnd();
  scales.push_back(Platform::Time::TimeScale());
  for (int i = 0; i < 150; ++i) {
    game.RunFrames(1);
    if (scales.back() != Platform::Time::TimeScale()) scales.push_back(Platform::Time::TimeScale());
  }
  EXPECT_EQ(scales, (std::vector<float>{0.75f, 0.2f, 1.0f}));

  // Cut short in the slow motion (the player's look changes and it is made again): still 1.
  game.Game()->RealPlayer->ActionController->StartBodyGuardPunchAnimationEnd();
  ASSERT_TRUE(game.RunUntil([] { return Platform::Time::TimeScale() < 0.5f; }, 60));
  game.Game()->CreateRealPlayer();
  game.RunFrames(2);
  EXPECT_FLOAT_EQ(Platform::Time::TimeScale(), 1);
}

// Over the side of a bridge nothing catches a racer: it must not sink for ever while the race
// waits for it, but land on its floor again.
TEST(RaceTest, ARacerThatFallsOffTheSideLandsOnItsFloorAgain) {
  Testing::TempDir dir;
  Testing::GameSession game(dir.Path());
  ASSERT_TRUE(game.StartRun());
  for (int id : {0, 1}) {
    CharacterGameLogic& racer = id == 0 ? *game.Game()->RealPlayer : Opponent(game, id);
    const Platform::Bounds floor = LevelData::GetInstance()->platformDetails[0].floor->Bounds();
    const Platform::Vec3 beside{floor.Max().x + 4, floor.Max().y - 3, floor.center.z};
    racer.Character->GetTransform().SetPosition(beside);
    game.RunFrames(3);
    const Platform::Vec3 at = racer.Character->GetTransform().Position();
    EXPECT_TRUE(floor.Contains(Platform::Vec3(at.x, floor.center.y, at.z))) << "racer " << id << " at " << at.x << " " << at.z;
    EXPECT_GT(at.y, floor.Max().y - 1) << "racer " << id;
  }
}

// How high a blow throws its victim grows with the levels between them: a racer eleven levels
// stronger sends it much higher than one a level stronger.
TEST(RaceTest, ABiggerLevelGapThrowsTheVictimHigher) {
  std::vector<float> peaks;
  for (const int puncher : {8, 78}) {
    SCOPED_TRACE(puncher);
    Testing::TempDir dir;
    SevenPerLevel(dir.Path());
    Testing::GameSession game(dir.Path());
    ASSERT_TRUE(game.StartRun());
    Fight fight(game);
    fight.player.ActionController->ChangeCharacterMuscle(puncher - Count(fight.player));
    fight.victim.ActionController->ChangeCharacterMuscle(1 - Count(fight.victim));
    ASSERT_TRUE(game.RunUntil([&] { return fight.victim.ActionController->CurrentState() == "Hit"; }, 120));
    float peak = 0;
    for (int i = 0; i < 90; ++i) {
      game.RunFrames(1);
      peak = std::max(peak, fight.victim.CharacterParts->hips->GetTransform().Position().y);
    }
    peaks.push_back(peak);
  }
  ASSERT_EQ(peaks.size(), 2u);
  EXPECT_GT(peaks[1], peaks[0] + 0.5f) << peaks[0] << " against " << peaks[1];
}

TEST(RaceTest, LevelsFollowTheCountInStepsOfSeven) {
  struct Case {
    int count, level;
  } cases[] = {{0, 1}, {1, 1}, {7, 1}, {8, 2}, {14, 2}, {15, 3}, {77, 11}, {78, 12}};
  for (const Case& c : cases) EXPECT_EQ(Selvarin::Game::Character::LevelOfCount(c.count, 7), c.level) << c.count;
  struct Lift {
    int puncher, victim;
    float lift;
  } lifts[] = {{21, 1, 1.65f}, {5, 5, 0.75f}, {16, 1, 1.65f}, {2, 5, 0.55f}};
  for (const Lift& l : lifts)
    EXPECT_NEAR(Selvarin::Game::Character::PunchLift(l.puncher, l.victim), l.lift, 1e-5) << l.puncher << " " << l.victim;
}

}  // namespace
