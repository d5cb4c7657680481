/*
 * Colours the parts recorded in the level data by writing to their material instances.
 * PaintLevelTheme goes through the floors, the bridge cubes and the finish stage, and passes their
 * objects to the two slot helpers. Empty references are skipped, so a level lacking some parts can
 * still be painted. An object without a renderer, or without the requested slot, throws, and
 * whatever was painted before it keeps its new colour.
 */
#include "world/ThemePainter.h"

#include <stdexcept>
#include <string>

#include "platform/core/Object.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "world/BridgeCube.h"
#include "world/FinishStageController.h"
#include "world/PlatformController.h"

namespace Selvarin::Game::World {

namespace {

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

// The loop is bounded by the material count, so no slot check is needed and a renderer without
// materials is left alone.
void PaintAllSlots(const Platform::Ref<Platform::Object>& object, const Color& color) {
  if (!object) return;
  Platform::MeshRenderer& renderer = RendererOf(*object);
  for (size_t i = 0; i < renderer.Materials().size(); ++i) renderer.GetMaterialInstance(i).color = color;
}

}  // namespace

void PaintLevelTheme(const Managers::LevelData& level, const Database::Tables::GameTheme& theme) {
  for (const Managers::PlatformDetailData& floor : level.platformDetails) {
    if (Platform::Collider* plane = floor.floor.Get()) PaintSlot(plane->GetObject(), 0, theme.floorColor);
    PlatformController* platform = floor.platformController.Get();
    // The plane has its own reference and is painted above even when the floor has no controller;
    // walls and building are reached only through it.
    if (!platform) continue;
    for (const auto& wall : platform->generatedWalls) PaintSlot(wall, 0, theme.wallColor);
    PaintSlot(platform->building, 0, theme.buildingColor);
  }
  for (const auto& ref : level.bodyGuardCubes) {
    BridgeCube* cube = ref.Get();
    if (!cube) continue;
    // Slot 1 means this wall needs at least two materials.
    PaintSlot(cube->aroundWall, 1, theme.wallColor);
    PaintSlot(cube->upperWall, 0, theme.wallColor);
  }
  if (FinishStageController* finish = level.finishStageController.Get()) {
    for (const auto& object : finish->floorsToChangeColor) PaintAllSlots(object, theme.floorColor);
    for (const auto& object : finish->wallsToChangeColor) PaintSlot(object, 0, theme.wallColor);
    PaintSlot(finish->buildingToChangeColor, 0, theme.buildingColor);
  }
}

}  // namespace Selvarin::Game::World
