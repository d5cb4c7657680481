/*
 * Sets up the world each map test runs in: the constructor resets the data services, starts an
 * engine on a temporary directory, registers the templates and opens an empty scene.
 * CreateMapScene adds the registry and generator to it, and BuildMap does so on first use before
 * passing on its floors. Floor and Bridge pack their arguments into table rows.
 */
#include "WorldFixture.h"

#include "content/world/WorldTemplates.h"
#include "persistence/LevelDataService.h"

namespace Testing {

WorldTest::WorldTest() {
  Selvarin::Database::MainDataService::ResetInstances();
  Selvarin::Database::LevelDataService::ResetInstance();
  engine_ = std::make_unique<TestEngine>(dir_.Path(), 1, DD_PACKAGED_DIR);
  Content::RegisterWorldTemplates();
  scene_ = &engine_->EmptyScene("World");
}

WorldTest::~WorldTest() {
  // The engine goes first, while the data services still exist; the resets then keep this test's
  // instances from the next.
  engine_.reset();
  Selvarin::Database::MainDataService::ResetInstances();
  Selvarin::Database::LevelDataService::ResetInstance();
}

void WorldTest::CreateMapScene(bool runTime) {
  auto& engine = engine_->Engine();
  // Both objects are wired before EndConstruction, so the generator has its templates, registry
  // and run-time flag when it starts.
  engine.BeginConstruction();
  levelData = &scene_->CreateObject("Level Data").AddComponent<LevelData>();
  generator = &scene_->CreateObject("Map Generator").AddComponent<MapGenerator>();
  Content::SetWorldTemplates(*generator);
  generator->levelData = levelData;
  generator->generateInRunTime = runTime;
  engine.EndConstruction();
}

void WorldTest::BuildMap(std::vector<Tables::PlatformDetail> floors, const Tables::Level& level) {
  if (!generator) CreateMapScene();
  generator->UseLevel(level, std::move(floors));
  generator->CreateMap();
}

Tables::PlatformDetail Floor(float size, std::vector<Tables::BridgeDetail> bridges, float sideMargin,
                             Tables::PlatformType type) {
  return {.platformType = type, .size = size, .sideMargin = sideMargin, .bridgeDetails = std::move(bridges)};
}

Tables::BridgeDetail Bridge(Tables::BridgeType type, int guards, int first, int increase) {
  return {.bridgeType = type, .bodyguardsCount = guards, .levelPerBodyGuard = first, .levelIncreasePerBodyGuard = increase};
}

}  // namespace Testing
