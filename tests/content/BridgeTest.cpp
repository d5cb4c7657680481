// The bridges, headless through the real level scene: entrances, the crossing, bodyguards that
// step aside, are beaten or kick, the first racer past the last floor deciding the race, the
// traps and walls before the bridges, and walls that fade in front of the camera.
// Each case lays its bridges out through the player's database, as the shipped content would.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "characters/AiController.h"
#include "characters/ActionController.h"
#include "characters/CharacterGameLogic.h"
#include "characters/CharacterParts.h"
#include "characters/InputController.h"
#include "characters/MuscleWayAutoMover.h"
#include "content/GameSession.h"
#include "content/ViewChanges.h"
#include "core/EndGameManager.h"
#include "core/LevelData.h"
#include "managers/SelvarinGameManager.h"
#include "analytics/AnalyticsData.h"
#include "obstacles/BodyGuard.h"
#include "obstacles/MuscleWayEntrance.h"
#include "obstacles/SeeThrough.h"
#include "obstacles/TrapsAndWalls.h"
#include "persistence/AnalyticsDataService.h"
#include "world/PlatformController.h"
#include "persistence/Sqlite.h"
#include "platform/core/DiskWriter.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Image.h"
#include "platform/services/Services.h"
#include "platform/services/views/AdOverlayCanvas.h"
#include "platform/services/views/ServiceViews.h"
#include "platform/ui/Text.h"
#include "world/BridgeCube.h"
#include "world/FinishStageController.h"

