#pragma once
// A headless engine whose player database comes from the shipped content, with the world
// templates registered and a scene holding a level registry and a map generator.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "core/LevelData.h"
#include "persistence/MainDataService.h"
#include "platform/core/Object.h"
#include "support/TestEngine.h"
#include "world/MapGenerator.h"

namespace Testing {

namespace Tables = Selvarin::Database::Tables;
using Selvarin::Game::Managers::LevelData;
using Selvarin::Game::World::MapGenerator;

class WorldTest : public ::testing::Test {
 protected:
  WorldTest();
  ~WorldTest() override;

  /// A scene with a registry and a generator given the world templates; with runTime the
  /// generator builds the player's current level as it is created.
  void CreateMapScene(bool runTime = false);
  /// Builds a map of these floors for a level with these coin-bridge settings.
  void BuildMap(std::vector<Tables::PlatformDetail> floors, const Tables::Level& level = {});
  void RunFrames(int frames) { engine_->RunFrames(frames); }
  void Sql(const std::string& sql) { Selvarin::Database::MainDataService::GetInstance(0).GetConnection().Exec(sql); }
  Platform::Scene& Scene() { return *scene_; }

  LevelData* levelData = nullptr;
  MapGenerator* generator = nullptr;

 private:
  TempDir dir_;
  std::unique_ptr<TestEngine> engine_;
  Platform::Scene* scene_ = nullptr;
};

/// A floor row of the given type, size, side margin and bridges.
Tables::PlatformDetail Floor(float size, std::vector<Tables::BridgeDetail> bridges, float sideMargin = 2,
                             Tables::PlatformType type = Tables::PlatformType::InRange);
Tables::BridgeDetail Bridge(Tables::BridgeType type, int guards, int first = 1, int increase = 3);

}  // namespace Testing
