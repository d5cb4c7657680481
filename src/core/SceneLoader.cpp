/*
 * Turns requests for the menu, the shop and the dialogs into scene loads. The menu replaces the
 * open scenes with the player's current level, while the others are added on top through
 * AddOverlayScene, which logs an unregistered name and returns. The menu and the shop change the
 * game state before they request their scene.
 */
#include "core/SceneLoader.h"

#include "core/GameState.h"
#include "persistence/LevelDataService.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace Selvarin::Game::Managers {

namespace {
Platform::SceneManager& Scenes() { return Platform::Engine::Current().Scenes(); }

}  // namespace

// Overlay scenes come with later parts of the game; a missing one must never take a menu
// button down with it.
void SceneLoader::AddOverlayScene(std::string_view name) {
  if (!Platform::SceneManager::IsRegistered(name)) {
    Platform::Debug::LogError("Scene \"" + std::string(name) + "\" is not in this build");
    return;
  }
  Scenes().Load(name, Platform::LoadMode::Additive);
}

void SceneLoader::LoadMenu() {
  GameState::ChangeGameState(GameStateType::InMenu, true);
  const std::string scene = Database::LevelDataService::GetInstance(0).GetLastLevel().sceneName;
  Scenes().Load(scene, Platform::LoadMode::Replace);
}

void SceneLoader::LoadSharedScene() { AddOverlayScene("Shared"); }

void SceneLoader::LoadShop() {
  GameState::ChangeGameState(GameStateType::InShopDialog, true);
  AddOverlayScene("Shop");
}

void SceneLoader::LoadWeeklyAchievement() { AddOverlayScene("WeeklyAchievement"); }

void SceneLoader::ShowRewardVideoLoading() { AddOverlayScene("Video Loading Dialog"); }

void SceneLoader::HideRewardVideoLoading() {
  try {
    // Unload may throw when the dialog is not open, and that is ignored here. UnloadAScene has no
    // such catch, so its callers get the exception.
    Scenes().Unload("Video Loading Dialog");
  } catch (const std::exception&) {
  }
}

void SceneLoader::UnloadAScene(std::string_view sceneName) { Scenes().Unload(sceneName); }

}  // namespace Selvarin::Game::Managers
