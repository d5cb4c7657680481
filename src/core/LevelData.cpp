#include "core/LevelData.h"

#include <algorithm>
#include <stdexcept>

#include "persistence/LevelDataService.h"
#include "persistence/MainDataService.h"
#include "platform/core/Object.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "world/BridgeCube.h"
#include "world/FinishStageController.h"
#include "world/PlatformController.h"

namespace Selvarin::Game::Managers {

namespace {

LevelData* g_instance = nullptr;

using Platform::Color;

Platform::MeshRenderer& RendererOf(const Platform::Object& object) {
  auto* renderer = object.GetComponent<Platform::MeshRenderer>();
  if (!renderer) throw std::logic_error("\"" + object.Name() + "\" has no renderer to paint");
  return *renderer;
}

void PaintSlot(const Platform::Ref<Platform::Object>& object, size_t slot, const Color& color) {
  if (!object) return;
  Platform::MeshRenderer& renderer = RendererOf(*object);
  if (slot >= renderer.Materials().size())
    throw std::out_of_range("\"" + object->Name() + "\" has no material " + std::to_string(slot) + " to paint");
  renderer.GetMaterialInstance(slot).color = color;  // the "_Color" property
}

void PaintAllSlots(const Platform::Ref<Platform::Object>& object, const Color& color) {
  if (!object) return;
  Platform::MeshRenderer& renderer = RendererOf(*object);
  for (size_t i = 0; i < renderer.Materials().size(); ++i) renderer.GetMaterialInstance(i).color = color;
}

}  // namespace

LevelData* LevelData::GetInstance() { return g_instance; }

void LevelData::OnCreate() {
  g_instance = this;
  auto& db = Database::MainDataService::GetInstance(0);
  db.RefreshCache();
  const Database::Tables::GameData gameData = db.GetGameData();
  scalePerLevel = gameData.scalePerLevel;
  dumbbellPerLevel = gameData.dumbbellPerLevel;
  maxLevel = gameData.maxLevel;
}

void LevelData::OnStart() {
  // A gem level keeps the colours its scene was made with.
  if (Database::LevelDataService::GetInstance(0).GetLastStage().stageType == Database::Tables::StageType::GemLevel) return;
  PaintTheme(Database::MainDataService::GetInstance(0).GetGameTheme());
}

void LevelData::OnDestroy() {
  if (g_instance == this) g_instance = nullptr;
}

void LevelData::PaintTheme(const Database::Tables::GameTheme& theme) {
  for (const PlatformDetailData& floor : platformDetails) {
    if (Platform::Collider* plane = floor.floor.Get()) PaintSlot(plane->GetObject(), 0, theme.floorColor);
    World::PlatformController* platform = floor.platformController.Get();
    if (!platform) continue;
    for (const auto& wall : platform->generatedWalls) PaintSlot(wall, 0, theme.wallColor);
    PaintSlot(platform->building, 0, theme.buildingColor);
  }
  for (const auto& ref : bodyGuardCubes) {
    World::BridgeCube* cube = ref.Get();
    if (!cube) continue;
    PaintSlot(cube->aroundWall, 1, theme.wallColor);
    PaintSlot(cube->upperWall, 0, theme.wallColor);
  }
  if (World::FinishStageController* finish = finishStageController.Get()) {
    for (const auto& object : finish->floorsToChangeColor) PaintAllSlots(object, theme.floorColor);
    for (const auto& object : finish->wallsToChangeColor) PaintSlot(object, 0, theme.wallColor);
    PaintSlot(finish->buildingToChangeColor, 0, theme.buildingColor);
  }
}

void LevelData::SetTurboModeBusyBridge(int bridge) { StartSequence(HoldTurboReservation(bridge)); }

bool LevelData::IsTurboModeBridgeFree(int bridge) const {
  return std::find(_turboModeBusyBridges.begin(), _turboModeBusyBridges.end(), bridge) == _turboModeBusyBridges.end();
}

Platform::Sequence LevelData::HoldTurboReservation(int bridge) {
  _turboModeBusyBridges.push_back(bridge);
  co_await Platform::Seconds(7);
  if (auto it = std::find(_turboModeBusyBridges.begin(), _turboModeBusyBridges.end(), bridge);
      it != _turboModeBusyBridges.end())
    _turboModeBusyBridges.erase(it);
}

}  // namespace Selvarin::Game::Managers
