// The scene "mapshowcase": level 1's map built by the real generator from the player's
// database, painted in its theme and seen from above and behind the first floor.
#include <stdexcept>

#include "content/scenes/LevelScene.h"
#include "content/world/WorldTemplates.h"
#include "core/LevelData.h"
#include "persistence/MainDataService.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/Lighting.h"
#include "world/BridgeCube.h"
#include "world/MapGenerator.h"

namespace Content {

namespace {

using namespace Platform;
using Selvarin::Database::MainDataService;
namespace Tables = Selvarin::Database::Tables;

constexpr int kShownLevel = 1;

// Builds the shown level once the registry has read its tuning, and shows the cubes' labels.
class MapShowcaseDirector final : public Component {
 public:
  Ref<Selvarin::Game::World::MapGenerator> generator;

 protected:
  void OnCreate() override {
    auto& db = MainDataService::GetInstance(0);
    auto levels = db.ExecuteRawQuery<Tables::Level>("SELECT * FROM \"Level\" WHERE \"Id\" = ?", {int64_t{kShownLevel}});
    if (levels.empty()) throw std::runtime_error("The database has no level 1 to show");
    auto floors = db.ExecuteRawQuery<Tables::PlatformDetail>(
        "SELECT * FROM \"PlatformDetail\" WHERE \"LevelId\" = ? ORDER BY \"Id\"", {int64_t{kShownLevel}});
    generator->UseLevel(levels.front(), std::move(floors));
    generator->CreateMap();
    for (auto& cube : Selvarin::Game::Managers::LevelData::GetInstance()->bodyGuardCubes)
      if (cube) cube->ToggleCanvas(true);
  }
};

void BuildMapShowcase(Scene& scene) {
  ApplyLevelLighting();
  Lighting& light = Lighting::Current();
  light.skyTop = Vec3(0.2f, 0.5f, 0.97f);
  light.skyHorizon = Vec3(0.75f, 0.9f, 1.0f);
  light.fogColor = Vec3(0.75f, 0.9f, 1.0f);
  light.fogStart = 120;
  light.fogEnd = 320;

  auto& generator = CreateLevelMap(scene, false);

  Object& director = scene.CreateObject("Map Showcase");
  director.AddComponent<MapShowcaseDirector>().generator = generator;

  Object& camera = scene.CreateObject("Main Camera");
  camera.SetTag("MainCamera");
  auto& lens = camera.AddComponent<Camera>();
  lens.fieldOfView = 55;
  lens.farClip = 600;
  camera.GetTransform().SetPosition(Vec3(-22, 85, -70));
  camera.GetTransform().LookAt(Vec3(0, 0, 70));
}

}  // namespace

void RegisterMapShowcaseScene() { SceneManager::Register(kMapShowcaseScene, BuildMapShowcase); }

}  // namespace Content
