/*
 * Switches the level scene between its main menu and its run counters, and handles the menu's
 * buttons. OnStart applies the saved settings to the icons and starts the gift countdown;
 * ActiveGameCanvas marks the run as started, which ends the menu's loops and begins saving the
 * playing time. The toggles share one pattern: report the click, flip a saved setting, then redraw
 * the icon from that setting. Work outside the canvases goes through callbacks such as
 * startRunStronger and leaveShopPose, which are skipped when unset.
 */
#include "ui/GameCanvasManager.h"

#include <cmath>

#include <fmt/format.h>

#include "ads/AdMediationObjectScript.h"
#include "ads/RewardVideoAdController.h"
#include "analytics/AnalyticEventHelper.h"
#include "analytics/AnalyticsData.h"
#include "audio/GameAudioManager.h"
#include "core/GameState.h"
#include "core/SceneLoader.h"
#include "persistence/MainDataService.h"
#include "persistence/PlayerDataService.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Device.h"
#include "platform/core/Log.h"
#include "platform/core/Sequence.h"
#include "platform/core/Settings.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/ui/RectTransform.h"
#include "ui/CharacterRewardController.h"
#include "util/GameLanguage.h"
#include "ui/CurrentCoinsController.h"
#include "ui/Dialogs.h"
#include "ui/ShopController.h"
#include "util/GameUtility.h"
#include "platform/core/Texts.h"

