#pragma once
// Scenes that stage the end of a run and its rewards in the real game, for looking at them:
// "win" (the level-complete dialog with its wheel and the ranking counting up), "lose" (the
// lose dialog), "gate" (the player running through a multiplier gate), "gemlevel" (a gem level
// filling with boxes), "dialog-gemlevel" (the offer of the coming gem level inside the
// level-complete screen), "coins" (the win's coins flying to the counter once the ranking has
// landed) and "reward" (the next level's menu with the level-progress reward opening).
namespace Content {

inline constexpr const char* kWinScene = "win";
inline constexpr const char* kLoseScene = "lose";
inline constexpr const char* kGateScene = "gate";
inline constexpr const char* kGemLevelScene = "gemlevel";
inline constexpr const char* kGemOfferScene = "dialog-gemlevel";
inline constexpr const char* kCoinsScene = "coins";
inline constexpr const char* kRewardScene = "reward";

/// Registers the seven scenes.
void RegisterEndScenes();

}  // namespace Content