namespace {

namespace fs = std::filesystem;
using Platform::PointerAction;
using Platform::Vec3;
using Selvarin::Game::Character::CharacterGameLogic;
using Selvarin::Game::Managers::BridgeEntranceType;
using Selvarin::Game::Managers::LevelData;
using Selvarin::Game::Obstacles::BodyGuard;

// The player's database before the first start: the shipped one with these changes.
void PlayerDatabase(const fs::path& dir, const std::vector<std::string>& changes) {
  const fs::path file = dir / "database.db";
  fs::copy_file(fs::path(DD_PACKAGED_DIR) / "database_release.db", file);
  Selvarin::Database::Sqlite::Database db(file);
  // Staged racers keep the strength they are given: an opponent's own growth would blur the
  // counts these rules are about.
  db.Exec("UPDATE AiDifficulty SET IncreaseScoreAmount = 0");
  // The counts below are written in sevens, whatever the shipped content uses.
  db.Exec("UPDATE GameData SET DumbbellPerLevel = 7");
  for (const std::string& sql : changes) db.Exec(sql);
}

// Level 1's floors (ids 1 and 2) with these bridges.
std::vector<std::string> Bridges(const std::string& floor0, const std::string& floor1 = "10_1_1_0#") {
  return {"UPDATE PlatformDetail SET BridgeDetails = '" + floor0 + "' WHERE Id = 1",
          "UPDATE PlatformDetail SET BridgeDetails = '" + floor1 + "' WHERE Id = 2"};
}

const Selvarin::Game::Managers::EntranceData& Entrance(int floor, int bridge = 0) {
  return LevelData::GetInstance()->platformDetails.at(static_cast<size_t>(floor)).entrances.at(static_cast<size_t>(bridge));
}

int Count(const CharacterGameLogic& racer) { return racer.CharacterInGameData().CollectedItemCount; }
int Floor(const CharacterGameLogic& racer) { return racer.CharacterInGameData().FloorNumber; }

void Strength(CharacterGameLogic& racer, int count) { racer.ActionController->ChangeCharacterMuscle(count - Count(racer)); }

// Puts the racer's body on the entrance's trigger, as walking into it would.
void StepInto(CharacterGameLogic& racer, const Selvarin::Game::Managers::EntranceData& entrance) {
  const Vec3 at = entrance.placement->GetTransform().Position();
  racer.Character->GetTransform().SetPosition(Vec3(at.x, 0.05f, at.z));
  if (auto* body = racer.Character->GetComponent<Platform::RigidBody>()) body->SetVelocity(Vec3(0));
}

// Puts the racer on the ground at `at`, standing still.
void StandAt(CharacterGameLogic& racer, Vec3 at) {
  racer.Character->GetTransform().SetPosition(Vec3(at.x, 0.05f, at.z));
  if (auto* body = racer.Character->GetComponent<Platform::RigidBody>()) body->SetVelocity(Vec3(0));
}

std::vector<BodyGuard*> Guards(int floor) {
  std::vector<BodyGuard*> out;
  for (const auto& cube : LevelData::GetInstance()->bodyGuardCubes)
    if (auto* c = cube.Get())
      if (auto* guard = c->GetObject().GetComponentInChildren<BodyGuard>(true); guard && guard->floorNumber == floor)
        out.push_back(guard);
  return out;
}

CharacterGameLogic& Opponent(Testing::GameSession& game, int id = 1) { return *game.Game()->AiGameLogics().at(id); }

Platform::Color SuitColour(const BodyGuard& guard) { return guard.guardMesh->Materials().at(1)->GetColor("_Color"); }

bool OnFloor(const CharacterGameLogic& racer, int floor) {
  const auto b = LevelData::GetInstance()->platformDetails.at(static_cast<size_t>(floor)).floor->Bounds();
  const Vec3 p = racer.Character->GetTransform().Position();
  return p.x >= b.Min().x && p.x <= b.Max().x && p.z >= b.Min().z && p.z <= b.Max().z && std::abs(p.y - b.Max().y) < 1.5f;
}

TEST(BridgeTest, ALevelThreeBodyguardLetsThroughOrKicksByTheCountRule) {
  struct Case {
    int count;
    bool passes;
    int left;
  };
  // Seven dumbbells per level: a level-3 bodyguard takes 21.
  for (const Case c : {Case{20, false, 0}, Case{21, true, 0}, Case{30, true, 9}}) {
    SCOPED_TRACE(c.count);
    Testing::TempDir dir;
    PlayerDatabase(dir.Path(), Bridges("10_1_3_0#"));
    Testing::GameSession game(dir.Path());
    ASSERT_TRUE(game.StartRun());
    auto& player = *game.Game()->RealPlayer;
    ASSERT_EQ(Guards(0).size(), 1u);
    EXPECT_EQ(Guards(0)[0]->levelNeedToDestroy, 3);
    game.RunFrames(70);  // the cubes rise
    Strength(player, c.count);
    StepInto(player, Entrance(0));
    game.RunFrames(2);
    EXPECT_TRUE(player.IsInMiddle) << "on the bridge";
    ASSERT_TRUE(game.RunUntil([&] { return Floor(player) == 1 || player.ActionController->CurrentState() == "Hit"; }, 60 * 3));
    EXPECT_EQ(Count(player), c.left);
    EXPECT_EQ(Floor(player) == 1, c.passes);
    // A kicked racer lies 4 s and gets up on the floor it came from.
    game.RunFrames(60 * 5);
    EXPECT_EQ(Floor(player), c.passes ? 1 : 0);
    EXPECT_TRUE(OnFloor(player, Floor(player))) << "the racer stands on the floor it counts";
    EXPECT_FALSE(player.IsInMiddle) << "free to run again";
  }
}

// Relative luminance of a colour, for the contrast of a label against what is behind it.
float Luminance(Vec3 c) {
  const auto channel = [](float v) { return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
  return 0.2126f * channel(c.r) + 0.7152f * channel(c.g) + 0.0722f * channel(c.b);
}

TEST(BridgeTest, AGuardsLevelReadsOnAPlateDarkEnoughForItsTextOverAnyFloorOrSky) {
  Testing::TempDir dir;
  PlayerDatabase(dir.Path(), Bridges("10_1_3_0#"));
  Testing::GameSession game(dir.Path());
  ASSERT_TRUE(game.StartRun());
  game.RunFrames(70);  // the cubes rise with their labels
  auto* cube = LevelData::GetInstance()->bodyGuardCubes.at(0).Get();
  ASSERT_NE(cube, nullptr);
  ASSERT_TRUE(cube->canvas->ActiveInHierarchy());
  auto* text = cube->canvas->GetComponentInChildren<Platform::Ui::Text>(true);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetText(), "3");
  auto* plate = text->GetTransform().Parent()->GetObject().GetComponent<Platform::Ui::Image>();
  ASSERT_NE(plate, nullptr) << "the number sits on a plate";
  EXPECT_TRUE(plate->GetObject().ActiveInHierarchy());
  const float ink = Luminance(Vec3(text->Color()));
  // The plate over the lightest background, white: what shows through its transparency too.
  const Platform::Vec4 p = plate->Color();
  const float back = Luminance(Vec3(p) * p.a + Vec3(1) * (1 - p.a));
  EXPECT_GE((std::max(ink, back) + 0.05f) / (std::min(ink, back) + 0.05f), 4.5f) << "readable at phone size";
}

TEST(BridgeTest, ABeatenBodyguardStandsUpInTheWinnersColourAndThenStepsAside) {
  Testing::TempDir dir;
  PlayerDatabase(dir.Path(), Bridges("10_1_3_0#"));
  Testing::GameSession game(dir.Path());
  ASSERT_TRUE(game.StartRun());
  auto& player = *game.Game()->RealPlayer;
  BodyGuard& guard = *Guards(0).at(0);
  const int mine = player.CharacterInGameData().DumbbellColor.ColorId;
  const Platform::Color neutral = SuitColour(guard);
  game.RunFrames(70);
  Strength(player, 40);
  StepInto(player, Entrance(0));
  ASSERT_TRUE(game.RunUntil([&] { return guard.IsHitting(); }, 120));
  game.RunFrames(60 * 3);
  EXPECT_FALSE(guard.IsHitting()) << "up again after its flight";
  EXPECT_EQ(guard.colorId, mine);
  EXPECT_NE(SuitColour(guard), neutral);
  EXPECT_EQ(Floor(player), 1);
  EXPECT_EQ(Count(player), 40 - 21);

  // Back on floor 0 and across again: the guard in the player's colour steps aside for free.
  player.CharacterInGameData().FloorNumber = 0;
  StepInto(player, Entrance(0));
  ASSERT_TRUE(game.RunUntil([&] { return guard.IsHitting(); }, 120)) << "it steps aside";
  game.RunFrames(60 * 3);
  EXPECT_EQ(Floor(player), 1);
  EXPECT_EQ(Count(player), 40 - 21);
}

// The finishing double punch in slow motion belongs to the last of several guards; a lone guard
// takes an ordinary blow at full speed.
TEST(BridgeTest, OnlyTheLastOfSeveralBodyguardsTakesTheSlowMotionDoublePunch) {
  struct Case {
    const char* bridge;
    float slowest;
    int left;
  };
  for (const Case c : {Case{"10_2_1_1#", 0.2f, 40 - 7 - 14}, Case{"10_1_1_0#", 1, 40 - 7}}) {
    SCOPED_TRACE(c.bridge);
    Testing::TempDir dir;
    PlayerDatabase(dir.Path(), Bridges(c.bridge));
    Testing::GameSession game(dir.Path());
    ASSERT_TRUE(game.StartRun());
    auto& player = *game.Game()->RealPlayer;
    game.RunFrames(70);
    Strength(player, 40);
    StepInto(player, Entrance(0));
    float slowest = 1, slowestRun = 20;
    game.RunUntil([&] {
      slowest = std::min(slowest, Platform::Time::TimeScale());
      slowestRun = std::min(slowestRun, player.MuscleWayAutoMover->speed);
      return Floor(player) == 1;
    }, 60 * 6);
    EXPECT_FLOAT_EQ(slowest, c.slowest);
    EXPECT_EQ(slowestRun < 20, c.slowest < 1) << "the racer nearly stops only for the finishing blow";
    EXPECT_EQ(Count(player), c.left);
    EXPECT_FLOAT_EQ(Platform::Time::TimeScale(), 1);
    EXPECT_FLOAT_EQ(player.MuscleWayAutoMover->speed, 20) << "its speed back after the slow blow";
  }
}

// A guard still flying from one racer's blow cannot stop the next: it passes without paying.
TEST(BridgeTest, ASecondStrongRacerPassesAGuardStillFlyingFromTheFirstsBlowForFree) {
  Testing::TempDir dir;
  PlayerDatabase(dir.Path(), Bridges("10_1_1_0#"));
  Testing::GameSession game(dir.Path());
  ASSERT_TRUE(game.StartRun());
  auto& player = *game.Game()->RealPlayer;
  auto& rival = Opponent(game);
  game.RunFrames(70);
  Strength(player, 30);
  Strength(rival, 30);
  StepInto(player, Entrance(0));
  game.RunFrames(12);
  StepInto(rival, Entrance(0));
  ASSERT_TRUE(game.RunUntil([&] { return Floor(player) == 1 && Floor(rival) == 1; }, 60 * 6));
  EXPECT_EQ(Count(player), 30 - 7) << "the first pays the guard's level";
  EXPECT_EQ(Count(rival), 30) << "the second passes the flying guard for free";

  // Once it stands again at its post the guard takes its price from the next racer.
  game.RunFrames(60 * 3);
  auto& third = Opponent(game, 2);
  Strength(third, 30);
  StepInto(third, Entrance(0));
  ASSERT_TRUE(game.RunUntil([&] { return Floor(third) == 1; }, 60 * 6));
  EXPECT_EQ(Count(third), 30 - 7);
}

// Each of the shipped bridge lengths: the crossing runs at the mover's speed and the bridge
// camera shows it until the exit is near.
TEST(BridgeTest, TheBridgeCameraShowsTheCrossingOfEveryBridgeLength) {
  for (const int type : {10, 15, 20, 30}) {
    SCOPED_TRACE(type);
    Testing::TempDir dir;
    PlayerDatabase(dir.Path(), Bridges(std::to_string(type) + "_1_1_0#"));
    Testing::GameSession game(dir.Path());
    ASSERT_TRUE(game.StartRun());
    auto& player = *game.Game()->RealPlayer;
    auto* bridgeCamera = game.Game()->muscleWayCamera.Get();
    auto* followCamera = game.Game()->gameCamera.Get();
    game.RunFrames(70);
    Strength(player, 30);
    const float entranceZ = Entrance(0).placement->GetTransform().Position().z;
    StepInto(player, Entrance(0));
    ASSERT_TRUE(game.RunUntil([&] { return player.IsInMiddle; }, 10));
    const double start = Platform::Time::Now();
    int bridgeFrames = 0;
    ASSERT_TRUE(game.RunUntil([&] {
      if (Platform::FollowCamera::Active() == bridgeCamera) ++bridgeFrames;
      return Floor(player) == 1;
    }, 60 * 6));
    const double took = Platform::Time::Now() - start;
    const float length = player.Character->GetTransform().Position().z - entranceZ;
    // Stepped in on the entrance's line: the length at 20 units a second.
    EXPECT_NEAR(took, length / 20, 0.05) << length << " units";
    EXPECT_GE(bridgeFrames, (length - 6) / 20 * 60 - 3) << "the bridge camera, " << length << " units";
    EXPECT_EQ(Platform::FollowCamera::Active(), followCamera) << "the follow camera again on the floor";
  }
}

TEST(BridgeTest, AFingerHeldAtTheExitKeepsThePlayerRunningAndNoFingerStopsIt) {
  for (const bool held : {true, false}) {
    SCOPED_TRACE(held);
    Testing::TempDir dir;
    PlayerDatabase(dir.Path(), Bridges("10_1_1_0#"));
    Testing::GameSession game(dir.Path());
    ASSERT_TRUE(game.StartRun());
    auto& player = *game.Game()->RealPlayer;
    Strength(player, 20);
    StepInto(player, Entrance(0));
    game.RunFrames(5);
    if (held) game.Touch(PointerAction::Down, {0.5f, 0.7f});
    ASSERT_TRUE(game.RunUntil([&] { return Floor(player) == 1; }, 60 * 3));
    game.RunFrames(2);
    EXPECT_EQ(player.InputController->MotorForce() > 0, held);
    EXPECT_FALSE(player.InputController->LockInput());
  }
}

TEST(BridgeTest, ARacerFallingUnderACrossedBridgesExitIsPutBackOnItsFloor) {
  for (const int floor : {1, 0}) {
    SCOPED_TRACE(floor);
    Testing::TempDir dir;
    PlayerDatabase(dir.Path(), Bridges("10_1_1_0#"));
    Testing::GameSession game(dir.Path());
    ASSERT_TRUE(game.StartRun());
    auto& rival = Opponent(game);
    rival.CharacterInGameData().FloorNumber = floor;
    auto* entrance = Entrance(0).placement->GetComponent<Selvarin::Game::Obstacles::MuscleWayEntrance>();
    const Vec3 under = entrance->exit->GetTransform().Position() - Vec3(0, 10, 0);
    rival.Character->GetTransform().SetPosition(under);
    game.RunFrames(3);
    if (floor == 0) {
      // Not yet across: the trigger leaves it, and like any fallen racer it lands on its own floor.
      EXPECT_TRUE(OnFloor(rival, 0)) << "not yet across: not put on the next floor";
      continue;
    }
    EXPECT_TRUE(OnFloor(rival, 1));
    const auto b = LevelData::GetInstance()->platformDetails.at(1).floor->Bounds();
    EXPECT_GE(b.Max().z - rival.Character->GetTransform().Position().z, 5) << "away from the bridges";
  }
}

// The crossing stops a racer's run; an opponent that only stood at the exit afterwards would wait
// there until some later task happened to start it again.
TEST(BridgeTest, AnOpponentRunsOnFromTheExitOfABridge) {
  Testing::TempDir dir;
  auto changes = Bridges("10_1_1_0#");
  changes.push_back("UPDATE AiDifficulty SET IdleChance = 0");  // no idle pause that would restart it
  PlayerDatabase(dir.Path(), changes);
  Testing::GameSession game(dir.Path());
  ASSERT_TRUE(game.StartRun());
  auto& rival = Opponent(game);
  ASSERT_TRUE(game.RunUntil([&] { return rival.InputController->MotorForce() > 0; }, 60 * 3)) << "it set off";
  Strength(rival, 30);
  StepInto(rival, Entrance(0));
  ASSERT_TRUE(game.RunUntil([&] { return Floor(rival) == 1 && !rival.IsInMiddle; }, 60 * 8));
  const Vec3 landed = rival.Character->GetTransform().Position();
  float farthest = 0;
  game.RunUntil([&] {
    farthest = std::max(farthest, glm::distance(rival.Character->GetTransform().Position(), landed));
    return false;
  }, 60 * 2);
  EXPECT_GT(rival.InputController->MotorForce(), 0);
  EXPECT_GT(farthest, 4) << "it left the exit";
}

TEST(BridgeTest, APlayerWithoutDumbbellsStaysOnTheFloor) {
  Testing::TempDir dir;
  PlayerDatabase(dir.Path(), Bridges("10_1_1_0#"));
  Testing::GameSession game(dir.Path());
  ASSERT_TRUE(game.StartRun());
  auto& player = *game.Game()->RealPlayer;
  Strength(player, 0);
  StepInto(player, Entrance(0));
  game.RunFrames(60);
  EXPECT_FALSE(player.IsInMiddle);
  EXPECT_EQ(Floor(player), 0);
  EXPECT_TRUE(OnFloor(player, 0));
  // Running on into the arch does not take it up the bridge on foot either.
  game.Touch(PointerAction::Down, {0.5f, 0.75f});
  game.RunFrames(15);
  game.Touch(PointerAction::Move, {0.5f, 0.65f});
  game.RunFrames(60 * 4);
  EXPECT_GT(player.InputController->MotorForce(), 0) << "still running at the arch";
  EXPECT_FALSE(player.IsInMiddle);
  EXPECT_TRUE(OnFloor(player, 0));
}

TEST(BridgeTest, AFreeRewardBridgeCarriesOpponentsSlowerAndAVideoBridgeRefusesThem) {
  struct Case {
    BridgeEntranceType kind;
    const char* freeChance;
  };
  for (const Case c : {Case{BridgeEntranceType::FreeRewardBridge, "1"}, Case{BridgeEntranceType::VideoRewardBridge, "0"}}) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    Testing::TempDir dir;
    auto changes = Bridges("10_1_1_0#10_1_1_0#");
    changes.push_back(std::string("UPDATE Level SET CoinBridgeChance = 1, FreeCoinBridgeChance = ") + c.freeChance + " WHERE Id = 1");
    PlayerDatabase(dir.Path(), changes);
    Testing::GameSession game(dir.Path());
    ASSERT_TRUE(game.StartRun());
    int reward = -1, normal = -1;
    for (int i = 0; i < 2; ++i) (Entrance(0, i).bridgeEntranceType == c.kind ? reward : normal) = i;
    ASSERT_GE(reward, 0);
    ASSERT_GE(normal, 0);
    game.RunFrames(120);  // the video sign has had its first look for an ad

    // Two opponents with the same strength, one at each entrance, at the same moment.
    auto& a = Opponent(game, 1);
    auto& b = Opponent(game, 2);
    Strength(a, 30);
    Strength(b, 30);
    StepInto(a, Entrance(0, normal));
    StepInto(b, Entrance(0, reward));
    const double start = Platform::Time::Now();
    double arrivedA = -1, arrivedB = -1;
    bool carriedFromTheReward = false;  // crossing later by the other bridge is its own choice
    game.RunUntil([&] {
      if (Platform::Time::Now() - start < 1 && b.IsInMiddle) carriedFromTheReward = true;
      if (arrivedA < 0 && Floor(a) == 1) arrivedA = Platform::Time::Now() - start;
      if (arrivedB < 0 && Floor(b) == 1) arrivedB = Platform::Time::Now() - start;
      return arrivedA >= 0 && arrivedB >= 0;
    }, 60 * 8);
    ASSERT_GT(arrivedA, 0);
    if (c.kind == BridgeEntranceType::VideoRewardBridge) {
      EXPECT_FALSE(carriedFromTheReward) << "an opponent never uses a video bridge";
      continue;
    }
    ASSERT_GT(arrivedB, 0);
    EXPECT_FLOAT_EQ(b.MuscleWayAutoMover->speed, 20 * 0.65f);
    // The same length at 0.65 of the speed.
    EXPECT_NEAR(arrivedB, arrivedA / 0.65, 0.05);
    EXPECT_EQ(Count(b), 30) << "coin cubes take no dumbbells";
    // The next bridge is crossed at the plain speed again.
    b.CharacterInGameData().FloorNumber = 0;
    StandAt(b, Vec3(0, 0, 0));
    game.RunFrames(5);
    StepInto(b, Entrance(0, normal));
    ASSERT_TRUE(game.RunUntil([&] { return b.IsInMiddle; }, 10));
    EXPECT_FLOAT_EQ(b.MuscleWayAutoMover->speed, 20);
  }
}