namespace Selvarin::Game::UI {

namespace {
// The manager created last; OnCreate sets it and OnDestroy clears it, so it can be null between
// scenes.
GameCanvasManager* g_instance = nullptr;
using Managers::GameState;
using Managers::GameStateType;
using Managers::SceneLoader;
using SelvarinKit::Utility::GameUtility::GetLevelNumber;

using WarningOpener = std::function<void(const std::string&, const std::string&, std::function<void()>)>;
// Holds the opener in a function static, built on first use. Until SetWarningDialogOpener replaces
// it, a warning is only logged and its action is dropped, so a reset question changes nothing.
WarningOpener& Warning() {
  static WarningOpener opener = [](const std::string& title, const std::string& text, std::function<void()>) {
    Platform::Debug::Log("Warning: {} - {}", title, text);
  };
  return opener;
}

void ReportClick(const char* button) {
  Analytics::AnalyticEventHelper::GetInstance().SendButtonClicked(button);
}

// A missing key counts as 0, so the first flip stores 1. Any value other than 1 also becomes 1.
void Flip(const char* key) { Platform::Settings::SetInt(key, Platform::Settings::GetInt(key, 0) == 1 ? 0 : 1); }
}  // namespace

// Hours are not wrapped at a day: 90061 seconds gives "25:01:01".
std::string FormatCountdown(int64_t seconds) {
  return fmt::format("{:02d}:{:02d}:{:02d}", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

void GameCanvasManager::SetWarningDialogOpener(WarningOpener opener) { Warning() = std::move(opener); }

GameCanvasManager* GameCanvasManager::GetInstance() { return g_instance; }

void GameCanvasManager::OnCreate() { g_instance = this; }

void GameCanvasManager::OnDestroy() {
  // When a new manager is created before the old one is destroyed, the pointer already belongs to
  // the new one and must stay.
  if (g_instance == this) g_instance = nullptr;
}

void GameCanvasManager::OnStart() {
  ToggleNormalMapCoinController(false);
  _gameAudioManager = GetObject().GetComponent<Audio::GameAudioManager>();
  const int n = GetLevelNumber();
  // These three read the saved settings, so the icons and the audio pause match the player's last
  // choice from the start.
  CheckSound();
  CheckVibrate();
  CheckColourMarks();
  const bool gem = GemLevel();
  // The stronger start is offered from level 3 on, and not on gem levels.
  Show(startStrongerButton, n >= 3 && !gem);
  if (gem && Platform::Device::Facts().platform == Platform::DevicePlatform::IPhone) MoveGemCanvasBelowNotch();
  Show(shopButton, !gem);
  if (auto* ads = Advertising::AdMediationObjectScript::GetInstance()) ads->ShowBanner();
  if (auto* reward = characterRewardController.Get()) reward->CheckForOpening();
  if (auto* icon = shopIconSelector.Get()) icon->SelectImage(Database::MainDataService::GetInstance(0).GetGameData().shopIconIndex);
  StartSequence(WeeklyAchievementCountdown());
}

void GameCanvasManager::MoveGemCanvasBelowNotch() {
  auto* canvas = gemLevelCanvas.Get();
  if (!canvas) return;
  // Moves each direct child rather than the canvas itself; children without a RectTransform stay
  // where they are.
  for (Platform::Transform* child : canvas->GetTransform().Children())
    if (auto* rect = child->GetObject().GetComponent<Platform::Ui::RectTransform>())
      rect->SetAnchoredPosition(rect->AnchoredPosition() - Platform::Vec2(0, kIPhoneTopInset));
}

void GameCanvasManager::Show(const Platform::Ref<Platform::Object>& o, bool visible) {
  if (auto* object = o.Get()) object->SetActive(visible);
}

void GameCanvasManager::ShowIcon(const Platform::Ref<Platform::Ui::Image>& image, const SwitchIcons& icons, bool on) {
  if (auto* i = image.Get()) i->SetPicture(on ? icons.on : icons.off);
}

void GameCanvasManager::ActiveGameCanvas(bool gemLevel) {
  // Ends WeeklyAchievementCountdown and GiftBeat, which test this flag on each pass, so neither
  // keeps updating the hidden menu.
  _runStarted = true;
  Show(mainMenuCanvas, false);
  Show(normalMapCanvas, !gemLevel);
  Show(gemLevelCanvas, gemLevel);
  StartSequence(KeepPlayingTime());
}

void GameCanvasManager::PauseGame() { Show(inGameCanvas, false); }
void GameCanvasManager::ResumeGame() { Show(inGameCanvas, true); }
void GameCanvasManager::ToggleNormalMapCoinController(bool status) { Show(normalMapCurrentCoinController, status); }
void GameCanvasManager::HideRunCounters() {
  Show(normalMapCanvas, false);
  Show(gemLevelCanvas, false);
}

void GameCanvasManager::IncreaseCoinWithBox(int coins) {
  // The coins are added to the player before any counter is refreshed, because UpdateCoins shows
  // the player's total rather than an amount passed to it.
  Database::PlayerDataService::GetInstance(0).UpdatePlayerCoin(coins);
  // The total the bonus dialog pays out belongs to the run, whichever canvas shows it.
  if (Analytics::SelvarinAnalyticsData::IsGemLevel) Analytics::AnalyticsData::GemLevelCoins += coins;
  if (!GemLevel()) {
    if (auto* counter = normalMapCurrentCoinController.Get())
      if (auto* c = counter->GetComponent<CurrentCoinsController>()) c->UpdateCoins();
    return;
  }
  if (auto* counter = gemLevelCurrentCoinsController.Get()) {
    counter->Shake();
    counter->UpdateCoins();
  }
}

void GameCanvasManager::ShowMainMenu() {
  Show(mainMenuCanvas, true);
  // The counter and the indicator are refreshed on return, as coins may have changed while the
  // menu was hidden.
  if (auto* counter = currentCoinsController.Get()) counter->UpdateCoins();
  if (auto* mark = indicatorController.Get()) mark->Refresh();
}

void GameCanvasManager::DeactivateShopFlagWithDelay() { StartSequence(ShopFlagDelay()); }

Platform::Sequence GameCanvasManager::ShopFlagDelay() {
  co_await Platform::Seconds(1.5);
  // The shop may have been opened again during the wait; then its state and pose must stay.
  // Without isShopOpen the shop is taken as closed.
  if (isShopOpen && isShopOpen()) co_return;
  GameState::ChangeGameState(GameStateType::InShopDialog, false);
  if (leaveShopPose) leaveShopPose();
}

void GameCanvasManager::ToggleSound() {
  ReportClick("sound");
  // The flip must come before CheckSound, which reads the setting back for both the audio and the
  // icon.
  Flip("is_muted");
  CheckSound();
}

void GameCanvasManager::CheckSound() {
  // Sound is on by default: a missing key reads as 0, which is not muted.
  const bool muted = Platform::Settings::GetInt("is_muted", 0) == 1;
  Platform::Audio::SetPaused(muted);
  ShowIcon(soundButtonImage, soundSprites, !muted);
}

void GameCanvasManager::ToggleVibrate() {
  ReportClick("vibrate");
  // Flipped before Vibrate is called, so the new setting is already stored when the buzz is
  // requested.
  Flip("is_vibrate_muted");
  SelvarinKit::Utility::GameUtility::Vibrate(SelvarinKit::Utility::HapticType::HeavyImpact);
  CheckVibrate();
}

void GameCanvasManager::CheckVibrate() {
  ShowIcon(vibrateButtonImage, vibrateSprites, Platform::Settings::GetInt("is_vibrate_muted", 0) != 1);
}

void GameCanvasManager::ToggleColourMarks() {
  ReportClick("colour_marks");
  Flip("colour_marks");
  CheckColourMarks();
}

void GameCanvasManager::ToggleLanguage() {
  ReportClick("language");
  SelvarinKit::Utility::GameLanguage::SwitchLanguage();
  // Every text is built with its screen: the menu comes back in the new language.
  SceneLoader::LoadMenu();
}

void GameCanvasManager::CheckColourMarks() {
  // Off by default: the setting must be 1 for the "on" icon, the reverse of the two muted
  // settings.
  ShowIcon(colourMarksButtonImage, colourMarksSprites, Platform::Settings::GetInt("colour_marks", 0) == 1);
}

void GameCanvasManager::ToggleShop() {
  const GameStateType state = GameState::GetCurrentState();
  // Checked before the click is reported, so a tap during an ad or with the shop already open
  // leaves no event and does not hide the menu.
  if (state == GameStateType::InAdvertising || state == GameStateType::InShopDialog) return;
  ReportClick("shop");
  Show(mainMenuCanvas, false);
  SceneLoader::LoadShop();
}

void GameCanvasManager::ShowWeeklyAchievement() {
  ReportClick("daily_achievement");
  Show(mainMenuCanvas, false);
  SceneLoader::LoadWeeklyAchievement();
}

void GameCanvasManager::StartStronger() {
  ReportClick("start_stronger");
  // The video loading screen comes up at once: the menu shows that it waits for a video.
  if (auto* video = startStrongerVideo.Get()) video->ShowVideo([this] { StartSequence(StrongerStart()); }, [] {}, true);
}

Platform::Sequence GameCanvasManager::StrongerStart() {
  // Hidden before the short wait, so the button cannot be pressed again while the run is about to
  // start.
  Show(startStrongerButton, false);
  co_await Platform::Seconds(0.15);
  if (startRunStronger) startRunStronger();
}

void GameCanvasManager::ShowReplayDialog() {
  ReportClick("reset_level");
  // The reset is passed as an action, so nothing is lost until the opener runs it.
  Warning()(Platform::Tr(Platform::TextId::ResetTitle), Platform::Tr(Platform::TextId::ResetQuestion), [this] { ResetGame(); });
}

void GameCanvasManager::ResetGame() {
  auto& events = Analytics::AnalyticEventHelper::GetInstance();
  // Both events are sent before the menu is loaded. The stage is reported as not won.
  events.SendStageFinished(false);
  events.SendResetGame(Database::PlayerDataService::GetInstance(0).GetPlayer().level);
  SceneLoader::LoadMenu();
}

Platform::Sequence GameCanvasManager::WeeklyAchievementCountdown() {
  if (SelvarinKit::Utility::GameUtility::GetClaimedWeeklyAchievements() >= 7) {
    // Every gift has been claimed: the ladder has nothing left to count down to.
    Show(weeklyAchievementButton, false);
    co_return;
  }
  // Started only when gifts are left, so the icon of a finished ladder is never animated from
  // here.
  StartSequence(GiftBeat());
  while (!_runStarted) {
    const int64_t t = SelvarinKit::Utility::GameUtility::GetTimeToOpenNewWeeklyAchievement();
    // Negative means ready; at exactly 0 the timer still shows "00:00:00". GiftBeat reads this
    // flag each frame, so the icon starts beating within a second of the gift opening.
    _giftReady = t < 0;
    Show(weeklyAchievementTimerBox, !_giftReady);
    Show(weeklyAchievementReadyMark, _giftReady);
    if (t >= 0)
      if (auto* text = weeklyAchievementTimerText.Get()) text->SetText(FormatCountdown(t));
    co_await Platform::RealSeconds(1);
  }
}

Platform::Sequence GameCanvasManager::GiftBeat() {
  while (!_runStarted) {
    if (auto* icon = weeklyAchievementIcon.Get()) {
      // A ready gift swings between 0.92 and 1.08 of its size, about once every 0.84 seconds (2π /
      // 7.5). Otherwise the scale is set to 1, which also undoes a beat stopped midway.
      const float beat = _giftReady ? 1 + 0.08f * std::sin(static_cast<float>(Platform::Time::RealTime()) * 7.5f) : 1;
      icon->GetTransform().SetLocalScale(Platform::Vec3(beat, beat, 1));
    }
    co_await Platform::NextFrame();
  }
}

// A run the system kills never reaches the quit hook, so its seconds are kept as they pass (and
// when the app goes to the background, where phones kill it): the next start reports this run's
// time, not one an older session left behind. Every few seconds, not every second, as each
// keeping is a write of the settings file to the disk.
Platform::Sequence GameCanvasManager::KeepPlayingTime() {
  // An EndTime of 0 means the run is still going. The first save happens at once, and the loop
  // ends on the first check after EndTime is set.
  while (Analytics::AnalyticsData::EndTime == 0) {
    SavePlayingTime();
    co_await Platform::Seconds(kKeepPlayingTimeEvery);
  }
}

void GameCanvasManager::OnApplicationPause(bool paused) {
  // Saves only on going to the background, and only during a run: in the menu nothing has been
  // played yet, and after the end the time must not grow any more.
  if (paused && _runStarted && Analytics::AnalyticsData::EndTime == 0) SavePlayingTime();
}

void GameCanvasManager::SavePlayingTime() {
  const double seconds = Platform::Time::Now() - Analytics::AnalyticsData::StartTime;
  // Stored as whole seconds, rounded to the nearest: 12.4 gives 12 and 12.5 gives 13.
  Platform::Settings::SetInt("Analytics_Playing_Time", static_cast<int>(std::lround(seconds)));
}

void GameCanvasManager::OnApplicationQuit() { SavePlayingTime(); }

}  // namespace Selvarin::Game::UI
