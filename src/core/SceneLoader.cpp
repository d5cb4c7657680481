#include "core/SceneLoader.h"

#include "core/GameState.h"
#include "persistence/LevelDataService.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace Selvarin::Game::Managers {

namespace {
Platform::SceneManager& Scenes() { return Platform::Engine::Current().Scenes(); }

// Overlay scenes are content that later parts of the game add; a missing one is reported, not
// fatal, so a menu button never takes the game down.
void AddScene(std::string_view name) {
  if (!Platform::SceneManager::IsRegistered(name)) {
    Platform::Debug::LogError("Scene \"" + std::string(name) + "\" is not in this build");
    return;
  }
  Scenes().Load(name, Platform::LoadMode::Additive);
}
}  // namespace

void SceneLoader::LoadMenu() {
  GameState::ChangeGameState(GameStateType::InMenu, true);
  const std::string scene = Database::LevelDataService::GetInstance(0).GetLastLevel().sceneName;
  Scenes().Load(scene, Platform::LoadMode::Replace);
}

void SceneLoader::LoadSharedScene() { AddScene("Shared"); }

void SceneLoader::LoadShop() {
  GameState::ChangeGameState(GameStateType::InShopDialog, true);
  AddScene("Shop");
}

void SceneLoader::LoadWeeklyAchievement() { AddScene("WeeklyAchievement"); }

void SceneLoader::ShowRewardVideoLoading() { AddScene("Video Loading Dialog"); }

void SceneLoader::HideRewardVideoLoading() {
  try {
    Scenes().Unload("Video Loading Dialog");
  } catch (const std::exception&) {
  }
}

void SceneLoader::UnloadAScene(std::string_view sceneName) { Scenes().Unload(sceneName); }

}  // namespace Selvarin::Game::Managers