// Floor 0 with two video bridges, and ads that fill at once and play for `adSeconds`.
void VideoBridgesLevel(const fs::path& dir, int adSeconds) {
  std::ofstream(dir / "services.json") << fmt::format(
      R"({{"ads": {{"consent": "not_applicable", "fill_rate": 1, "load_seconds": 0.2, "ad_seconds": {}}}}})", adSeconds);
  auto changes = Bridges("10_1_1_0#10_1_1_0#");
  changes.push_back("UPDATE Level SET CoinBridgeChance = 1, FreeCoinBridgeChance = 0 WHERE Id = 1");
  PlayerDatabase(dir, changes);
}

TEST(BridgeTest, AVideoBridgeTakesThePlayerAcrossOnceTheVideoIsWatched) {
  Testing::TempDir dir;
  VideoBridgesLevel(dir.Path(), 1);
  Testing::GameSession game(dir.Path());
  ASSERT_TRUE(game.StartRun());
  const int video = Entrance(0, 0).bridgeEntranceType == BridgeEntranceType::VideoRewardBridge ? 0 : 1;
  auto* entrance = Entrance(0, video).placement->GetComponent<Selvarin::Game::Obstacles::MuscleWayEntrance>();
  ASSERT_TRUE(game.RunUntil([&] { return entrance->IsRewardVideoReady(); }, 60 * 6)) << "the video sign shows";
  auto& player = *game.Game()->RealPlayer;
  Strength(player, 10);
  StepInto(player, Entrance(0, video));
  game.RunFrames(3);
  EXPECT_TRUE(player.IsInMiddle) << "held still while the video plays";
  EXPECT_EQ(Floor(player), 0);
  ASSERT_TRUE(game.RunUntil([&] { return player.CharacterInGameData().IsOnRewardBridge; }, 60 * 4)) << "rewarded";
  EXPECT_FLOAT_EQ(player.MuscleWayAutoMover->speed, 20 * 0.65f);
  ASSERT_TRUE(game.RunUntil([&] { return Floor(player) == 1; }, 60 * 4));
  EXPECT_FALSE(player.CharacterInGameData().IsOnRewardBridge) << "off the reward bridge on arrival";
  EXPECT_EQ(Count(player), 10) << "coin cubes take no dumbbells";

  // Rewarded once: back on floor 0 the entrance no longer takes the player.
  player.CharacterInGameData().FloorNumber = 0;
  StandAt(player, Vec3(0, 0, 0));
  game.RunFrames(5);
  StepInto(player, Entrance(0, video));
  game.RunFrames(30);
  EXPECT_FALSE(player.IsInMiddle);
  EXPECT_EQ(Floor(player), 0);
}

