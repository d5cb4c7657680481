#pragma once
// The scene "race": the real game from its loading screen, with the run started at once and the
// racers staged on a full first floor: a fat strong racer beside the player and a fight in front.
namespace Content {

inline constexpr const char* kRaceScene = "race";

/// Registers the scene "race".
void RegisterRaceScene();

}  // namespace Content
