#pragma once
// Scenes that start the real game and stage one moment of the bridges at once, for looking at
// and for screenshots: "bridge" (racers crossing, guards punched off, a weak racer kicked back),
// "trap" (a punch trap blasting racers, a strong racer smashing a wall) and "wall" (a wall fading
// between the camera and the player).
namespace Content {

inline constexpr const char* kBridgeScene = "bridge";
inline constexpr const char* kTrapScene = "trap";
inline constexpr const char* kWallScene = "wall";

/// Registers the three scenes.
void RegisterBridgeScenes();

}  // namespace Content