std::vector<nlohmann::json> MetricsEvents(const fs::path& dir) {
  std::vector<nlohmann::json> events;
  Platform::DiskWriter::Shared().Drain();  // the lines are written off the frame thread
  std::ifstream in(dir / "analytics" / "metrics.jsonl");
  for (std::string line; std::getline(in, line);)
    if (auto json = nlohmann::json::parse(line); json["kind"] == "event") events.push_back(json);
  return events;
}

// An opponent takes the finish while the player is still on floor 0's bridge: the race was lost
// before the player lands, so the landing starts no stage, and no guard's label comes back.
TEST(BridgeTest, APlayerLandingAfterTheRaceIsLostReportsNoStageAndTheGuardsLabelsStayHidden) {
  Testing::TempDir dir;
  PlayerDatabase(dir.Path(), Bridges("15_1_1_0#", "10_1_1_0#"));
  Testing::GameSession game(dir.Path());
  ASSERT_TRUE(game.StartRun());
  auto& player = *game.Game()->RealPlayer;
  auto& rival = Opponent(game);
  auto* end = Selvarin::Game::Managers::EndGameManager::GetInstance();
  game.RunFrames(70);  // the cubes rise and show their labels
  std::vector<Selvarin::Game::World::BridgeCube*> cubes;
  for (const auto& cube : LevelData::GetInstance()->bodyGuardCubes)
    if (auto* c = cube.Get()) cubes.push_back(c);
  ASSERT_EQ(cubes.size(), 2u);
  for (auto* cube : cubes) EXPECT_TRUE(cube->canvas->ActiveInHierarchy()) << "a guard's level shows in the race";
  Strength(player, 30);
  Strength(rival, 30);
  rival.CharacterInGameData().FloorNumber = 1;
  StepInto(rival, Entrance(1));
  StepInto(player, Entrance(0));
  ASSERT_TRUE(game.RunUntil([&] { return end->IsGameFinished(); }, 60 * 6));
  EXPECT_FALSE(end->IsWin());
  EXPECT_TRUE(player.IsInMiddle) << "still crossing";
  const int stages = Selvarin::Database::AnalyticsDataService::GetInstance(0).GetPlayerAnalytics().totalStagesCount;
  ASSERT_TRUE(game.RunUntil([&] { return Floor(player) == 1; }, 60 * 6));
  game.RunFrames(60 * 4);  // both beaten guards have stood up again

  const auto events = MetricsEvents(dir.Path());
  const auto finish = std::find_if(events.begin(), events.end(), [](const auto& e) { return e["event"] == "level_finish"; });
  ASSERT_NE(finish, events.end());
  for (auto e = finish; e != events.end(); ++e)
    EXPECT_NE((*e)["event"].get<std::string>().rfind("stage_", 0), 0u) << "after the finish: " << e->dump();
  EXPECT_EQ(Selvarin::Database::AnalyticsDataService::GetInstance(0).GetPlayerAnalytics().totalStagesCount, stages);
  for (auto* cube : cubes) EXPECT_FALSE(cube->canvas->ActiveInHierarchy()) << "no guard's label after the finish";
}

