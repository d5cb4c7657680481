#pragma once
// Builds a level's row of floors along +z from its platform-detail rows: floors, wall rows,
// bridges of bodyguard or coin cubes with their entrances and exits, and the finish stage,
// and records all of it in the scene's LevelData.
#include <vector>

#include "core/LevelData.h"
#include "persistence/Tables.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Templates.h"
#include "world/BridgeDoorDetail.h"

namespace Platform {
class Object;
}

namespace Selvarin::Game::World {

class MapGenerator : public Platform::Component {
 public:
  /// Sets the level and floors that CreateMap builds (for maps built ahead of the run).
  void UseLevel(Database::Tables::Level level, std::vector<Database::Tables::PlatformDetail> platformDetails);
  /// Builds the whole map, replacing what an earlier build made.
  void CreateMap();
  /// Destroys every object the generator made and empties the registry's spawn places, floors and cubes.
  void ClearPreviousMap();

  bool generateInRunTime = false;
  Platform::TemplateId inRangePlatformTemplate;
  Platform::TemplateId messyPlatform;
  Platform::TemplateId finalPlatformTemplate;
  Platform::TemplateId bodyGuardCubeTemplate;
  Platform::TemplateId coinCubeTemplate;
  Platform::TemplateId blenderSpawnLocationsTemplate;
  Platform::TemplateId normalEntranceTemplate;
  Platform::TemplateId rewardEntranceTemplate;
  Platform::TemplateId exitTemplate;
  Platform::TemplateId punchTrapTemplate;
  Platform::TemplateId brickingWallTemplate;
  Platform::Ref<Managers::LevelData> levelData;

 protected:
  void OnCreate() override;

 private:
  struct CoinBridgeChoice {
    bool coin = false;
    int bridgeIndex = 0;
    int coinsPerBox = 0;
    Managers::BridgeEntranceType kind = Managers::BridgeEntranceType::VideoRewardBridge;
  };
  CoinBridgeChoice ChooseCoinBridge(size_t bridgeCount) const;
  void CreateBridge(Platform::Object& floor, int floorNumber, int bridgeIndex,
                    const Database::Tables::BridgeDetail& bridge, const BridgeDoorDetail& door,
                    const CoinBridgeChoice& choice, Managers::PlatformDetailData& floorData);
  void CreateObstacles(Platform::Object& floor, int floorNumber, const Database::Tables::PlatformDetail& row,
                       const std::vector<BridgeDoorDetail>& doors);
  Managers::LevelData& Registry() const;

  std::vector<Database::Tables::PlatformDetail> _platformDetails;
  Database::Tables::Level _level;
};

/// Sum of the levels of n bodyguards that start at `first` and rise by `increase`; 0 when n < 1.
int LevelNeedOfBridge(int n, int first, int increase);

}  // namespace Selvarin::Game::World
