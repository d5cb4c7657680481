/*
 * Gives each run result the name of the dialog scene that SceneLoader adds over the level.
 */
#include "core/GameSceneManager.h"

#include "core/SceneLoader.h"

namespace Selvarin::Game::Managers {

void GameSceneManager::LoadLevelFinishedDialog() { SceneLoader::AddOverlayScene("LevelCompleteDialog"); }
void GameSceneManager::LoadLooseDialog() { SceneLoader::AddOverlayScene("LooseDialog"); }

}  // namespace Selvarin::Game::Managers
