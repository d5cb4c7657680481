#pragma once
// The scene "race": the real game from its loading screen, with the run started at once and the
// racers staged on a full first floor: a fat strong racer beside the player and a fight in front.
// The scene "opponents": the same full floor left to the opponents, who play by themselves.
namespace Content {

inline constexpr const char* kRaceScene = "race";
inline constexpr const char* kOpponentsScene = "opponents";

/// Registers the scenes "race" and "opponents".
void RegisterRaceScene();

}  // namespace Content