// An opponent wins while the player is on a bridge: just past its entrance, in the middle of the
// crossing or just before its exit. The lose camera at the winner's shoulder keeps the view: the
// crossing does not hand it back to the follow camera at the exit or the landing.
TEST(BridgeTest, ARaceLostDuringThePlayersCrossingKeepsTheLoseCamera) {
  for (const int rivalLead : {44, 0, -40}) {  // frames the rival steps onto its bridge before the player
    SCOPED_TRACE(rivalLead);
    Testing::TempDir dir;
    PlayerDatabase(dir.Path(), Bridges("30_1_1_0#", "10_1_1_0#"));
    Testing::GameSession game(dir.Path());
    ASSERT_TRUE(game.StartRun());
    auto& player = *game.Game()->RealPlayer;
    auto& rival = Opponent(game);
    auto* end = Selvarin::Game::Managers::EndGameManager::GetInstance();
    game.RunFrames(70);
    Strength(player, 30);
    Strength(rival, 30);
    rival.CharacterInGameData().FloorNumber = 1;
    Testing::ViewChanges views;
    auto run = [&](int frames) {
      for (int i = 0; i < frames; ++i) {
        game.RunFrames(1);
        views.Sample();
      }
    };
    auto& first = rivalLead >= 0 ? rival : player;
    StepInto(first, rivalLead >= 0 ? Entrance(1) : Entrance(0));
    run(std::abs(rivalLead));
    if (rivalLead >= 0) StepInto(player, Entrance(0));
    else StepInto(rival, Entrance(1));
    ASSERT_TRUE(game.RunUntil([&] {
      views.Sample();
      return end->IsGameFinished();
    }, 60 * 6));
    ASSERT_FALSE(end->IsWin());
    EXPECT_TRUE(player.IsInMiddle) << "the player is on its way over the bridge";
    int otherFrames = 0;
    ASSERT_TRUE(game.RunUntil([&] {
      views.Sample();
      if (Platform::FollowCamera::Active() != end->cameraLoose.Get()) ++otherFrames;
      return Floor(player) == 1;
    }, 60 * 6)) << "the player lands";
    for (int i = 0; i < 90; ++i) {
      game.RunFrames(1);
      views.Sample();
      if (Platform::FollowCamera::Active() != end->cameraLoose.Get()) ++otherFrames;
    }
    EXPECT_EQ(otherFrames, 0) << "frames of another camera after the loss";
    EXPECT_FALSE(player.IsInMiddle) << "landed: off the bridge";
    EXPECT_TRUE(player.InputController->LockInput()) << "the race is over";
    EXPECT_FALSE(views.High()) << "close on the winner at the end";
    EXPECT_GE(views.ShortestHold(), 1.0) << views.Shortest();
  }
}

