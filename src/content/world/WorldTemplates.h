#pragma once
// The templates the map is built from: floors, wall segments, bridge cubes with a bodyguard or
// a coin box, entrances, exits, the finish stage and the spawn boxes; and the map showcase.

namespace Platform {
class Scene;
}
namespace Selvarin::Game::World {
class MapGenerator;
}

namespace Content {

inline constexpr const char* kMapShowcaseScene = "mapshowcase";
/// One dumbbell stack of a floor, and the dumbbell a knocked-over character drops.
inline constexpr const char* kStackTemplate = "DumbbellStack";
inline constexpr const char* kDroppedDumbbellTemplate = "DroppedDumbbell";
/// A gem level's coin box, and a multiplier gate.
inline constexpr const char* kCoinBoxTemplate = "CoinBox";
inline constexpr const char* kMultiplierGateTemplate = "MultiplierGate";

/// Dumbbells meet nothing in the physics step (characters find them by query): their layers
/// are taken out of the collision matrix of the current physics world, if there is one.
void ApplyDumbbellLayerSettings();
/// Registers the world templates and the scene "mapshowcase".
void RegisterWorldTemplates();
/// Gives a map generator the world templates (after RegisterWorldTemplates).
void SetWorldTemplates(Selvarin::Game::World::MapGenerator& generator);
/// The level's layout registry and its map generator, ready to build (in a scene builder).
Selvarin::Game::World::MapGenerator& CreateLevelMap(Platform::Scene& scene, bool generateInRunTime);

}  // namespace Content
