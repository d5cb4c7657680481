#pragma once
// The level scene's canvas switcher: the main menu over the level until the run starts, then
// the in-game canvas of the level's kind.
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"

namespace Selvarin::Game::UI {

class GameCanvasManager final : public Platform::Component {
 public:
  Platform::Ref<Platform::Object> normalMapCanvas;
  Platform::Ref<Platform::Object> gemLevelCanvas;
  Platform::Ref<Platform::Object> mainMenuCanvas;
  Platform::Ref<Platform::Object> inGameCanvas;
  Platform::Ref<Platform::Object> normalMapCurrentCoinController;
  /// The on-screen joystick; held here for the input of the player's character.
  Platform::Ref<Platform::Object> joyStickController;

  /// The manager of the current level scene, or null.
  static GameCanvasManager* GetInstance();

  /// Hides the main menu and shows the in-game canvas of the level's kind (gem or normal map).
  void ActiveGameCanvas(bool gemLevel);
  void PauseGame();
  void ResumeGame();
  /// A burst coin box pays `coins` to the player; on a gem level they count to the run's total.
  void IncreaseCoinWithBox(int coins);
  /// Shows or hides the coin counter of the normal-map canvas.
  void ToggleNormalMapCoinController(bool status);

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  static void Show(const Platform::Ref<Platform::Object>& o, bool visible);
};

}  // namespace Selvarin::Game::UI
