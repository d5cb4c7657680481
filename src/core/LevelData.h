#pragma once
// The layout registry of one level scene: floors with their bridge entrances and dumbbells, the
// characters' spawn places, every bridge cube and the finish stage. It also holds the growth
// tuning, has the level painted in its theme's colours and keeps the opponents' turbo reservations.
// The records name the world's components but never reach into them: the world, which fills
// the records, also hands over the painter that knows its parts.
#include <vector>

#include "persistence/Tables.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Platform {
class Collider;
class Object;
}  // namespace Platform

namespace Selvarin::Game::World {
class BridgeCube;
class CollectibleItemController;
class FinishStageController;
class PlatformController;
}  // namespace Selvarin::Game::World

namespace Selvarin::Game::Managers {

enum class BridgeEntranceType { NormalBridge = 0, VideoRewardBridge = 1, FreeRewardBridge = 2 };

/// One bridge entrance of a floor.
struct EntranceData {
  BridgeEntranceType bridgeEntranceType = BridgeEntranceType::NormalBridge;
  Platform::Ref<Platform::Object> placement;  // the entrance object; opponents walk to it
  int levelNeed = 0;                          // sum of the bodyguards' levels, 0 on a coin bridge
};

/// One dumbbell stack placed on a floor, or one dropped dumbbell.
struct CollectibleItemData {
  Platform::Ref<Platform::Object> placement;
  Platform::Ref<World::CollectibleItemController> collectibleItem;
};

/// One floor; its index in LevelData::platformDetails is its floor number.
struct PlatformDetailData {
  Platform::Ref<Platform::Collider> floor;  // the walkable plane
  float size = 1;
  Platform::Ref<World::PlatformController> platformController;
  std::vector<EntranceData> entrances;  // in bridge order
  std::vector<CollectibleItemData> collectibleItemsData;
  std::vector<CollectibleItemData> droppedItems;
};

class LevelData;

/// Paints the recorded floors, walls, buildings, bridge cubes and finish stage in a theme's colours.
using ThemePainter = void (*)(const LevelData& level, const Database::Tables::GameTheme& theme);

class LevelData final : public Platform::Component {
 public:
  /// The level data of the current scene, or null.
  static LevelData* GetInstance();

  /// Reserves a bridge number for 7 s; reservations of the same number stack.
  void SetTurboModeBusyBridge(int bridge);
  /// True while no reservation holds the bridge number.
  bool IsTurboModeBridgeFree(int bridge) const;
  /// Sets the painter of the recorded parts; the map generator sets it when it fills the records.
  void SetThemePainter(ThemePainter painter);
  /// Paints floors, walls, buildings, bridge cubes and the finish stage in the theme's colours.
  void PaintTheme(const Database::Tables::GameTheme& theme);

  float scalePerLevel = 0.15f;
  int dumbbellPerLevel = 7;
  int maxLevel = 11;
  std::vector<Platform::Ref<Platform::Object>> blenderSpawnLocations;
  std::vector<PlatformDetailData> platformDetails;
  std::vector<Platform::Ref<World::BridgeCube>> bodyGuardCubes;  // in creation order
  Platform::Ref<World::FinishStageController> finishStageController;

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  Platform::Sequence HoldTurboReservation(int bridge);

  std::vector<int> _turboModeBusyBridges;
  ThemePainter _themePainter = nullptr;
};

}  // namespace Selvarin::Game::Managers
