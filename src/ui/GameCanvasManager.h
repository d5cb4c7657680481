#pragma once
// The level scene's user interface: the main menu with its switches, shop and gift buttons and
// the rewarded start-stronger boost until the run starts, then the in-game canvas of the level's
// kind. The level scene passes in what only the game manager knows (the level's kind, the
// player) as callbacks, so this library stays below the managers.
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/ui/Image.h"
#include "platform/ui/Picture.h"
#include "platform/ui/Text.h"

namespace Selvarin::Game::Audio {
class GameAudioManager;
}
namespace Selvarin::Advertising {
class RewardVideoAdController;
}

namespace SelvarinKit::Menu {
class CurrentCoinsController;
}

namespace Selvarin::Game::UI {

class CharacterRewardController;
class IndicatorController;
class MultipleImageSelector;
using SelvarinKit::Menu::CurrentCoinsController;

/// An icon pair for a two-state switch.
struct SwitchIcons {
  std::shared_ptr<Platform::Ui::Picture> off;
  std::shared_ptr<Platform::Ui::Picture> on;
};

class GameCanvasManager final : public Platform::Component {
 public:
  Platform::Ref<Platform::Object> normalMapCanvas;
  Platform::Ref<Platform::Object> gemLevelCanvas;
  Platform::Ref<Platform::Object> mainMenuCanvas;
  Platform::Ref<Platform::Object> inGameCanvas;
  Platform::Ref<Platform::Object> startStrongerButton;
  Platform::Ref<Platform::Object> shopButton;
  Platform::Ref<Platform::Ui::Image> soundButtonImage;
  Platform::Ref<Platform::Ui::Image> vibrateButtonImage;
  Platform::Ref<Platform::Ui::Image> colourMarksButtonImage;
  SwitchIcons soundSprites, vibrateSprites, colourMarksSprites;
  Platform::Ref<Platform::Object> weeklyAchievementButton;
  /// The box around the countdown label, hidden while a gift is open.
  Platform::Ref<Platform::Object> weeklyAchievementTimerBox;
  Platform::Ref<Platform::Ui::Text> weeklyAchievementTimerText;
  /// Lit while a weekly gift waits to be claimed.
  Platform::Ref<Platform::Object> weeklyAchievementReadyMark;
  /// The gift's icon, which beats gently while the gift waits.
  Platform::Ref<Platform::Object> weeklyAchievementIcon;
  Platform::Ref<CurrentCoinsController> currentCoinsController;
  Platform::Ref<CurrentCoinsController> gemLevelCurrentCoinsController;
  Platform::Ref<Platform::Object> normalMapCurrentCoinController;
  /// The on-screen joystick; held here for the input of the player's character.
  Platform::Ref<Platform::Object> joyStickController;
  /// The progress towards the next free character item, offered after a completed level.
  Platform::Ref<CharacterRewardController> characterRewardController;
  /// The shop button's icon: one of its looks, chosen by the game data's ShopIconIndex.
  Platform::Ref<MultipleImageSelector> shopIconSelector;
  /// The mark on the shop button while something there is affordable.
  Platform::Ref<IndicatorController> indicatorController;
  /// The rewarded-video flow of the start-stronger button.
  Platform::Ref<Advertising::RewardVideoAdController> startStrongerVideo;

  /// True on a gem level (the level scene asks the game manager).
  std::function<bool()> isGemLevel;
  /// Gives the player the boost's dumbbells and starts the run.
  std::function<void()> startRunStronger;
  /// Switches the player's shop pose off once the shop has really closed.
  std::function<void()> leaveShopPose;
  /// True while the shop is open (its scene is loaded).
  std::function<bool()> isShopOpen;

  /// Dumbbells the start-stronger boost gives.
  static constexpr int kStrongerStartItems = 30;
  /// On an iPhone the gem level's counters move down this far (canvas units), below the notch.
  static constexpr float kIPhoneTopInset = 65;

  /// Opens the warning dialog (title, text, accept action); the dialogs bind it, until then it
  /// is logged.
  static void SetWarningDialogOpener(
      std::function<void(const std::string&, const std::string&, std::function<void()>)> opener);

  /// The manager of the current level scene, or null.
  static GameCanvasManager* GetInstance();

  /// Hides the main menu and shows the in-game canvas of the level's kind (gem or normal map).
  void ActiveGameCanvas(bool gemLevel);
  void PauseGame();
  void ResumeGame();
  /// Shows or hides the coin counter of the normal-map canvas.
  void ToggleNormalMapCoinController(bool status);
  /// Hides the run's coin counters and timer: an end dialog shows its own counter in their place.
  void HideRunCounters();
  /// A coin box burst: the coins are saved and counted, on a gem level the counter shakes.
  void IncreaseCoinWithBox(int coins);
  /// Back from the shop or the weekly gifts: the coins and the shop's mark are refreshed.
  void ShowMainMenu();
  /// Leaves the shop state 1.5 s after the shop closed, unless it was opened again.
  void DeactivateShopFlagWithDelay();
  void ToggleSound();
  void ToggleVibrate();
  /// Our colour-marks switch ("colour_marks": 1 = characters show their colour marks).
  void ToggleColourMarks();
  /// Switches the game to the other language, keeps the choice and rebuilds the menu in it.
  void ToggleLanguage();
  void ToggleShop();
  void ShowWeeklyAchievement();
  void StartStronger();
  void ShowReplayDialog();
  void ResetGame();
  /// Applies "is_muted": pauses or resumes all audio and shows the icon.
  void CheckSound();
  void CheckVibrate();
  void CheckColourMarks();

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

 private:
  static void Show(const Platform::Ref<Platform::Object>& o, bool visible);
  static void ShowIcon(const Platform::Ref<Platform::Ui::Image>& image, const SwitchIcons& icons, bool on);
  bool GemLevel() const { return isGemLevel && isGemLevel(); }
  void MoveGemCanvasBelowNotch();
  Platform::Sequence ShopFlagDelay();
  Platform::Sequence WeeklyAchievementCountdown();
  Platform::Sequence GiftBeat();
  /// Keeps the run's seconds under "Analytics_Playing_Time" from its start to its end.
  Platform::Sequence KeepPlayingTime();
  static void SavePlayingTime();
  static constexpr double kKeepPlayingTimeEvery = 5;
  Platform::Sequence StrongerStart();

  Platform::Ref<Audio::GameAudioManager> _gameAudioManager;
  bool _runStarted = false;
  bool _giftReady = false;
};

/// "hh:mm:ss" of a wait in whole seconds.
std::string FormatCountdown(int64_t seconds);

}  // namespace Selvarin::Game::UI
