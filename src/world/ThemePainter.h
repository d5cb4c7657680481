#pragma once
// The level world's painter: floors, walls, buildings, bridge cubes and the finish stage that
// the map generator recorded, in a theme's colours.
#include "core/LevelData.h"
#include "persistence/Tables.h"

namespace Selvarin::Game::World {

/// Paints the level's recorded parts in the theme's colours; each part gets its own material copy.
void PaintLevelTheme(const Managers::LevelData& level, const Database::Tables::GameTheme& theme);

}  // namespace Selvarin::Game::World
