#pragma once
// Scenes that stage the end of a run and its rewards in the real game, for looking at them:
// "win" (the level-complete dialog with its wheel), "lose" (the lose dialog), "gate" (the
// player running through a multiplier gate) and "gemlevel" (a gem level filling with boxes).
namespace Content {

inline constexpr const char* kWinScene = "win";
inline constexpr const char* kLoseScene = "lose";
inline constexpr const char* kGateScene = "gate";
inline constexpr const char* kGemLevelScene = "gemlevel";

/// Registers the four scenes.
void RegisterEndScenes();

}  // namespace Content