// The player on a video bridge closes the video early: it stays on its floor, free to run, and
// the entrance offers the video again.
TEST(BridgeTest, APlayerWhoCancelsAVideoBridgesVideoStaysOnTheFloorAndMayTryAgain) {
  Testing::TempDir dir;
  VideoBridgesLevel(dir.Path(), 2);
  Testing::GameSession game(dir.Path());
  ASSERT_TRUE(game.StartRun());
  const int video = Entrance(0, 0).bridgeEntranceType == BridgeEntranceType::VideoRewardBridge ? 0 : 1;
  auto* entrance = Entrance(0, video).placement->GetComponent<Selvarin::Game::Obstacles::MuscleWayEntrance>();
  auto& player = *game.Game()->RealPlayer;
  Strength(player, 10);
  for (int attempt = 1; attempt <= 2; ++attempt) {
    SCOPED_TRACE(attempt);
    ASSERT_TRUE(game.RunUntil([&] { return entrance->IsRewardVideoReady(); }, 60 * 6)) << "the video sign shows";
    StandAt(player, Vec3(0, 0, 0));
    game.RunFrames(5);
    StepInto(player, Entrance(0, video));
    ASSERT_TRUE(game.RunUntil([] { return Platform::Services::LocalAds().IsShowingAd(); }, 60 * 8)) << "the video plays";
    EXPECT_TRUE(player.InputController->LockInput()) << "held still while it plays";
    game.RunFrames(20);
    game.TapCentre(Platform::CurrentAdOverlay()->CloseButton().GetObject());
    ASSERT_TRUE(game.RunUntil([] { return !Platform::Services::LocalAds().IsShowingAd(); }, 60));
    game.RunFrames(60);
    EXPECT_FALSE(player.IsInMiddle);
    EXPECT_FALSE(player.InputController->LockInput()) << "free to run again";
    EXPECT_FALSE(player.CharacterInGameData().IsOnRewardBridge);
    EXPECT_EQ(Floor(player), 0);
    EXPECT_TRUE(OnFloor(player, 0));
    EXPECT_GE(Count(player), 10) << "nothing taken";
  }
}

TEST(BridgeTest, TheFirstRacerPastTheLastFloorDecidesTheRaceOnce) {
  for (const bool playerFirst : {true, false}) {
    SCOPED_TRACE(playerFirst);
    Testing::TempDir dir;
    PlayerDatabase(dir.Path(), Bridges("10_1_1_0#", "10_1_1_0#"));
    Testing::GameSession game(dir.Path());
    ASSERT_TRUE(game.StartRun());
    auto& player = *game.Game()->RealPlayer;
    auto& rival = Opponent(game);
    auto* end = Selvarin::Game::Managers::EndGameManager::GetInstance();
    for (auto* racer : {&player, &rival}) {
      Strength(*racer, 30);
      racer->CharacterInGameData().FloorNumber = 1;
    }
    auto& first = playerFirst ? player : rival;
    auto& second = playerFirst ? rival : player;
    StepInto(first, Entrance(1));
    game.RunFrames(20);
    StepInto(second, Entrance(1));
    ASSERT_TRUE(game.RunUntil([&] { return Floor(second) == 2; }, 60 * 6));
    EXPECT_TRUE(end->IsGameFinished());
    EXPECT_EQ(end->IsWin(), playerFirst);
    EXPECT_TRUE(first.CharacterInGameData().IsWin);
    EXPECT_FALSE(second.CharacterInGameData().IsWin) << "the race was decided already";
    EXPECT_EQ(Floor(first), 2) << "the number of floors";
    // The winner walks onto the finish stage.
    game.RunFrames(60 * 3);
    const Vec3 goal = LevelData::GetInstance()->finishStageController->endPosition->GetTransform().Position();
    EXPECT_LT(glm::distance(first.Character->GetTransform().Position(), goal), 2.5f);
  }
}

template <class T>
T* OnFloor0() {
  auto& floor = LevelData::GetInstance()->platformDetails.at(0).platformController->GetObject();
  return floor.GetComponentInChildren<T>(true);
}

