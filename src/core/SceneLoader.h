#pragma once
// Every scene change of the game goes through here, by scene name.
#include <string_view>

#include "platform/core/Component.h"

namespace Selvarin::Game::Managers {

class SceneLoader {
 public:
  /// Enters the menu state and opens the player's current level scene in menu mode.
  static void LoadMenu();
  static void LoadSharedScene();
  /// Enters the shop state and opens the shop over the level.
  static void LoadShop();
  static void LoadWeeklyAchievement();
  static void ShowRewardVideoLoading();
  /// Closes the video loading dialog; never fails, even when it is not open.
  static void HideRewardVideoLoading();
  static void UnloadAScene(std::string_view sceneName);
  /// Opens a scene over the open ones; a scene missing from this build is reported, not fatal.
  static void AddOverlayScene(std::string_view sceneName);
};

/// Opens the "Shared" scene over the level when its scene starts.
class SharedSceneLoader final : public Platform::Component {
 protected:
  void OnStart() override { SceneLoader::LoadSharedScene(); }
};

}  // namespace Selvarin::Game::Managers
