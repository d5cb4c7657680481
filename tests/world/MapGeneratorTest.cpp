// The map's geometry: wall rows and their openings, bridges of cubes with their bodyguards or
// coin boxes, entrances and exits, floor spacing, and a real level built from the shipped data.
#include <algorithm>
#include <stdexcept>
#include <string>

#include "content/world/WorldTemplates.h"
#include "persistence/ContentRules.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Text.h"
#include "world/BodyGuard.h"
#include "world/BridgeCube.h"
#include "world/CoinBoxController.h"
#include "world/FinishStageController.h"
#include "world/MuscleWayEntrance.h"
#include "world/PlatformController.h"
#include "world/WorldUtility.h"
#include "world/WorldFixture.h"

namespace Testing {
namespace {

using Platform::Object;
using Platform::Vec3;
using Selvarin::Game::Managers::BridgeEntranceType;
using Selvarin::Game::World::BodyGuard;
using Selvarin::Game::World::BridgeCube;
using Selvarin::Game::World::BridgeDoorDetail;
using Selvarin::Game::World::CoinBoxController;
using Selvarin::Game::World::MuscleWayComeBackTrigger;
using Selvarin::Game::World::MuscleWayEntrance;
using Selvarin::Game::World::PlatformController;
using Tables::BridgeType;
namespace Utility = SelvarinKit::Utility::GameUtility;

constexpr float kEps = 1e-3f;

// Measures what is drawn, in world space, so scaling by parents is included.
Platform::Aabb BoundsOf(const Object& o) { return Utility::FirstRendererBounds(o); }

// A bare floor of the given width, 60 deep, with its rows starting at x = -width / 2.
PlatformController& MakeFloor(Platform::Scene& scene, float width) {
  Object& root = scene.CreateObject("Test Floor");
  auto& platform = root.AddComponent<PlatformController>();
  Object& plane = scene.CreateObject("Plane", &root.GetTransform());
  plane.AddComponent<Platform::BoxCollider>(Vec3(width, 1, 60));
  platform.plane = plane;
  Object& exitStart = scene.CreateObject("Exit Wall Start", &root.GetTransform());
  // The floor is 60 deep and centred on its root, so its far edge is at z 30 and its near edge at
  // -30. Both rows start on the same side and run towards positive x.
  exitStart.GetTransform().SetLocalPosition(Vec3(-width / 2, 0, 30));
  Object& entranceStart = scene.CreateObject("Entrance Wall Start", &root.GetTransform());
  entranceStart.GetTransform().SetLocalPosition(Vec3(-width / 2, 0, -30));
  platform.exitWallStart = exitStart;
  platform.entranceWallStart = entranceStart;
  platform.aroundCube = Platform::Templates::Find("AroundCube");
  return platform;
}

// The wall segments as (from, to) along x, relative to the row's start.
std::vector<std::pair<float, float>> WallSpans(const PlatformController& platform, float rowStart) {
  // The spans keep the order of generatedWalls, and the tests compare them by index, so the floor
  // must create its walls from the row's start onwards.
  std::vector<std::pair<float, float>> spans;
  for (const auto& wall : platform.generatedWalls) {
    const auto b = BoundsOf(*wall);
    // Taking off the row's start makes floors of different widths comparable: on a floor 50 wide,
    // a wall from -25 to -13 becomes 0 to 12.
    spans.emplace_back(b.min.x - rowStart, b.max.x - rowStart);
  }
  return spans;
}

TEST_F(WorldTest, ExitWallRowsLeaveOneOpeningPerBridgeAtTheComputedGaps) {
  struct Case {
    float width;
    std::vector<float> bridges;
    float sideMargin;
    std::vector<std::pair<float, float>> openings;  // from the row's start
  };
  // Two bridges of 10 on a width of 40 leave 20 for three equal gaps, as a margin of 1 makes the
  // side gaps as wide as the inner one.
  const float g = 20.0f / 3;
  // The inner gap is the free width divided by (bridges - 1 + 2 x margin), and a side gap is
  // margin times that. For width 70 with bridges 15 and 30, 25 is free: 25 / (1 + 4) = 5 inside
  // and 10 at each side. With one bridge the margin cancels out, so half the free width lies on
  // each side.
  const std::vector<Case> cases = {
      {40, {10}, 2, {{15, 25}}},                    // one bridge: every gap equal, whatever the margin
      {40, {10}, 5, {{15, 25}}},
      {50, {10, 10}, 2, {{12, 22}, {28, 38}}},      // inner gap 30 / 5 = 6, side gaps 12
      {40, {10, 10}, 1, {{g, g + 10}, {2 * g + 10, 2 * g + 20}}},
      {70, {15, 30}, 2, {{10, 25}, {30, 60}}},      // 25 / 5 = 5 inside, 10 at the sides
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("width " + std::to_string(c.width) + ", " + std::to_string(c.bridges.size()) + " bridges, margin " +
                 std::to_string(c.sideMargin));
    // Each case gets its own floor, so the walls counted below belong to this case alone.
    PlatformController& floor = MakeFloor(Scene(), c.width);
    std::vector<Tables::BridgeDetail> bridges;
    // The number behind a BridgeType is the bridge's width, which is why a width can be cast
    // straight to the type.
    for (float size : c.bridges) bridges.push_back(Bridge(static_cast<BridgeType>(static_cast<int>(size)), 1));
    const auto doors = floor.CreateExitWalls(bridges, c.sideMargin);
    ASSERT_EQ(doors.size(), c.openings.size());
    const float start = -c.width / 2;
    for (size_t i = 0; i < doors.size(); ++i) {
      // The doors are in world coordinates while the table counts from the row's start, so the
      // start is taken off first.
      EXPECT_NEAR(doors[i].startPosition.x - start, c.openings[i].first, kEps);
      EXPECT_NEAR(doors[i].endPosition.x - start, c.openings[i].second, kEps);
      EXPECT_NEAR(doors[i].middlePosition.x, (doors[i].startPosition.x + doors[i].endPosition.x) / 2, kEps);
      EXPECT_FLOAT_EQ(doors[i].middlePosition.z, 30);
    }
    // The walls fill exactly what the openings leave: from the row's start to its full width.
    const auto walls = WallSpans(floor, start);
    // Openings only separate walls, so n bridges need n + 1 segments, counting one at each side.
    ASSERT_EQ(walls.size(), c.bridges.size() + 1);
    EXPECT_NEAR(walls.front().first, 0, kEps);
    EXPECT_NEAR(walls.back().second, c.width, kEps);
    for (size_t i = 0; i < doors.size(); ++i) {
      // Opening i lies between walls i and i + 1. Checking both of its edges rules out a wall that
      // overlaps the opening as well as one that stops short of it.
      EXPECT_NEAR(walls[i].second, c.openings[i].first, kEps);
      EXPECT_NEAR(walls[i + 1].first, c.openings[i].second, kEps);
    }
  }
}

TEST_F(WorldTest, EntranceWallRowsOpenWhereThePreviousFloorsDoorsAre) {
  PlatformController& floor = MakeFloor(Scene(), 50);
  // These doors carry z 30, as they would on the floor before. The new row may take only their x
  // and must stand on its own entrance line at -30.
  const auto door = [](float from, float to) {
    return BridgeDoorDetail{.startPosition = {from, 0, 30}, .endPosition = {to, 0, 30}, .middlePosition = {(from + to) / 2, 0, 30}};
  };
  floor.CreateEntranceWalls({door(-13, -3), door(3, 13)});
  // Counted from the row's start at -25, the door from -13 to -3 opens 12 to 22 and the one from 3
  // to 13 opens 28 to 38; the walls are what remains of the 50.
  EXPECT_EQ(WallSpans(floor, -25), (std::vector<std::pair<float, float>>{{0, 12}, {22, 28}, {38, 50}}));
  for (const auto& wall : floor.generatedWalls) EXPECT_FLOAT_EQ(wall->GetTransform().Position().z, -30);

  PlatformController& first = MakeFloor(Scene(), 40);
  // The first floor has no floor before it, so without doors the row must be a single closed wall.
  first.CreateEntranceWalls({});
  EXPECT_EQ(WallSpans(first, -20), (std::vector<std::pair<float, float>>{{0, 40}}));
}

TEST_F(WorldTest, BodyguardsRiseInLevelAlongTheBridgeAndTheEntranceNeedsTheirSum) {
  // Six cubes, with the first guard at level 1 and each next one 3 higher: guard q has level 1 +
  // 3q.
  BuildMap({Floor(1, {Bridge(BridgeType::Small, 6, 1, 3)})});
  ASSERT_EQ(levelData->bodyGuardCubes.size(), 6u);
  const auto& entrance = levelData->platformDetails[0].entrances.at(0);
  EXPECT_EQ(entrance.bridgeEntranceType, BridgeEntranceType::NormalBridge);
  // The sum of all six guards: 1 + 4 + 7 + 10 + 13 + 16 = 51.
  EXPECT_EQ(entrance.levelNeed, 51);

  const int levels[] = {1, 4, 7, 10, 13, 16};
  for (int q = 0; q < 6; ++q) {
    SCOPED_TRACE("bodyguard " + std::to_string(q));
    BridgeCube& cube = *levelData->bodyGuardCubes[static_cast<size_t>(q)];
    auto* guard = cube.middleObject->GetComponentInChildren<BodyGuard>();
    ASSERT_NE(guard, nullptr);
    EXPECT_EQ(guard->levelNeedToDestroy, levels[q]);
    EXPECT_EQ(guard->currentPosition, q);
    EXPECT_EQ(guard->isLastBodyGuard, q == 5);
    EXPECT_EQ(guard->floorNumber, 0);
    EXPECT_EQ(guard->bridgeCube.Get(), &cube);
    // The cubes fill the bridge from the door onwards, their decks flush with the floor.
    const auto b = BoundsOf(cube.GetObject());
    EXPECT_NEAR(b.Size().x, 10, kEps);
    // Each cube is 10 deep and the first begins at the floor's edge, z 30, so cube 2 begins at z
    // 50.
    EXPECT_NEAR(b.min.z, 30 + 10.0f * static_cast<float>(q), kEps);
    EXPECT_NEAR(b.max.y, 0, kEps);
    // The bodyguard grows with its level up to level 11; the label shows the real level.
    const float scale = 1 + static_cast<float>(std::min(11, levels[q])) * levelData->scalePerLevel;
    // Level 4 gives 1 + 4 x 0.15 = 1.6. Levels 13 and 16 both stop at 1 + 11 x 0.15 = 2.65, so the
    // last two guards are equally big.
    EXPECT_NEAR(cube.middleObject->GetTransform().LossyScale().x, scale, kEps);
    EXPECT_TRUE(cube.middleObject->ActiveSelf());
    // The label sits on a canvas that is switched off, so the search is told to look at inactive
    // children too.
    EXPECT_EQ(cube.GetObject().GetComponentInChildren<Platform::Ui::Text>(true)->GetText(), std::to_string(levels[q]));
    EXPECT_FALSE(cube.canvas->ActiveSelf());
  }
  EXPECT_NEAR(levelData->scalePerLevel, 0.15f, 1e-6f);
  EXPECT_NEAR(levelData->bodyGuardCubes[5]->middleObject->GetTransform().LossyScale().y, 2.65f, kEps);
}

TEST_F(WorldTest, ACoinBridgeNeedsTwoBridgesAndCarriesCoinBoxesInsteadOfBodyguards) {
  struct Case {
    int bridges;
    float freeChance;
    BridgeEntranceType coinKind;
  };
  // The chance of a coin bridge is 1 in every case, so the number of bridges alone decides whether
  // one appears. The free chance then picks the kind: 0 always gives the video bridge, 1 always
  // the free one.
  for (const Case c : {Case{1, 0, BridgeEntranceType::NormalBridge}, Case{2, 0, BridgeEntranceType::VideoRewardBridge},
                       Case{3, 1, BridgeEntranceType::FreeRewardBridge}}) {
    SCOPED_TRACE(std::to_string(c.bridges) + " bridges");
    const Tables::Level level{.id = 1, .coinBridgeChance2 = 1, .freeCoinBridgeChance2 = c.freeChance,
                              .coinPackAmount2 = 20, .coinPackPerCubeStartRange2 = 3, .coinPackPerCubeEndRange2 = 4};
    BuildMap({Floor(1, std::vector<Tables::BridgeDetail>(static_cast<size_t>(c.bridges), Bridge(BridgeType::Small, 2)))},
             level);
    const auto& entrances = levelData->platformDetails.at(0).entrances;
    ASSERT_EQ(entrances.size(), static_cast<size_t>(c.bridges));
    int coinBridges = 0;
    for (size_t i = 0; i < entrances.size(); ++i) {
      const bool coin = entrances[i].bridgeEntranceType != BridgeEntranceType::NormalBridge;
      // The kind is held twice, in the level data and on the entrance itself, and the two must
      // agree.
      auto& muscleWay = *entrances[i].placement->GetComponent<MuscleWayEntrance>();
      EXPECT_EQ(muscleWay.bridgeEntranceType, entrances[i].bridgeEntranceType);
      if (!coin) {
        // Two guards, the first at level 1 and the second 3 higher: 1 + 4 = 5.
        EXPECT_EQ(entrances[i].levelNeed, 2 * 1 + 3);
        continue;
      }
      ++coinBridges;
      EXPECT_EQ(entrances[i].bridgeEntranceType, c.coinKind);
      EXPECT_EQ(entrances[i].levelNeed, 0);  // nobody guards a coin bridge
      for (size_t q = 0; q < 2; ++q) {
        // The cubes of all bridges share one flat list in bridge order, two for each bridge here:
        // the second cube of bridge 2 is at index 5.
        BridgeCube& cube = *levelData->bodyGuardCubes[i * 2 + q];
        auto* box = cube.middleObject->GetComponentInChildren<CoinBoxController>();
        ASSERT_NE(box, nullptr);
        // The search covers inactive children as well, so a guard that was only switched off would
        // be found too.
        EXPECT_EQ(cube.middleObject->GetComponentInChildren<BodyGuard>(true), nullptr);
        EXPECT_TRUE(box->isOnBridge);
        // 20 coins times 3 packs. The range of 3 to 4 leaves out its end, so 3 is the only
        // possible amount and the size can be checked exactly.
        EXPECT_EQ(box->coinPackSize, 60);
        EXPECT_TRUE(cube.middleObject->ActiveInHierarchy());
      }
    }
    // Even with three bridges and a certain chance, a floor gets no more than one coin bridge.
    EXPECT_EQ(coinBridges, c.bridges >= 2 ? 1 : 0);
    EXPECT_EQ(levelData->bodyGuardCubes.size(), static_cast<size_t>(2 * c.bridges));
  }
}

TEST_F(WorldTest, AVideoRewardEntranceIsAQuarterOfTheBridgesWidthScaledUniformly) {
  const Tables::Level level{.coinBridgeChance2 = 1, .freeCoinBridgeChance2 = 0};
  BuildMap({Floor(1, {Bridge(BridgeType::Medium, 2), Bridge(BridgeType::Medium, 2)})}, level);
  const auto& entrances = levelData->platformDetails[0].entrances;
  // Which of the two becomes the coin bridge is left open, so each entrance is judged by its own
  // kind.
  for (const auto& entrance : entrances) {
    const Vec3 scale = entrance.placement->GetTransform().LocalScale();
    const float width = BoundsOf(*entrance.placement).Size().x;
    if (entrance.bridgeEntranceType == BridgeEntranceType::VideoRewardBridge) {
      // A quarter of 15 is 3.75. All three axes share one scale, so this entrance keeps its
      // proportions, while a normal one is stretched across only.
      EXPECT_NEAR(width, 15 * 0.25f, kEps);
      EXPECT_NEAR(scale.y, scale.x, kEps);
      EXPECT_NEAR(scale.z, scale.x, kEps);
    } else {
      EXPECT_NEAR(width, 15, kEps);
      EXPECT_FLOAT_EQ(scale.y, 1);  // only stretched across
      EXPECT_FLOAT_EQ(scale.z, 1);
    }
  }
}

TEST_F(WorldTest, LevelOneFromTheShippedDataLaysItsFloorsBridgesAndFinishWhereTheGeometrySays) {
  CreateMapScene(true);  // builds the player's current level, level 1 for a new player
  const auto& floors = levelData->platformDetails;
  ASSERT_EQ(floors.size(), 2u);
  // Floor 0 is centred on the origin; 60 deep, then a 3 x 10 bridge, so floor 1 sits at z 90.
  EXPECT_FLOAT_EQ(floors[0].platformController->GetTransform().Position().z, 0);
  EXPECT_FLOAT_EQ(floors[1].platformController->GetTransform().Position().z, 90);
  for (const auto& floor : floors) {
    EXPECT_NEAR(floor.floor->GetObject().GetTransform().Position().y, 0, kEps);
    EXPECT_FLOAT_EQ(floor.size, 1);
    // The width the authoring tool fits bridges into.
    EXPECT_FLOAT_EQ(floor.platformController->GetWidth(), Selvarin::Database::ContentLimits::kFloorWidthAtSize1);
  }
  EXPECT_EQ(levelData->blenderSpawnLocations.size(), 6u);
  const auto floor0 = floors[0].floor->Bounds();
  // Spawn points stand above the floor's surface; lowering each by half a unit brings it into the
  // floor's box, so the check tells whether it is over the floor.
  for (const auto& spawn : levelData->blenderSpawnLocations) EXPECT_TRUE(floor0.Contains(spawn->GetTransform().Position() - Vec3(0, 0.5f, 0)));

  // One bridge of 10 in the middle of floor 0; two bridges of 15 on floor 1.
  ASSERT_EQ(floors[0].entrances.size(), 1u);
  ASSERT_EQ(floors[1].entrances.size(), 2u);
  EXPECT_NEAR(floors[0].entrances[0].placement->GetTransform().Position().x, 0, kEps);
  // The entrance ends at the floor's far edge, where the bridge takes over.
  EXPECT_NEAR(BoundsOf(*floors[0].entrances[0].placement).max.z, 30, kEps);
  // Three guards with levels 1, 2 and 3. The need is again the sum over the bridge's guards.
  EXPECT_EQ(floors[0].entrances[0].levelNeed, 1 + 2 + 3);
  EXPECT_EQ(floors[1].entrances[0].levelNeed, 2 + 3);
  EXPECT_EQ(floors[1].entrances[1].levelNeed, 1 + 2);
  EXPECT_EQ(levelData->bodyGuardCubes.size(), 3u + 2u + 2u);
  // The bridges fit their floor: no wall hangs past the floor's side or stands in an opening.
  for (const auto& floor : floors) {
    const auto plane = floor.floor->Bounds();
    for (const auto& wall : floor.platformController->generatedWalls) {
      ASSERT_TRUE(wall);
      const auto w = BoundsOf(*wall);
      EXPECT_GE(w.min.x, plane.Min().x - 0.05f);
      EXPECT_LE(w.max.x, plane.Max().x + 0.05f);
      for (const auto& entrance : floor.entrances) {
        const auto door = BoundsOf(*entrance.placement);
        // Each floor has two wall rows 60 apart, for floor 1 at z 60 and z 120. The entrances
        // stand in the far one, so a wall more than 2 away belongs to the near row and may overlap
        // them in x.
        if (std::abs((w.min.z + w.max.z) / 2 - door.max.z) > 2) continue;  // only the exit row meets them
        // A wall is clear of a door if it ends before the door begins or begins after the door
        // ends; 0.05 allows for edges that touch.
        EXPECT_TRUE(w.max.x <= door.min.x + 0.05f || w.min.x >= door.max.x - 0.05f) << "a wall stands in an opening";
      }
    }
  }

  // Each exit lands where its bridge ends: floor 0's at floor 1's near edge.
  for (size_t j = 0; j < floors.size(); ++j)
    for (const auto& entrance : floors[j].entrances) {
      auto& muscleWay = *entrance.placement->GetComponent<MuscleWayEntrance>();
      EXPECT_EQ(muscleWay.floorNumber, static_cast<int>(j));
      ASSERT_TRUE(muscleWay.exit);
      // The trigger at the far end carries the number of the floor the bridge came from, not of
      // the one it leads to.
      EXPECT_EQ(muscleWay.exit->GetComponentInChildren<MuscleWayComeBackTrigger>()->floorNumber, static_cast<int>(j));
    }
  // Floor 1 is centred at z 90 and reaches 30 to each side, so its near edge is at 60.
  EXPECT_NEAR(BoundsOf(*floors[0].entrances[0].placement->GetComponent<MuscleWayEntrance>()->exit).min.z, 60, kEps);

  // The finish stage follows floor 1's 30-long bridges.
  auto* finish = levelData->finishStageController.Get();
  ASSERT_NE(finish, nullptr);
  const auto finishBox = finish->GetObject().GetComponent<Platform::BoxCollider>()->Bounds();
  // The centre of floor 1, then half its depth, then the length of its bridges: 150.
  EXPECT_NEAR(finishBox.Min().z, 90 + 30 + 30, kEps);
  EXPECT_TRUE(Platform::Engine::Current().FindWithTag("StackGenerator") != nullptr);
}

// The last bridges land on the finish stage across its checkered line: the line lies clearly above
// their landing decks, or the two flicker through each other.
TEST_F(WorldTest, TheFinishLineLiesAboveTheLastBridgesLandingDecks) {
  CreateMapScene(true);
  auto* finish = levelData->finishStageController.Get();
  ASSERT_NE(finish, nullptr);
  const Platform::Transform* line = finish->GetTransform().Find("Finish Line");
  ASSERT_NE(line, nullptr);
  const auto l = BoundsOf(line->GetObject());
  int under = 0;
  for (const auto& entrance : levelData->platformDetails.back().entrances) {
    const auto d = BoundsOf(*entrance.placement->GetComponent<MuscleWayEntrance>()->exit);
    // A deck that misses the line in x or in z cannot share a surface with it, so its height does
    // not matter.
    if (d.max.x < l.min.x || d.min.x > l.max.x || d.max.z < l.min.z || d.min.z > l.max.z) continue;
    ++under;
    EXPECT_GT(l.min.y, d.max.y + 0.01f) << "the line and a landing deck share a height";
  }
  // Without this count the test would pass with nothing compared if every deck were skipped.
  EXPECT_GT(under, 0) << "the last bridges land across the line";
}

TEST_F(WorldTest, ScaledFloorsKeepTheirPlaneHeightAndTheirBridgesReachTheNextFloor) {
  BuildMap({Floor(1.2f, {Bridge(BridgeType::Small, 3)}), Floor(1.1f, {Bridge(BridgeType::Small, 2)}, 2, Tables::PlatformType::Messy)});
  const auto& floors = levelData->platformDetails;
  ASSERT_EQ(floors.size(), 2u);
  // Half of each scaled 60-deep floor, and the 3 x 10 bridge between them.
  const float z1 = 1.2f * 30 + 30 + 1.1f * 30;
  // 36 for half of the first floor, 30 for the bridge and 33 for half of the second: 99.
  EXPECT_NEAR(floors[1].platformController->GetTransform().Position().z, z1, 1e-3f);
  // The gap must stay 30 whatever the two scales are: a floor's size may not stretch the bridge
  // that leaves it.
  EXPECT_NEAR(floors[1].floor->Bounds().Min().z - floors[0].floor->Bounds().Max().z, 30, 1e-3f)
      << "the next floor starts where the bridge ends";
  // The exit wall row spans the scaled floor exactly.
  float wallsMaxX = -1e9f, wallsMinX = 1e9f;
  for (const auto& wall : floors[0].platformController->generatedWalls)
    if (wall) {
      // The limits start far outside any map, so the first wall replaces both. If there were no
      // wall at all, they would stay there and fail the checks below.
      wallsMinX = std::min(wallsMinX, BoundsOf(*wall).min.x);
      wallsMaxX = std::max(wallsMaxX, BoundsOf(*wall).max.x);
    }
  EXPECT_NEAR(wallsMinX, floors[0].floor->Bounds().Min().x, 0.05f);
  EXPECT_NEAR(wallsMaxX, floors[0].floor->Bounds().Max().x, 0.05f);
  EXPECT_EQ(floors[1].platformController->GetObject().Name(), "Messy Platform");
  for (const auto& floor : floors) {
    const Platform::Transform& plane = floor.floor->GetObject().GetTransform();
    // The floor grows in width and depth but not in height. Its top must stay at 0, the height of
    // the bridge decks, or a step would appear between them.
    EXPECT_NEAR(plane.LossyScale().y, 1, kEps);
    EXPECT_NEAR(plane.Position().y, 0, kEps);
    EXPECT_NEAR(floor.floor->Bounds().Max().y, 0, kEps);
  }
  EXPECT_FLOAT_EQ(floors[0].platformController->GetTransform().LocalScale().x, 1.2f);
}

TEST_F(WorldTest, AFloorWithoutBridgesStopsTheBuildWithAPlainError) {
  CreateMapScene();
  // Floors count from 0 in the message, so the second one, which has no bridge, is "Floor 1".
  generator->UseLevel({.id = 4}, {Floor(1, {Bridge(BridgeType::Small, 1)}), Floor(1, {})});
  try {
    generator->CreateMap();
    // FAIL leaves the test by returning, not by throwing, so the handler below cannot swallow it.
    // An exception of another type is not caught here and fails the test too.
    FAIL() << "the build went on";
  } catch (const std::out_of_range& e) {
    EXPECT_NE(std::string(e.what()).find("Floor 1 of level 4 has no bridge"), std::string::npos) << e.what();
  }
}

TEST_F(WorldTest, BuildingAgainReplacesTheEarlierMap) {
  BuildMap({Floor(1, {Bridge(BridgeType::Small, 2)}), Floor(1, {Bridge(BridgeType::Medium, 1)})});
  BuildMap({Floor(1, {Bridge(BridgeType::Small, 3)})});
  // Gives the objects of the first map a frame to go before the children are counted.
  RunFrames(1);
  // Lists that were added to and not replaced would hold 3 floors and 6 cubes here.
  EXPECT_EQ(levelData->platformDetails.size(), 1u);
  EXPECT_EQ(levelData->bodyGuardCubes.size(), 3u);
  EXPECT_EQ(levelData->blenderSpawnLocations.size(), 6u);
  EXPECT_EQ(generator->GetTransform().ChildCount(), 2u);  // the floor and the finish stage
  // An entry left over from the first map would refer to a destroyed cube and test false.
  for (const auto& cube : levelData->bodyGuardCubes) EXPECT_TRUE(cube);
}

TEST_F(WorldTest, TheMapShowcaseBuildsLevelOneAndShowsTheBodyguardLevels) {
  Platform::Engine::Current().Scenes().Load(Content::kMapShowcaseScene);
  RunFrames(3);
  // Fetched after the load, because the showcase scene brings its own level data; the fixture's
  // levelData is not used here.
  LevelData* data = LevelData::GetInstance();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->platformDetails.size(), 2u);
  ASSERT_EQ(data->bodyGuardCubes.size(), 7u);
  // In an ordinary build these canvases stay off; here each one must be on, so the guards' levels
  // can be read.
  for (const auto& cube : data->bodyGuardCubes) EXPECT_TRUE(cube->canvas->ActiveSelf());
}

}  // namespace
}  // namespace Testing