// Two bridges off floor 0: a trap lies before the first, a wall of strength 10 closes the second.
std::vector<std::string> TrapAndWall() {
  auto changes = Bridges("10_1_1_0#10_1_1_0#");
  changes.push_back("UPDATE PlatformDetail SET Obstacles = 'Trap_0#Wall_1_10#' WHERE Id = 1");
  return changes;
}

TEST(BridgeTest, AWallBreaksOnlyAboveItsStrengthAndTheBreakerPaysTwice) {
  struct Case {
    int count;
    bool breaks;
    int left;
  };
  for (const Case c : {Case{10, false, 10}, Case{11, true, 0}, Case{30, true, 10}}) {
    SCOPED_TRACE(c.count);
    Testing::TempDir dir;
    PlayerDatabase(dir.Path(), TrapAndWall());
    Testing::GameSession game(dir.Path());
    ASSERT_TRUE(game.StartRun());
    auto* wall = OnFloor0<Selvarin::Game::Obstacles::BrickingWall>();
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(wall->muscleCount, 10);
    const Platform::Ref<Platform::Object> wallObject = wall->GetObject();
    auto& player = *game.Game()->RealPlayer;
    Strength(player, c.count);
    StandAt(player, wall->GetTransform().Position() - Vec3(0, 0, 0.9f));
    game.RunFrames(3);
    EXPECT_EQ(wall->IsDestroying(), c.breaks);
    EXPECT_EQ(Count(player), c.left);
    game.RunFrames(60 * 7);
    EXPECT_EQ(!wallObject, c.breaks) << "a broken wall is gone after its bricks have flown";
  }
}

TEST(BridgeTest, AWallTouchedByAWeakRacerStillBreaksForAStrongOne) {
  Testing::TempDir dir;
  PlayerDatabase(dir.Path(), TrapAndWall());
  Testing::GameSession game(dir.Path());
  ASSERT_TRUE(game.StartRun());
  auto* wall = OnFloor0<Selvarin::Game::Obstacles::BrickingWall>();
  auto& weak = Opponent(game);
  auto& player = *game.Game()->RealPlayer;
  Strength(weak, 4);
  Strength(player, 25);
  const Vec3 before = wall->GetTransform().Position() - Vec3(0, 0, 0.9f);
  StandAt(weak, before + Vec3(-2, 0, 0));
  game.RunFrames(3);
  EXPECT_FALSE(wall->IsDestroying());
  EXPECT_EQ(Count(weak), 4);
  StandAt(player, before + Vec3(2, 0, 0));
  game.RunFrames(3);
  EXPECT_TRUE(wall->IsDestroying());
  EXPECT_EQ(Count(player), 5);
}

TEST(BridgeTest, AWallClosesOnlyTheBridgeItStandsBefore) {
  Testing::TempDir dir;
  PlayerDatabase(dir.Path(), TrapAndWall());
  Testing::GameSession game(dir.Path());
  ASSERT_TRUE(game.StartRun());
  auto* wall = OnFloor0<Selvarin::Game::Obstacles::BrickingWall>();
  ASSERT_NE(wall, nullptr);
  // As wide as its bridge's door, and in front of that door alone.
  const auto across = wall->GetObject().GetComponent<Platform::Collider>()->Bounds();
  const auto door = Entrance(0, 1).placement->GetComponent<Platform::Collider>()->Bounds();
  EXPECT_NEAR(across.Size().x, door.Size().x, 1.0f);
  EXPECT_NEAR(across.center.x, door.center.x, 0.5f);
  // A racer at the wall's line before the other bridge walks on untouched.
  auto& player = *game.Game()->RealPlayer;
  Strength(player, 30);
  const Vec3 other = Entrance(0, 0).placement->GetTransform().Position();
  StandAt(player, Vec3(other.x, 0, wall->GetTransform().Position().z - 0.9f));
  game.RunFrames(3);
  EXPECT_FALSE(wall->IsDestroying());
  EXPECT_EQ(Count(player), 30);
}

TEST(BridgeTest, ATrapBlastsEveryoneOnItOnceAndCountsThePlayersHit) {
  Testing::TempDir dir;
  PlayerDatabase(dir.Path(), TrapAndWall());
  Testing::GameSession game(dir.Path());
  ASSERT_TRUE(game.StartRun());
  auto* trap = OnFloor0<Selvarin::Game::Obstacles::PunchTrap>();
  ASSERT_NE(trap, nullptr);
  const Vec3 at = trap->GetTransform().Position();
  auto& player = *game.Game()->RealPlayer;
  auto& rival = Opponent(game, 1);
  auto& late = Opponent(game, 2);
  // The late racer stands where it is put, not off after the dumbbells the blast leaves.
  late.AiController->Deactivate();
  Strength(player, 12);
  Strength(rival, 23);
  Strength(late, 9);
  const int trapHits = Selvarin::Analytics::AnalyticsData::HitByTrapCount;
  StandAt(player, at + Vec3(-0.8f, 0, 0));
  StandAt(rival, at + Vec3(0.8f, 0, 0.3f));
  ASSERT_TRUE(game.RunUntil([&] { return trap->IsExploding(); }, 10));
  ASSERT_TRUE(game.RunUntil([&] { return Count(player) == 0; }, 30));
  game.RunFrames(2);
  for (auto* racer : {&player, &rival}) {
    EXPECT_EQ(Count(*racer), 0);
    EXPECT_EQ(racer->ActionController->CurrentState(), "Hit");
  }
  EXPECT_EQ(Selvarin::Analytics::AnalyticsData::HitByTrapCount, trapHits + 1) << "the player's hit alone";
  // What they carried lies on the floor for anyone: five big dumbbells from each.
  EXPECT_EQ(LevelData::GetInstance()->platformDetails[0].droppedItems.size(), 10u);

  // A racer stepping on while the trap rests is not thrown.
  StandAt(late, at);
  game.RunFrames(30);
  EXPECT_EQ(Count(late), 9);
  EXPECT_EQ(late.ActionController->CurrentState(), "Idle");
}

