#pragma once
// The level scene: one run of one stage on a map generated from the player's current level.
namespace Content {

inline constexpr const char* kLevelScene = "Level";

/// Registers the level scene and the "Shared" scene it opens over itself.
void RegisterLevelScene();
/// The level's light: a soft sun, so the themes' pastel floors keep their colour.
void ApplyLevelLighting();

}  // namespace Content
