/*
 * Builds a level as a chain of floors along +z and registers the parts in LevelData. CreateMap
 * clears the old map, then for each floor places the platform, makes its walls, and hands the
 * doors in the exit wall to CreateBridge and CreateObstacles. The same doors go to the next floor,
 * whose entrance wall is made from them. A running z carries the position from floor to floor and
 * finally to the finish stage. The level and its floors must be set first, by OnCreate or
 * UseLevel.
 */
#include "world/MapGenerator.h"

#include <stdexcept>
#include <string>

#include <fmt/format.h>

#include "core/SceneLoader.h"
#include "persistence/LevelDataService.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "util/GameUtility.h"
#include "world/BodyGuard.h"
#include "world/BrickingWall.h"
#include "world/BridgeCube.h"
#include "world/CoinBoxController.h"
#include "world/FinishStageController.h"
#include "world/MuscleWayEntrance.h"
#include "world/PlatformController.h"
#include "world/ThemePainter.h"
#include "world/WorldUtility.h"

namespace Selvarin::Game::World {

namespace {

using Database::Tables::BridgeDetail;
using Database::Tables::PlatformType;
using Managers::BridgeEntranceType;
using Platform::Object;
using Platform::Vec3;
namespace Utility = SelvarinKit::Utility::GameUtility;

float ZFromRenderer(const Object& object) { return Utility::FirstRendererBounds(object).Size().z; }

// Searches the object and its children, hidden ones included. A template that lacks the part stops
// the build with an error that names the object, instead of failing later on a null pointer.
template <class T>
T& Required(const Object& object, const char* what) {
  T* c = object.GetComponentInChildren<T>(true);
  if (!c) throw std::logic_error(fmt::format("\"{}\" has no {}", object.Name(), what));
  return *c;
}

}  // namespace

// Closed form of first + (first + increase) + ... over n guards. For n = 4, first = 5 and increase
// = 2 it gives 20 + 12 = 32, the same as 5 + 7 + 9 + 11. The levels CreateBridge sets on the
// guards follow the same series, so the two must change together.
int LevelNeedOfBridge(int n, int first, int increase) {
  if (n < 1) return 0;
  return n * first + increase * n * (n - 1) / 2;
}

// With generateInRunTime on, the stored level replaces whatever UseLevel set before. The shared
// scene is loaded in either case, after the map is built.
void MapGenerator::OnCreate() {
  if (generateInRunTime) {
    auto& levels = Database::LevelDataService::GetInstance(0);
    _platformDetails = levels.GetPlatformDetails();
    _level = levels.GetLastLevel();
    CreateMap();
  }
  Managers::SceneLoader::LoadSharedScene();
}

void MapGenerator::UseLevel(Database::Tables::Level level, std::vector<Database::Tables::PlatformDetail> platformDetails) {
  _level = std::move(level);
  _platformDetails = std::move(platformDetails);
}

Managers::LevelData& MapGenerator::Registry() const {
  if (!levelData) throw std::logic_error("The map generator has no level data to fill");
  return *levelData;
}

void MapGenerator::ClearPreviousMap() {
  for (Platform::Transform* child : GetTransform().Children()) child->GetObject().Destroy();
  Managers::LevelData& data = Registry();
  data.blenderSpawnLocations.clear();
  data.platformDetails.clear();
  data.bodyGuardCubes.clear();
}

// Draws for one floor, which gets at most one coin bridge. The index, coins and kind are drawn
// even when `coin` comes out false, so the number of draws does not depend on that result. Needs
// at least one bridge.
MapGenerator::CoinBridgeChoice MapGenerator::ChooseCoinBridge(size_t bridgeCount) const {
  // The draws keep this order so a seed gives the same map.
  CoinBridgeChoice choice;
  // A lone bridge stays a bodyguard bridge. The chance is then not drawn at all, because the size
  // test comes first.
  choice.coin = bridgeCount >= 2 && Utility::ShouldDoSomethingWithChanceOf(_level.coinBridgeChance2);
  choice.bridgeIndex = Platform::Random::Range(0, static_cast<int>(bridgeCount));
  choice.coinsPerBox = Platform::Random::Range(_level.coinPackPerCubeStartRange2, _level.coinPackPerCubeEndRange2);
  choice.kind = Utility::ShouldDoSomethingWithChanceOf(_level.freeCoinBridgeChance2) ? BridgeEntranceType::FreeRewardBridge
                                                                                      : BridgeEntranceType::VideoRewardBridge;
  return choice;
}

void MapGenerator::CreateMap() {
  Platform::Debug::Log("Generating ...");
  // The content rules refuse these; a database that still holds one plays it the safe way.
  for (size_t j = 0; j < _platformDetails.size(); ++j)
    for (BridgeDetail& bridge : _platformDetails[j].bridgeDetails)
      if (bridge.bodyguardsCount < 1) {
        Platform::Debug::Log("Floor {} of level {} has a bridge of {} bodyguards; it is laid out with 1", j, _level.id,
                             bridge.bodyguardsCount);
        bridge.bodyguardsCount = 1;
      }
  ClearPreviousMap();
  Managers::LevelData& data = Registry();
  data.SetThemePainter(&PaintLevelTheme);
  const float x0 = 0, y0 = 0;
  // Where the next part begins. Within a pass it moves to the floor's centre, then past the
  // floor's far half and its bridge.
  float z = 0;
  std::vector<BridgeDoorDetail> doors;

  for (size_t j = 0; j < _platformDetails.size(); ++j) {
    const auto& row = _platformDetails[j];
    const int floorNumber = static_cast<int>(j);
    const auto floorTemplate = row.platformType == PlatformType::InRange ? inRangePlatformTemplate : messyPlatform;
    Object& floor = Platform::Templates::Instantiate(floorTemplate, &GetTransform());
    auto& platform = Required<PlatformController>(floor, "floor component");
    // The floor still has its template scale here, so the size is multiplied in by hand: size 2
    // and height 10 add 10. The step at the end of the pass reads the height after scaling and
    // leaves the factor out. The first floor is centred on z = 0 and adds nothing.
    if (j > 0) z += row.size * platform.GetHeight() / 2;

    if (j == 0) {
      // Racers' spawn places exist on the first floor only. As a child of the floor, the object
      // follows the scaling and moves below.
      Object& spawns = Platform::Templates::Instantiate(blenderSpawnLocationsTemplate, &floor.GetTransform());
      spawns.GetTransform().SetLocalPosition(Vec3(0));
      std::vector<Platform::BoxCollider*> boxes;
      spawns.GetComponentsInChildren(boxes, true);
      for (auto* box : boxes) data.blenderSpawnLocations.emplace_back(box->GetObject());
    }

    platform.SetFloorNumber(floorNumber);
    Managers::PlatformDetailData& floorData = data.platformDetails.emplace_back();
    floorData.floor = Required<Platform::BoxCollider>(platform.GetPlane(), "plane collider");
    floorData.platformController = platform;
    floorData.size = row.size;

    Platform::Transform& ft = floor.GetTransform();
    ft.SetLocalScale(Vec3(row.size));
    ft.SetPosition(Vec3(x0, y0, z));

    // The first child keeps its own height, and everything drops so that it sits at y = 0.
    if (ft.ChildCount() > 0) {
      Platform::Transform& first = *ft.Child(0);
      const Vec3 s = first.LocalScale();
      // A floor of size 2 gives the child a y scale of 0.5, and the two cancel out. Its x and z
      // still grow with the floor.
      first.SetLocalScale(Vec3(s.x, 1 / ft.LocalScale().y, s.z));
      const float o = first.Position().y;
      for (Platform::Transform* child : ft.Children()) child->Translate(Vec3(0, -o, 0));
    }

    // Takes the doors of the floor before, an empty list on the first floor, so it must run before
    // `doors` is replaced. Both calls come after the floor is scaled and placed, because the door
    // positions are later used as world positions.
    platform.CreateEntranceWalls(doors);
    doors = platform.CreateExitWalls(row.bridgeDetails, row.sideMargin);

    // The last floor needs a bridge too, since it leads to the finish stage.
    if (row.bridgeDetails.empty())
      throw std::out_of_range(fmt::format("Floor {} of level {} has no bridge to the next floor", j, _level.id));
    const BridgeDetail& firstBridge = row.bridgeDetails.front();
    // The bridge type's value is the edge length of a cube, so type value 2 with 5 guards spans
    // 10. The first bridge alone sets the gap to the next floor, so the floor's other bridges need
    // the same length to meet it.
    const float bridgeLength = static_cast<float>(firstBridge.bridgeType) * static_cast<float>(firstBridge.bodyguardsCount);

    const CoinBridgeChoice choice = ChooseCoinBridge(row.bridgeDetails.size());
    for (size_t i = 0; i < row.bridgeDetails.size(); ++i)
      CreateBridge(floor, floorNumber, static_cast<int>(i), row.bridgeDetails[i], doors[i], choice, floorData);
    CreateObstacles(floor, floorNumber, row, doors);

    z += platform.GetHeight() / 2 + bridgeLength;
  }

  Object& finish = Platform::Templates::Instantiate(finalPlatformTemplate, &GetTransform());
  const auto& finishBox = Required<Platform::BoxCollider>(finish, "box collider");
  const Platform::Bounds b = finishBox.Bounds();
  // Half the depth is added so that the near edge of the stage meets the end of the last bridge.
  // Only the size of the bounds is used, so it does not matter that they were read before the
  // move.
  finish.GetTransform().SetPosition(Vec3(x0, y0, z + (b.Max().z - b.Min().z) / 2));
  data.finishStageController = Required<FinishStageController>(finish, "finish stage component");
  Platform::Debug::Log("Map Successfully Generated ...");
}

void MapGenerator::CreateObstacles(Object& floor, int floorNumber, const Database::Tables::PlatformDetail& row,
                                   const std::vector<BridgeDoorDetail>& doors) {
  using Database::Tables::ObstacleKind;
  for (const auto& obstacle : row.obstacleDetails) {
    const bool wall = obstacle.kind == ObstacleKind::BrickingWall;
    const Platform::TemplateId made = wall ? brickingWallTemplate : punchTrapTemplate;
    // A bad bridge index or an unset template costs the level this one obstacle, with a log line,
    // and not the whole map. The index is used for both `doors` and `bridgeDetails`, which run in
    // the same order.
    if (obstacle.bridge < 0 || obstacle.bridge >= static_cast<int>(doors.size()) || !made.IsValid()) {
      Platform::Debug::Log("Floor {} of level {}: no obstacle is placed before bridge {}", floorNumber, _level.id,
                           obstacle.bridge);
      continue;
    }
    const BridgeDoorDetail& door = doors[static_cast<size_t>(obstacle.bridge)];
    const float size = static_cast<float>(row.bridgeDetails[static_cast<size_t>(obstacle.bridge)].bridgeType);
    Object& o = Platform::Templates::Instantiate(made, &floor.GetTransform());
    Platform::Transform& t = o.GetTransform();
    // A wall closes the door to the bridge; a trap lies where racers gather before it.
    t.SetPosition(Vec3(door.middlePosition.x, door.middlePosition.y, door.middlePosition.z - (wall ? 1.2f : 9.0f)));
    if (wall) {
      t.SetLocalScale(Utility::DistanceToScale(o, size, false));
      Required<BrickingWall>(o, "wall component").muscleCount = obstacle.muscleCount;
    } else {
      // Cancels the floor's scale so the trap has the same world size on any floor: under a floor
      // scaled by 2 it gets 0.5.
      t.SetLocalScale(Vec3(1) / floor.GetTransform().LossyScale());
    }
  }
}

void MapGenerator::CreateBridge(Object& floor, int floorNumber, int bridgeIndex, const BridgeDetail& bridge,
                                const BridgeDoorDetail& door, const CoinBridgeChoice& choice,
                                Managers::PlatformDetailData& floorData) {
  Managers::LevelData& data = Registry();
  const float size = static_cast<float>(bridge.bridgeType);
  const int n = bridge.bodyguardsCount;
  Object& way = floor.GetScene().CreateObject("Muscle Way " + std::to_string(bridgeIndex), &floor.GetTransform());
  const bool isCoinBridge = choice.coin && bridgeIndex == choice.bridgeIndex;
  const BridgeEntranceType type = isCoinBridge ? choice.kind : BridgeEntranceType::NormalBridge;
  const bool isVideo = type == BridgeEntranceType::VideoRewardBridge;

  // A free coin bridge uses the normal entrance; only the video kind has its own.
  Object& entrance = Platform::Templates::Instantiate(isVideo ? rewardEntranceTemplate : normalEntranceTemplate,
                                                      &way.GetTransform());
  Object& exit = Platform::Templates::Instantiate(exitTemplate, &way.GetTransform());

  Platform::Transform& et = entrance.GetTransform();
  et.SetPosition(Vec3((door.startPosition.x + door.endPosition.x) / 2, door.middlePosition.y,
                      door.middlePosition.z - ZFromRenderer(entrance) / 2));
  et.SetLocalScale(isVideo ? Utility::DistanceToScale(entrance, size, true) * 0.25f
                           : Utility::DistanceToScale(entrance, size, false));

  Platform::Transform& xt = exit.GetTransform();
  // The exit starts where the cubes end: 4 cubes of size 2 and an exit 1 deep put it at 8 + 0.5 =
  // 8.5 beyond the door.
  xt.SetPosition(Vec3(door.middlePosition.x, door.middlePosition.y,
                      door.middlePosition.z + static_cast<float>(n) * size + ZFromRenderer(exit) / 2));
  xt.SetLocalScale(Utility::DistanceToScale(exit, size, false));

  floorData.entrances.push_back({.bridgeEntranceType = type,
                                 .placement = entrance,
                                 // No bodyguard stands on a coin bridge, so it asks for no level.
                                 .levelNeed = isCoinBridge ? 0
                                                           : LevelNeedOfBridge(n, bridge.levelPerBodyGuard,
                                                                               bridge.levelIncreasePerBodyGuard)});

  auto& muscleWay = Required<MuscleWayEntrance>(entrance, "bridge entrance component");
  muscleWay.exit = exit;
  muscleWay.bridgeEntranceType = type;
  muscleWay.floorNumber = floorNumber;
  Required<MuscleWayComeBackTrigger>(exit, "return trigger").floorNumber = floorNumber;

  for (int q = 0; q < n; ++q) {
    Object& cubeObject = Platform::Templates::Instantiate(isCoinBridge ? coinCubeTemplate : bodyGuardCubeTemplate,
                                                          &way.GetTransform());
    Platform::Transform& ct = cubeObject.GetTransform();
    ct.SetLocalScale(Utility::DistanceToScale(cubeObject, size, true));
    // Cubes stand edge to edge: size 2 puts them 1, 3 and 5 beyond the door. Lowering them by half
    // a size brings the top of a centred cube level with the door.
    ct.SetPosition(Vec3(door.middlePosition.x, door.middlePosition.y - size / 2,
                        door.middlePosition.z + size / 2 + static_cast<float>(q) * size));
    auto& cube = Required<BridgeCube>(cubeObject, "bridge cube component");
    if (!cube.middleObject) throw std::logic_error(fmt::format("\"{}\" has no middle object", cubeObject.Name()));
    Object& middle = *cube.middleObject;
    if (isCoinBridge) {
      auto& box = Required<CoinBoxController>(middle, "coin box");
      box.isOnBridge = true;
      box.coinPackSize = _level.coinPackAmount2;
      box.SetInsideItemsCount(choice.coinsPerBox);
      middle.SetActive(true);
    } else {
      auto& guard = Required<BodyGuard>(middle, "bodyguard");
      guard.currentPosition = q;
      guard.isLastBodyGuard = q == n - 1;
      // Rises with the distance from the door: a start of 5 and a rise of 2 give 5, 7, 9.
      guard.levelNeedToDestroy = bridge.levelPerBodyGuard + q * bridge.levelIncreasePerBodyGuard;
      guard.floorNumber = floorNumber;
      guard.bridgeCube = cube;
      // Needs the level set above, since the guard's size follows from it.
      cube.ScaleBodyGuard(guard.levelNeedToDestroy, data.scalePerLevel);
    }
    // Coin cubes are listed here as well, in building order: by floor, then bridge, then distance
    // from the door.
    data.bodyGuardCubes.emplace_back(cube);
  }
}

}  // namespace Selvarin::Game::World