TEST(BridgeTest, AWallBetweenTheCameraAndThePlayerFadesAndComesBackThreeSecondsAfter) {
  Testing::TempDir dir;
  PlayerDatabase(dir.Path(), Bridges("10_1_1_0#"));
  Testing::GameSession game(dir.Path());
  ASSERT_TRUE(game.StartRun());
  auto& player = *game.Game()->RealPlayer;
  // Floor 1's near wall row, away from the bridge's door: the player stands just in front of it.
  auto& floor1 = *LevelData::GetInstance()->platformDetails.at(1).platformController;
  const Vec3 rowStart = floor1.entranceWallStart->GetTransform().Position();
  Platform::Object* wall = nullptr;
  for (const auto& w : floor1.generatedWalls)
    if (w && std::abs(w->GetTransform().Position().z - rowStart.z) < 0.5f && w->GetTransform().Position().x < -8) wall = w.Get();
  ASSERT_NE(wall, nullptr);
  auto* see = wall->GetComponent<Selvarin::Game::Obstacles::AutoTransparent>();
  auto* renderer = wall->GetComponent<Platform::MeshRenderer>();
  ASSERT_NE(see, nullptr);
  const auto opaque = renderer->Materials();
  player.CharacterInGameData().FloorNumber = 1;
  const Vec3 behindWall(wall->GetTransform().Position().x, 0.05f, rowStart.z + 0.9f);
  StandAt(player, behindWall);
  ASSERT_TRUE(game.RunUntil([&] { return see->IsTransparent(); }, 120)) << "the camera's look meets the wall";
  EXPECT_TRUE(renderer->Materials().at(0)->transparent);
  game.RunFrames(60);
  EXPECT_TRUE(see->IsTransparent()) << "still in the way";

  // Out of the way: transparent for 3 s more, then its own look again.
  StandAt(player, behindWall + Vec3(0, 0, 20));
  game.RunFrames(1);
  const double left = Platform::Time::Now();
  game.RunUntil([&] { return !see->IsTransparent(); }, 60 * 5);
  EXPECT_NEAR(Platform::Time::Now() - left, 3, 0.1);
  EXPECT_EQ(renderer->Materials(), opaque);
}

TEST(BridgeTest, AStrongPlayerRunningIntoAWallSeesTheWallItSinksIntoFadeAndTheOthersStay) {
  Testing::TempDir dir;
  PlayerDatabase(dir.Path(), Bridges("10_1_1_0#"));
  Testing::GameSession game(dir.Path());
  ASSERT_TRUE(game.StartRun());
  auto& player = *game.Game()->RealPlayer;
  Strength(player, 77);
  ASSERT_EQ(player.CharacterInGameData().Level, 11);
  // Floor 0's far row: one wall each side of the bridge's door.
  auto& floor0 = *LevelData::GetInstance()->platformDetails.at(0).platformController;
  const float farRow = floor0.exitWallStart->GetTransform().Position().z;
  Platform::Object* ahead = nullptr;
  Platform::Object* across = nullptr;
  for (const auto& w : floor0.generatedWalls)
    if (w && std::abs(w->GetTransform().Position().z - farRow) < 0.5f) (w->GetTransform().Position().x > 0 ? ahead : across) = w.Get();
  ASSERT_NE(ahead, nullptr);
  ASSERT_NE(across, nullptr);
  auto* aheadFade = ahead->GetComponent<Selvarin::Game::Obstacles::AutoTransparent>();
  auto* acrossFade = across->GetComponent<Selvarin::Game::Obstacles::AutoTransparent>();
  const auto wallFace = ahead->GetComponent<Platform::Collider>()->Bounds();
  const float x = wallFace.center.x;

  // Well short of the wall, nothing ahead fades; then the finger runs the player into it.
  StandAt(player, Vec3(x, 0, farRow - 10));
  game.RunFrames(30);
  EXPECT_FALSE(aheadFade->IsTransparent());
  game.Touch(PointerAction::Down, {0.5f, 0.75f});
  game.RunFrames(2);
  game.Touch(PointerAction::Move, {0.5f, 0.6f});
  const auto* body = player.Character->GetComponent<Platform::Collider>();
  ASSERT_TRUE(game.RunUntil([&] { return body->Bounds().Max().z > wallFace.Min().z - 0.1f; }, 60 * 4)) << "the player reaches the wall";
  game.RunFrames(30);
  // Stopped by its collider, yet drawn well into the wall: the belly ahead of the feet.
  EXPECT_LT(body->Bounds().Max().z, wallFace.Min().z + 0.1f);
  EXPECT_GT(player.CharacterParts->bodyMesh->WorldBounds().max.z, wallFace.Min().z + 0.3f) << "the drawn body sinks in";
  EXPECT_TRUE(aheadFade->IsTransparent()) << "the wall the player presses into";
  EXPECT_TRUE(ahead->GetComponent<Platform::MeshRenderer>()->Materials().at(0)->transparent);
  EXPECT_FALSE(acrossFade->IsTransparent()) << "the wall beyond the door";
  game.Touch(PointerAction::Up, {0.5f, 0.6f});
}

TEST(BridgeTest, ThrowForcesGrowWithTheLevelGapAndTheGuardsPlace) {
  // A beaten guard flies 1500 farther per level of advantage, for at most 8 levels.
  EXPECT_FLOAT_EQ(Selvarin::Game::Obstacles::BeatingForce(3000, 3, 3), 3000);
  EXPECT_FLOAT_EQ(Selvarin::Game::Obstacles::BeatingForce(3000, 5, 3), 6000);
  EXPECT_FLOAT_EQ(Selvarin::Game::Obstacles::BeatingForce(3000, 30, 3), 3000 + 12000);
  // A level-5 guard at place 2 kicking a level-3 racer.
  EXPECT_FLOAT_EQ(Selvarin::Game::Obstacles::KickForce(5, 3, 2), 2 * 4000 + 2 * 4500 + 25000);
}

}  // namespace
