/*
 * Runs the game's small overlay screens: the message box, the star rating, the gift ladder, the
 * gem level offer, and the level label with its dots. The message box and the rating are opened by
 * static functions that first leave their data in static members, because the component that shows
 * it exists only once the overlay scene is loaded. Their opening sets a flag in GameState, and
 * closing clears it again. The gift ladder instead reads its progress from saved settings in
 * OnStart, then runs a once-a-second sequence that decides what can be claimed. Widgets are looked
 * up through references and skipped when absent, so a scene may leave some out.
 */
#include "ui/Dialogs.h"

#include <fmt/format.h>

#include "ads/InterstitialVideoManager.h"
#include "ads/RewardVideoAdController.h"
#include "analytics/AnalyticEventHelper.h"
#include "analytics/AnalyticsData.h"
#include "core/GameState.h"
#include "core/SceneLoader.h"
#include "persistence/AnalyticsDataService.h"
#include "persistence/LevelDataService.h"
#include "persistence/PlayerDataService.h"
#include "persistence/ShopDataService.h"
#include "platform/core/Device.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Settings.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "util/DeviceDetectorUtility.h"
#include "util/GameUtility.h"
#include "platform/core/Texts.h"

namespace Selvarin::Game::UI {

using Managers::GameState;
using Managers::GameStateType;
using Managers::SceneLoader;
namespace Utility = SelvarinKit::Utility::GameUtility;
namespace Detector = SelvarinKit::Utility::DeviceDetectorUtility;

namespace {
Analytics::AnalyticEventHelper& Events() { return Analytics::AnalyticEventHelper::GetInstance(); }

// An empty reference is ignored, so callers can pass widgets that a scene does not have, or a gift
// cover that was not found.
void SetActive(const Platform::Ref<Platform::Object>& o, bool active) {
  if (auto* object = o.Get()) object->SetActive(active);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

void WarningDialogController::Show(std::string title, std::string description, std::function<void()> action) {
  // The texts and the action must be stored before the overlay is added, since OnStart of the new
  // dialog reads them from these statics. A second call replaces the message of the first.
  _titleString = std::move(title);
  _descriptionString = std::move(description);
  _warningDialogAction = std::move(action);
  GameState::ChangeGameState(GameStateType::InWarningDialog, true);
  SceneLoader::AddOverlayScene(kWarningDialogScene);
}

void WarningDialogController::OnStart() {
  if (auto* t = titleText.Get()) t->SetText(_titleString);
  if (auto* t = descriptionText.Get()) t->SetText(_descriptionString);
  auto* accept = acceptButton.Get();
  // Exactly one of the two buttons is meant to show: OK without an action, accept with one. OK is
  // handled before the early returns below, so it is right even when there is no accept button.
  if (auto* ok = okButton.Get()) ok->GetObject().SetActive(!_warningDialogAction);
  if (!accept) return;
  if (!_warningDialogAction) {
    accept->GetObject().SetActive(false);
    return;
  }
  // Listeners already on the button are dropped, so one tap runs the action once.
  accept->onClick.RemoveAllListeners();
  accept->onClick.AddListener([] {
    GameState::ChangeGameState(GameStateType::InWarningDialog, false);
    // The action is copied before it is called. It may itself call Show, which overwrites the
    // static while the copy is still running.
    if (auto action = _warningDialogAction) action();
  });
}

void WarningDialogController::Close() {
  // This is also called when no dialog is open, so a failing unload is swallowed and the warning
  // state is still cleared below.
  try {
    SceneLoader::UnloadAScene(kWarningDialogScene);
  } catch (const std::exception&) {
  }
  GameState::ChangeGameState(GameStateType::InWarningDialog, false);
}

// ---------------------------------------------------------------------------------------------

std::string RateUsDialogController::StorePageUrl() {
  return "market://details?id=" + Platform::Device::Facts().appIdentifier;
}

void RateUsDialogController::LoadVoteDialogIfNecessary() {
  // The setting becomes 1 only when a five-star vote is submitted in ShowStore. A player who gave
  // fewer stars, or closed the dialog, can be asked again.
  if (Detector::IsIOS() || !Utility::HaveInternet() || Platform::Settings::GetInt("IS_RATE_DIALOG_SHOWED", 0) == 1) return;
  const double t = Platform::Settings::GetFloat("RATE_DIALOG_SHOW_TIME", -1);
  const double now = Platform::Device::UnixTime();
  // A missing time reads as -1 and skips this wait. With a stored time, the dialog stays away
  // until 86400 seconds have passed.
  if (t > 0 && now - t < PassTimeFromPrevDialog) return;
  // A streak of 2 is the first that passes.
  if (Database::AnalyticsDataService::GetInstance(0).GetPlayerAnalytics().winStreak <= 1) return;
  if (Analytics::SelvarinAnalyticsData::NumberOfGamesSoFar <= 0) return;
  // The reason tells a first showing from a repeated one: no stored time gives "winstreak2", a
  // stored one "24hours_later". It is static because the dialog that later sends it does not exist
  // yet.
  _analyticsReason = t > 0 ? "24hours_later" : "winstreak2";
  _analyticsResult = 0;
  Platform::Debug::Log("Showing rate dialog?");
  // The time is stored on opening, not on voting, so closing the dialog without a vote also starts
  // the wait.
  Platform::Settings::SetFloat("RATE_DIALOG_SHOW_TIME", static_cast<float>(now));
  GameState::ChangeGameState(GameStateType::InRateUs, true);
  SceneLoader::AddOverlayScene(kRateUsDialogScene);
}

void RateUsDialogController::OnStart() {
  SetActive(thanksUs, false);
  // Each listener captures its own k by value and votes k + 1, so the first star means 1.
  for (size_t k = 0; k < stars.size(); ++k)
    if (auto* star = stars[k].Get()) star->onClick.AddListener([this, k] { Vote(static_cast<int>(k) + 1); });
}

// Can be called repeatedly before submitting; the last choice counts. All stars are redrawn each
// time, so going from 5 down to 3 leaves indexes 0 to 2 lit and turns 3 and 4 off.
void RateUsDialogController::Vote(int chosen) {
  _isVoteDone = true;
  _analyticsResult = chosen;
  _shouldShowStore = chosen == 5;
  for (size_t k = 0; k < stars.size(); ++k)
    if (auto* star = stars[k].Get())
      if (auto* image = star->GetObject().GetComponent<Platform::Ui::Image>())
        image->SetPicture(static_cast<int>(k) < chosen ? activeStarSprite : deactivateStarSprite);
}

void RateUsDialogController::ShowStore() {
  // Submitting without a vote does nothing and leaves the dialog open.
  if (!_isVoteDone) return;
  Events().SendRateUs(_analyticsReason, _analyticsResult);
  // Set before CloseVoteDialog can run, which would otherwise send a second event with result 0.
  _isAnalyticsSend = true;
  if (!_shouldShowStore) {
    CloseVoteDialog();
    return;
  }
  Platform::Debug::Log("Showing Store");
  Platform::Settings::SetInt("IS_RATE_DIALOG_SHOWED", 1);
  // Nothing leaves the machine on the desktop: the link the phone would open goes to the log.
  Platform::Debug::Log("Open store page {}", StorePageUrl());
  SetActive(voteDialog, false);
  SetActive(thanksUs, true);
}

void RateUsDialogController::CloseVoteDialog() {
  GameState::ChangeGameState(GameStateType::InRateUs, false);
  // The manager is asked for only if it exists already, so closing the dialog does not depend on
  // ads being set up.
  if (Advertising::InterstitialVideoManager::Exists()) Advertising::InterstitialVideoManager::GetInstance().ResetTimer();
  SceneLoader::UnloadAScene(kRateUsDialogScene);
  // Reached without a submitted vote: the result is reported as 0, even if stars were tapped.
  if (!_isAnalyticsSend) {
    Events().SendRateUs(_analyticsReason, 0);
    _isAnalyticsSend = true;
  }
}

void RateUsDialogController::CloseThanksUs() {
  SetActive(thanksUs, false);
  CloseVoteDialog();
}

// ---------------------------------------------------------------------------------------------

std::string WeeklyAchievementDialogManager::FormatCountdown(int64_t seconds) {
  // Hours wrap at a day: 90000 seconds gives "01:00:00", not "25:00:00".
  return fmt::format("{:02}:{:02}:{:02}", seconds / 3600 % 24, seconds / 60 % 60, seconds % 60);
}

void WeeklyAchievementDialogManager::OnStart() {
  const int64_t claimed = Utility::GetClaimedWeeklyAchievements();
  if (auto* rows = scrollViewContentsParent.Get()) {
    Platform::Transform& parent = rows->GetTransform();
    std::vector<Platform::Object*> gone;
    // Rows are gathered before any is removed, so the child indexes still match gift numbers here.
    // With 2 claimed, rows 0 and 1 go and row 2 holds the next gift. When every row is claimed
    // there is no next one and the cover reference stays empty.
    for (int64_t i = 0; i < claimed && i < static_cast<int64_t>(parent.ChildCount()); ++i)
      gone.push_back(&parent.Child(static_cast<size_t>(i))->GetObject());
    if (claimed < static_cast<int64_t>(parent.ChildCount())) {
      Platform::Transform& next = *parent.Child(static_cast<size_t>(claimed));
      if (next.ChildCount() > 0) _nextGiftCover = next.Child(0)->GetObject();
    }
    for (Platform::Object* row : gone) {
      row->SetActive(false);  // out of the list's layout at once; gone at the end of the frame
      Platform::Destroy(row);
    }
  }
  StartSequence(Countdown());
}

Platform::Sequence WeeklyAchievementDialogManager::Countdown() {
  // Read once, since a successful claim closes this screen and the number cannot change through it
  // while the loop runs.
  const bool giftLeft = Utility::GetClaimedWeeklyAchievements() < static_cast<int64_t>(weeklyAchievements.size());
  for (;;) {
    // A negative time means the gift is open; at exactly 0 it still waits. The widgets are set
    // before the exits below, so they are right even when the loop ends on its first pass.
    const int64_t t = Utility::GetTimeToOpenNewWeeklyAchievement();
    SetActive(claimButton, t < 0 && giftLeft);
    // The next gift stays covered while it waits, so only an open gift looks claimable.
    SetActive(_nextGiftCover, t >= 0);
    if (auto* label = weeklyAchievementTimerText.Get()) label->GetObject().SetActive(t >= 0 && giftLeft);
    if (t < 0 || !giftLeft) {
      SetActive(weeklyAchievementTimerBox, false);
      co_return;
    }
    if (isGameStarted && isGameStarted()) co_return;
    if (auto* label = weeklyAchievementTimerText.Get()) label->SetText(FormatCountdown(t));
    co_await Platform::Seconds(1);
  }
}

void WeeklyAchievementDialogManager::GetAchievement() {
  const int64_t c = Utility::GetClaimedWeeklyAchievements();
  // The gift must be open and left; a second tap before the screen closes claims nothing.
  if (c >= static_cast<int64_t>(weeklyAchievements.size()) || Utility::GetTimeToOpenNewWeeklyAchievement() >= 0) return;
  Events().SendButtonClicked("collect_daily_achievement");
  Events().SendGetWeeklyAchievement(static_cast<int>(c));
  const WeeklyAchievement& gift = weeklyAchievements[static_cast<size_t>(c)];
  if (gift.type == WeeklyAchievementType::Coin) Database::PlayerDataService::GetInstance(0).UpdatePlayerCoin(gift.amount);
  else Database::ShopDataService::GetInstance(0).GiveShopItem(gift.id);
  // The new count and the moment of claiming are saved as text, after the gift is handed over.
  // Claiming the first gift (c = 0) stores "1".
  Platform::Settings::SetString("last_weekly_achievement", std::to_string(c + 1));
  Platform::Settings::SetString("last_weekly_achievement_time", std::to_string(Platform::Device::UnixTimeSeconds()));
  SceneLoader::UnloadAScene(kWeeklyAchievementScene);
  SceneLoader::LoadShop();
}

void WeeklyAchievementDialogManager::Unload() {
  if (showMainMenu) showMainMenu();
  SceneLoader::UnloadAScene(kWeeklyAchievementScene);
}

// ---------------------------------------------------------------------------------------------

void GemLevelDialogController::LoadGemLevel() {
  Events().SendButtonClicked("load_gem_level");
  auto* ads = GetObject().GetComponent<Advertising::RewardVideoAdController>();
  if (!ads) return;
  // The menu is loaded from the first callback, not after the call, so it waits for the video. The
  // stage is not moved on here, unlike in JustLoadMenu.
  ads->ShowVideo([] { SceneLoader::LoadMenu(); }, [] {}, true);
}

void GemLevelDialogController::JustLoadMenu() {
  Events().SendButtonClicked("skip_gem_level");
  // The level number is read before IncreaseStage changes the level data.
  Platform::Settings::SetInt("Analytics_Level_Number", Utility::GetLevelNumber() + 1);
  Database::LevelDataService::GetInstance(0).IncreaseStage();
  SceneLoader::LoadMenu();
}

// ---------------------------------------------------------------------------------------------

void LevelNumberController::OnStart() {
  const int n = Utility::GetLevelNumber();
  const std::string label = Platform::TrF(Platform::TextId::LevelNumber, n);
  if (auto* t = gameLevelText.Get()) t->SetText(label);
  if (auto* t = gameLevelShortText.Get()) {
    t->SetText(label);
    if (Detector::IsIOS())
      if (Platform::Transform* parent = t->GetTransform().Parent())
        if (auto* rect = parent->GetObject().GetComponent<Platform::Ui::RectTransform>())
          rect->SetAnchoredPosition(rect->AnchoredPosition() - Platform::Vec2(0, 60));
  }
  const bool four = n <= 3;
  SetActive(contentParent4, four);
  SetActive(contentParent6, !four);
  // Levels 1 to 3 use the short row at dots 0 to 2. From level 4 the long row repeats every five
  // levels: 4 gives 0, 8 gives 4, 9 gives 0 again. A gem level sits one dot further, so level 8
  // gives 5 there.
  int a = four ? n - 1 : (n - 4) % 5;
  if (Database::LevelDataService::GetInstance(0).GetLastStage().stageType == Database::Tables::StageType::GemLevel) ++a;
  _currentDot = a;
  const auto& dots = four ? content4Images : content6Images;
  for (size_t i = 0; i < dots.size(); ++i) {
    auto* dot = dots[i].Get();
    if (!dot) continue;
    const int index = static_cast<int>(i);
    // Dots before the current one are passed, those after it are still to come; only the current
    // one gets the larger size.
    dot->SetColor(index < a ? passedItemColor : index == a ? currentItemColor : notPassedItemColor);
    const float side = index == a ? currentItemHeight : otherItemsHeight;
    if (auto* rect = dot->GetObject().GetComponent<Platform::Ui::RectTransform>()) rect->SetSizeDelta({side, side});
  }
}

// ---------------------------------------------------------------------------------------------

void MultipleImageSelector::SelectImage(int index) {
  auto* image = GetObject().GetComponent<Platform::Ui::Image>();
  // The size is cast to int so that a negative index is compared as signed. An empty list refuses
  // index 0 too, which is what OnCreate asks for on a selector built without pictures.
  if (index < 0 || index >= static_cast<int>(sprites.size())) {
    Platform::Debug::Log("Wrong image index: {}", index);
    return;
  }
  if (image) image->SetPicture(sprites[static_cast<size_t>(index)]);
}

}  // namespace Selvarin::Game::UI
