// The opponents on their own, headless through the real level scene: what they collect, whom
// they chase, how they use turbo runs and how their difficulty rows make them play. Rows and
// rules are set in the player's saved database before the game starts, as an old save or a
// remote push would leave them.
#include <filesystem>
#include <fstream>
#include <map>

#include "analytics/AnalyticsData.h"
#include "characters/ActionController.h"
#include "characters/AiController.h"
#include "characters/CharacterGameLogic.h"
#include "characters/InputController.h"
#include "content/GameSession.h"
#include "core/LevelData.h"
#include "managers/SelvarinGameManager.h"
#include "persistence/MainDataService.h"
#include "persistence/Sqlite.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"

namespace {

namespace fs = std::filesystem;
using Selvarin::Game::Character::AiController;
using Selvarin::Game::Character::AiTask;
using Selvarin::Game::Character::CharacterGameLogic;
using Selvarin::Game::Managers::LevelData;

// The shipped database as the player's save, changed by `sql` before the game opens it.
void SaveWith(const fs::path& dir, const std::string& sql) {
  const fs::path file = dir / "database.db";
  fs::copy_file(fs::path(DD_PACKAGED_DIR) / "database_release.db", file);
  if (!sql.empty()) Selvarin::Database::Sqlite::Database(file).Exec(sql);
}

// Every difficulty band of every stage lists the same opponent profile, four times.
std::string AllOpponentsOfProfile(int level) {
  const std::string list = "'" + std::to_string(level) + "," + std::to_string(level) + "," + std::to_string(level) +
                           "," + std::to_string(level) + "'";
  return "UPDATE Stage SET AIDifficultyVeryEasy = " + list + ", AIDifficultyEasy = " + list +
         ", AIDifficultyMedium = " + list + ", AIDifficultyHard = " + list + ", AIDifficultyVeryHard = " + list + ";";
}

std::vector<CharacterGameLogic*> Opponents(Testing::GameSession& game) {
  std::vector<CharacterGameLogic*> out;
  for (auto& [id, racer] : game.Game()->AiGameLogics())
    if (racer->CharacterInGameData().IsAi) out.push_back(racer.get());
  return out;
}

AiController& Ai(CharacterGameLogic& racer) { return *racer.AiController; }
int Count(const CharacterGameLogic& racer) { return racer.CharacterInGameData().CollectedItemCount; }
int Chases(CharacterGameLogic& racer) {
  return Ai(racer).TaskCount(AiTask::GoAfterRealPlayer) + Ai(racer).TaskCount(AiTask::GoAfterOpponent);
}

void SetCount(CharacterGameLogic& racer, int count) { racer.ActionController->ChangeCharacterMuscle(count - Count(racer)); }

// The player stands at the near end of floor 0, away from the stacks, and does not move.
void ParkPlayer(CharacterGameLogic& player, int count) {
  Platform::Transform& t = player.Character->GetTransform();
  t.SetPositionAndRotation(Platform::Vec3(0, 0.05f, -14), Platform::HeadingRotation(0));
  if (auto* body = player.Character->GetComponent<Platform::RigidBody>()) body->SetVelocity(Platform::Vec3(0));
  SetCount(player, count);
}

TEST(OpponentsTest, OpponentsCollectTheirOwnColourAndGrowByIt) {
  Testing::TempDir dir;
  // No growth of their own: whatever they carry they picked up.
  SaveWith(dir.Path(), "UPDATE AiDifficulty SET StartGameScoreRangeStart = 0, StartGameScoreRangeEnd = 1, "
                       "IncreaseScoreAmount = 0");
  Testing::GameSession game(dir.Path(), 7);
  ASSERT_TRUE(game.StartRun());
  ParkPlayer(*game.Game()->RealPlayer, 0);
  game.RunFrames(60 * 20);
  int grown = 0;
  for (auto* racer : Opponents(game)) {
    SCOPED_TRACE(racer->CharacterInGameData().ID);
    EXPECT_GT(Ai(*racer).TaskCount(AiTask::GoAfterDumbbell), 0);
    if (Count(*racer) > 0) ++grown;
  }
  EXPECT_EQ(grown, static_cast<int>(Opponents(game).size())) << "every opponent found dumbbells of its colour";
  EXPECT_EQ(Count(*game.Game()->RealPlayer), 0) << "the parked player collected nothing";
}

// Opponents that only chase dumbbells, the nearest or next nearest, standing on the far side of
// the floor from where its rows of stacks begin: they pick up what is around them there.
TEST(OpponentsTest, AnOpponentChasesTheStacksNearestToItWhereverItStands) {
  Testing::TempDir dir;
  SaveWith(dir.Path(), "UPDATE AiDifficulty SET StartGameScoreRangeStart = 0, StartGameScoreRangeEnd = 1, "
                       "IncreaseScoreAmount = 0, GOAfterAllPlayerChance = 0, GOAfterRealPlayerChance = 0, "
                       "GOAfterTargetChance = 1, GOAfterNearestTargetChance = 1, GOAfterTarget2Chance = 0, "
                       "IdleChance = 0, CollectAfterHitChance = 0");
  Testing::GameSession game(dir.Path(), 4);
  ASSERT_TRUE(game.StartRun());
  ParkPlayer(*game.Game()->RealPlayer, 0);
  const auto floor = LevelData::GetInstance()->platformDetails.at(0).floor->Bounds();
  const float width = floor.Max().x - floor.Min().x;
  const float farSide = floor.Max().x - 0.1f * width;
  float z = floor.Min().z + 0.3f * (floor.Max().z - floor.Min().z);
  for (auto* racer : Opponents(game)) {
    racer->Character->GetTransform().SetPosition(Platform::Vec3(farSide, 0.05f, z));
    if (auto* body = racer->Character->GetComponent<Platform::RigidBody>()) body->SetVelocity(Platform::Vec3(0));
    z += 3;
  }
  std::map<CharacterGameLogic*, float> leftmost;
  for (int frame = 0; frame < 60 * 6; ++frame) {
    game.RunFrames(1);
    for (auto* racer : Opponents(game)) {
      const float x = racer->Character->GetTransform().Position().x;
      leftmost[racer] = leftmost.contains(racer) ? std::min(leftmost[racer], x) : x;
    }
  }
  for (auto* racer : Opponents(game)) {
    SCOPED_TRACE(racer->CharacterInGameData().ID);
    EXPECT_GT(Ai(*racer).TaskCount(AiTask::GoAfterDumbbell), 0);
    EXPECT_GT(leftmost[racer], floor.Max().x - 0.5f * width) << "it stays on its side of the floor";
    EXPECT_GT(Count(*racer), 0) << "and collects there";
  }
}

// Whether an opponent goes after the player depends on both strengths; a row that always
// chases makes the rule the only thing that decides. Opponents decide first within 2.5 s.
TEST(OpponentsTest, OnlyAStrongerOpponentChasesAndOnlyAPreyWithMoreThanOneUnit) {
  struct Case {
    const char* name;
    int opponents;  // what each opponent starts with
    int player;
    bool playerChased;
  } cases[] = {
      {"one unit against none", 1, 0, false},
      {"three against two", 3, 2, true},
      {"three against three", 3, 3, false},
      {"three against one", 3, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Testing::TempDir dir;
    SaveWith(dir.Path(), "UPDATE AiDifficulty SET StartGameScoreRangeStart = " + std::to_string(c.opponents) +
                             ", StartGameScoreRangeEnd = " + std::to_string(c.opponents + 1) +
                             ", IncreaseScoreAmount = 0, GOAfterAllPlayerChance = 1, GOAfterRealPlayerChance = 1, "
                             "GOAfterTargetChance = 0, GOAfterTarget2Chance = 0, IdleChance = 0, "
                             "CollectAfterHitChance = 0");
    Testing::GameSession game(dir.Path(), 3);
    ASSERT_TRUE(game.StartRun());
    auto& player = *game.Game()->RealPlayer;
    ParkPlayer(player, c.player);
    int playerChases = 0, anyChases = 0, dumbbells = 0, wanders = 0;
    // Chases count while every opponent still carries what it started with: one that has picked
    // up a dumbbell since is stronger than the rest and may rightly go after them.
    for (int frame = 0; frame < 60 * 2.6; ++frame) {
      game.RunFrames(1);
      int chases = 0;
      bool asStarted = true;
      for (auto* racer : Opponents(game)) {
        chases += Chases(*racer);
        asStarted = asStarted && Count(*racer) == c.opponents;
      }
      if (asStarted) anyChases = chases;
    }
    for (auto* racer : Opponents(game)) {
      playerChases += Ai(*racer).TaskCount(AiTask::GoAfterRealPlayer);
      dumbbells += Ai(*racer).TaskCount(AiTask::GoAfterDumbbell);
      wanders += Ai(*racer).TaskCount(AiTask::MoveAround);
    }
    EXPECT_EQ(playerChases > 0, c.playerChased) << playerChases;
    if (!c.playerChased) {
      EXPECT_EQ(anyChases, 0) << "nobody is weaker than anybody, or nobody carries more than one";
      // Without a prey the chase's share goes to the dumbbells, not to wandering.
      EXPECT_GT(dumbbells, 0);
      EXPECT_EQ(wanders, 0);
    }
  }
}

TEST(OpponentsTest, AStrongerOpponentRunsDownThePlayerAndAWeakerOneLeavesItAlone) {
  struct Case {
    const char* name;
    int player;
    int opponent;  // the first opponent's strength
    bool knockedOver;
  } cases[] = {{"stronger opponent", 4, 40, true}, {"weaker opponent", 60, 5, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Testing::TempDir dir;
    // The hunters' row: half its decisions are chases when there is a prey.
    SaveWith(dir.Path(), AllOpponentsOfProfile(5) + "UPDATE AiDifficulty SET IncreaseScoreAmount = 0, "
                                                    "StartGameScoreRangeStart = 0, StartGameScoreRangeEnd = 1, "
                                                    "GOAfterAllPlayerChance = 0.5, GOAfterRealPlayerChance = 1;"
                                                    "UPDATE GameData SET DumbbellPerLevel = 7");
    Testing::GameSession game(dir.Path(), 11);
    ASSERT_TRUE(game.StartRun());
    auto& player = *game.Game()->RealPlayer;
    ParkPlayer(player, c.player);
    auto& hunter = *Opponents(game).front();
    SetCount(hunter, c.opponent);
    const bool hit = game.RunUntil([&] { return Selvarin::Analytics::AnalyticsData::HitByOtherCount > 0; }, 60 * 20);
    EXPECT_EQ(hit, c.knockedOver);
    int chases = 0;
    for (auto* racer : Opponents(game)) chases += Ai(*racer).TaskCount(AiTask::GoAfterRealPlayer);
    if (c.knockedOver) {
      EXPECT_GT(chases, 0);
    } else {
      EXPECT_EQ(chases, 0);
      EXPECT_GT(Ai(hunter).TaskCount(AiTask::GoAfterDumbbell), 0) << "it collects instead";
    }
  }
}

// A row that would always head for a bridge: an opponent goes only once past level 1, and only
// to a bridge whose guards it lacks fewer than 6 - (its row's id) levels for.
TEST(OpponentsTest, AnOpponentHeadsForABridgeOnlyPastLevelOneAndWithinItsReach) {
  struct Case {
    const char* name;
    int start;  // what each opponent starts with, seven to a level
    int guardLevel;
    bool heads;
  } cases[] = {
      {"level 1, a level-1 guard", 0, 1, false},
      {"level 3, a level-1 guard", 15, 1, true},
      {"level 3, a level-50 guard", 15, 50, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Testing::TempDir dir;
    SaveWith(dir.Path(), "UPDATE GameData SET DumbbellPerLevel = 7, TurboModeChance = 0; "
                         "UPDATE AiDifficulty SET StartGameScoreRangeStart = " + std::to_string(c.start) +
                             ", StartGameScoreRangeEnd = " + std::to_string(c.start + 1) +
                             ", IncreaseScoreAmount = 0, GOAfterAllPlayerChance = 0, GOAfterRealPlayerChance = 0, "
                             "GOAfterTargetChance = 0, GOAfterTarget2Chance = 1, IdleChance = 0, CollectAfterHitChance = 0; "
                             "UPDATE PlatformDetail SET BridgeDetails = '10_1_" + std::to_string(c.guardLevel) +
                             "_0#', Obstacles = '' WHERE Id = 1");
    Testing::GameSession game(dir.Path(), 3);
    ASSERT_TRUE(game.StartRun());
    ParkPlayer(*game.Game()->RealPlayer, 0);
    game.RunFrames(60 * 4);
    int headed = 0;
    for (auto* racer : Opponents(game)) headed += Ai(*racer).TaskCount(AiTask::GoAfterEntrance);
    EXPECT_EQ(headed > 0, c.heads) << headed;
  }
}

// The player a floor ahead: every decision of a row with certain turbo is a turbo run while its
// bridge is free. A bridge held by one run is not chosen for another within 7 s.
TEST(OpponentsTest, ATurboRunHoldsItsBridgeForSevenSecondsAndReachesItsEntrance) {
  Testing::TempDir dir;
  SaveWith(dir.Path(), "UPDATE GameData SET TurboModeChance = 1; UPDATE AiDifficulty SET IncreaseScoreAmount = 0");
  Testing::GameSession game(dir.Path(), 5);
  ASSERT_TRUE(game.StartRun());
  auto& player = *game.Game()->RealPlayer;
  ParkPlayer(player, 0);
  player.CharacterInGameData().FloorNumber = 1;
  player.NewFloorReachedCallback(1);
  const auto& entrances = LevelData::GetInstance()->platformDetails[0].entrances;
  ASSERT_GE(entrances.size(), 1u);

  struct Run {
    double at;
    int bridge;
    int gained;
    int shortOf;  // the levels the runner lacked for the bridge's guards
    int id;       // its difficulty row
  };
  std::vector<Run> runs;
  std::map<CharacterGameLogic*, int> seen, before, levelBefore;
  int reached = 0;
  for (auto* racer : Opponents(game)) before[racer] = Count(*racer), levelBefore[racer] = racer->CharacterInGameData().Level;
  for (int frame = 0; frame < 60 * 20; ++frame) {
    game.RunFrames(1);
    for (auto* racer : Opponents(game)) {
      auto& ai = Ai(*racer);
      if (ai.TaskCount(AiTask::TurboMode) > seen[racer]) {
        seen[racer] = ai.TaskCount(AiTask::TurboMode);
        const int bridge = ai.EntranceBridge();
        const int need = bridge >= 0 ? entrances[static_cast<size_t>(bridge)].levelNeed : 0;
        runs.push_back({Platform::Time::Now(), bridge, Count(*racer) - before[racer], need - levelBefore[racer],
                        racer->CharacterInGameData().Difficulty->id});
      }
      before[racer] = Count(*racer);
      levelBefore[racer] = racer->CharacterInGameData().Level;
      if (ai.CurrentTask() == AiTask::TurboMode && ai.EntranceBridge() >= 0) {
        const auto at = entrances[static_cast<size_t>(ai.EntranceBridge())].placement->GetTransform().Position();
        if (!AiController::DoesAiStillNeedToGo(racer->Character->GetTransform().Position(), at, 3.5f)) ++reached;
      }
    }
  }
  ASSERT_GE(runs.size(), entrances.size()) << "each bridge was taken by a turbo run";
  for (size_t i = 0; i < runs.size(); ++i) {
    EXPECT_GE(runs[i].bridge, 0);
    const int per = LevelData::GetInstance()->dumbbellPerLevel;
    EXPECT_EQ(runs[i].gained % per, 0) << "whole levels of dumbbells";
    // Enough levels to beat the bridge at once, and at most as many more as the row's id.
    const int levels = runs[i].gained / per, lacking = runs[i].shortOf;
    EXPECT_GE(levels, std::max(0, lacking + 1)) << "run " << i;
    EXPECT_LT(levels, std::max(lacking + 2, lacking + runs[i].id + 1)) << "run " << i;
    for (size_t j = i + 1; j < runs.size(); ++j)
      if (runs[i].bridge == runs[j].bridge) {
        EXPECT_GE(runs[j].at - runs[i].at, 6.95) << "bridge " << runs[i].bridge;
      }
  }
  EXPECT_GT(reached, 0) << "a turbo runner arrived at its entrance";
}

// The shipped rows, low to high: more chases, fewer idle stands, stronger opponents.
TEST(OpponentsTest, HigherDifficultyRowsChaseMoreAndStandLess) {
  struct Share {
    double chase = 0, idle = 0, strength = 0;
  };
  std::vector<Share> shares;
  for (int level : {1, 3, 5}) {
    SCOPED_TRACE(level);
    int chases = 0, idles = 0, units = 0, racers = 0, all = 0;
    for (uint64_t seed : {1u, 2u, 3u}) {
      Testing::TempDir dir;
      SaveWith(dir.Path(), AllOpponentsOfProfile(level));
      Testing::GameSession game(dir.Path(), seed);
      ASSERT_TRUE(game.StartRun());
      ParkPlayer(*game.Game()->RealPlayer, 0);
      game.RunFrames(60 * 40);
      for (auto* racer : Opponents(game)) {
        auto& ai = Ai(*racer);
        chases += Chases(*racer);
        idles += ai.TaskCount(AiTask::Idle);
        units += Count(*racer);
        ++racers;
        for (int t = 0; t < static_cast<int>(AiTask::Count); ++t) all += ai.TaskCount(static_cast<AiTask>(t));
      }
    }
    ASSERT_GT(all, 0);
    shares.push_back({double(chases) / all, double(idles) / all, double(units) / racers});
  }
  for (size_t i = 1; i < shares.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_GT(shares[i].chase, shares[i - 1].chase);
    EXPECT_LT(shares[i].idle, shares[i - 1].idle);
    EXPECT_GT(shares[i].strength, shares[i - 1].strength);
  }
}

// The boot repairs refused rows from the packaged copy; a row that is faulty when an opponent
// reads it (no packaged copy to repair from, a change behind the rules' back) plays on safe values.
TEST(OpponentsTest, ARowWhoseChancesDoNotAddUpPlaysWithTheDefaultAndSaysSo) {
  Testing::TempDir dir;
  SaveWith(dir.Path(), AllOpponentsOfProfile(2));
  const fs::path log = dir.Path() / "captured.log";
  Platform::Debug::SetEchoToStderr(false);
  Platform::Debug::SetLogFile(log);
  {
    Testing::GameSession game(dir.Path(), 4);
    ASSERT_TRUE(game.WaitForMenu());
    Platform::Debug::SetEnabled(true);  // the boot turns the developer log off outside the editor
    Selvarin::Database::MainDataService::GetInstance(0).ExecuteRawMutation(
        "UPDATE AiDifficulty SET IdleChance = 0.9, GOAfterTargetChance = 0.9, IncreaseScoreInterval = 0 "
        "WHERE Level = 2");
    ASSERT_TRUE(game.StartRun());
    game.RunFrames(60 * 10);
    for (auto* racer : Opponents(game)) {
      const auto& row = Ai(*racer).GetDifficulty();
      EXPECT_LE(row.goAfterAllPlayerChance + row.goAfterTargetChance + row.goAfterTarget2Chance + row.idleChance, 1.0f);
      EXPECT_GE(row.increaseScoreInterval, 0.1f);
      int tasks = 0;
      for (int t = 0; t < static_cast<int>(AiTask::Count); ++t) tasks += Ai(*racer).TaskCount(static_cast<AiTask>(t));
      EXPECT_GT(tasks, 0) << "it plays";
    }
  }
  Platform::Debug::SetLogFile({});
  Platform::Debug::SetEchoToStderr(true);
  std::ifstream in(log);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("plays with the default chances"), std::string::npos);
}

}  // namespace

namespace {

int Decisions(CharacterGameLogic& racer) {
  int tasks = 0;
  for (int t = 0; t < static_cast<int>(AiTask::Count); ++t) tasks += Ai(racer).TaskCount(static_cast<AiTask>(t));
  return tasks;
}

// When the race is decided every opponent that did not win stops where it is, for good.
TEST(OpponentsTest, AtTheEndOfTheRaceTheOpponentsStopAndDecideNoMore) {
  Testing::TempDir dir;
  SaveWith(dir.Path(), "");
  Testing::GameSession game(dir.Path(), 9);
  ASSERT_TRUE(game.StartRun());
  game.RunFrames(60 * 6);
  game.Game()->GameFinished(Selvarin::Game::Managers::WinState::Win);
  game.RunFrames(60 * 1.5);
  std::map<CharacterGameLogic*, int> decided;
  for (auto* racer : Opponents(game)) decided[racer] = Decisions(*racer);
  game.RunFrames(60 * 8);
  for (auto* racer : Opponents(game)) {
    SCOPED_TRACE(racer->CharacterInGameData().ID);
    EXPECT_EQ(Decisions(*racer), decided[racer]);
    EXPECT_TRUE(racer->InputController->LockInput());
    EXPECT_LT(racer->InputController->MotorForce(), 0.1f);
  }
}

}  // namespace
