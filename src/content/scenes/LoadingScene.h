#pragma once
// The first scene of the game: the loading screen that boots the game.
namespace Content {

inline constexpr const char* kLoadingScene = "Loading";

/// Registers the loading scene.
void RegisterLoadingScene();

}  // namespace Content
