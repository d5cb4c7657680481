#pragma once
// Opens the end-of-level dialogs over the level.
namespace Selvarin::Game::Managers {

class GameSceneManager {
 public:
  static void LoadLevelFinishedDialog();
  static void LoadLooseDialog();
};

}  // namespace Selvarin::Game::Managers
