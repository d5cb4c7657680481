/*
 * Runs one rewarded video from request to reward or cancellation. ShowVideo takes the process-wide
 * showing flag and the InAdvertising state, then either rewards at once or starts ShowSequence,
 * which waits for an ad and hands it to the bridge. The flow ends in RewardPath or CancelPath, or
 * in ReleaseOrphanedFlow when the controller has been destroyed, and each of them gives back the
 * flag, the game state and the tap block.
 */
#include "ads/RewardVideoAdController.h"

#include "ads/AdMediationObjectScript.h"
#include "ads/AdvertisingHelper.h"
#include "ads/InterstitialVideoManager.h"
#include "ads/TestMenuQueries.h"
#include "analytics/AnalyticsTransports.h"
#include "core/GameState.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"

namespace Selvarin::Advertising {

using Game::Managers::GameState;
using Game::Managers::GameStateType;

namespace {

constexpr const char* kVideoLoadingScene = "Video Loading Dialog";
constexpr double kWaitOnline = 6;
constexpr double kWaitOffline = 3;
constexpr double kRetryEvery = 1.5;

std::function<void(const std::string&, const std::string&)>& WarningOpener() {
  // Until SetWarningDialogOpener is called, warnings only go to the log. ShowSequence calls the
  // opener unchecked, so it must not be empty.
  static std::function<void(const std::string&, const std::string&)> opener =
      [](const std::string& title, const std::string& text) { Platform::Debug::Log("Warning: {} - {}", title, text); };
  return opener;
}

void ShowRewardVideoLoading() {
  if (Platform::SceneManager::IsRegistered(kVideoLoadingScene))
    Platform::Engine::Current().Scenes().Load(kVideoLoadingScene, Platform::LoadMode::Additive);
}

void HideRewardVideoLoading() {
  auto& scenes = Platform::Engine::Current().Scenes();
  // The check lets both end paths call this even when ShowVideo was not asked for the loading
  // scene.
  if (scenes.Find(kVideoLoadingScene)) scenes.Unload(kVideoLoadingScene);
}

void Report(const AdMediationObjectScript::ReportHook& hook, const std::string& placement, AdResult result) {
  if (hook) hook(AdType::Rewarded, placement, result);
}

}  // namespace

RewardVideoAdController::RewardVideoAdController(std::string placement, Platform::Object* loadingObject)
    : placementName(std::move(placement)), loading(loadingObject) {}

void RewardVideoAdController::SetWarningDialogOpener(std::function<void(const std::string&, const std::string&)> opener) {
  WarningOpener() = std::move(opener);
}

void RewardVideoAdController::OnCreate() { SetLoadingVisible(false); }

void RewardVideoAdController::OnDestroy() {
  // Only a waiting flow is released here. Once the ad is on screen, its callbacks find the
  // controller gone and do the release when the ad ends.
  if (flow_ == Flow::Waiting) {
    HideRewardVideoLoading();
    ReleaseOrphanedFlow();
  }
}

void RewardVideoAdController::SetLoadingVisible(bool visible) {
  if (auto* l = loading.Get()) l->SetActive(visible);
}

bool RewardVideoAdController::ShowVideo(std::function<void()> rewardGetCallback, std::function<void()> cancelCallback,
                                        bool showImmediately) {
  // One video at a time across all controllers. A refused request drops both callbacks without
  // running either.
  if (_showingVideo || GameState::GetCurrentState() == GameStateType::InAdvertising) return false;
  if (showImmediately) ShowRewardVideoLoading();
  _showingVideo = true;
  _isGettingReward = false;
  GameState::ChangeGameState(GameStateType::InAdvertising, true);
  _rewardGetCallback = std::move(rewardGetCallback);
  _cancelCallback = std::move(cancelCallback);
  flow_ = Flow::Waiting;
  if (TestMenu::ShouldShowRewarded()) {
    const bool online = SelvarinKit::Analytics::MetricsAnalyticUtils::GetInstance().HaveInternet();
    StartSequence(ShowSequence(online ? kWaitOnline : kWaitOffline));
  } else {
    if (auto* bridge = AdMediationObjectScript::GetInstance()) bridge->ToggleClickDeactivate(true);
    // No ad is shown in this branch: the reward callback runs before ShowVideo returns, so callers
    // must be ready for it by then.
    RewardPath();
  }
  return true;
}

Platform::Sequence RewardVideoAdController::ShowSequence(double longestWait) {
  SetLoadingVisible(true);
  const double t0 = Platform::Time::Now();
  AdMediationObjectScript* bridge = AdMediationObjectScript::GetInstance();
  // Asks for a load about every 1.5 s until an ad is ready or time is up. Online (6 s) that is at
  // most about four requests, offline (3 s) about two. Without a bridge the loop is skipped and
  // the request is cancelled.
  while (bridge && !bridge->IsRewardVideoReady() && Platform::Time::Now() - t0 < longestWait) {
    bridge->LoadRewardedAd(0);
    co_await Platform::Seconds(kRetryEvery);
    // Fetched again because the bridge may have gone during the wait.
    bridge = AdMediationObjectScript::GetInstance();
  }
  if (!bridge || !bridge->IsRewardVideoReady()) {
    _rewardGetCallback = nullptr;
    Report(AdMediationObjectScript::SendVideoAdsAvailable, placementName, AdResult::NotAvailable);
    CancelPath();
    WarningOpener()("Ad is not available", "please check your internet connection");
    co_return;
  }
  Report(AdMediationObjectScript::SendVideoAdsAvailable, placementName, AdResult::Success);
  Report(AdMediationObjectScript::SendVideoAdsStarted, placementName, AdResult::Start);
  bridge->ToggleClickDeactivate(true);
  // Set before the call, so that a callback run from inside it is not overwritten.
  flow_ = Flow::OnScreen;
  // The callbacks can outlive this controller, so they hold a Ref and test it instead of capturing
  // this.
  Platform::Ref<RewardVideoAdController> self = this;
  bridge->ShowRewardVideo(
      placementName,
      [self] {
        if (auto* c = self.Get()) c->RewardPath();
        else ReleaseOrphanedFlow();
      },
      [self] {
        if (auto* c = self.Get()) c->CancelPath();
        else ReleaseOrphanedFlow();
      });
}

void RewardVideoAdController::RewardPath() {
  HideRewardVideoLoading();
  // A second reward signal for the same video stops here, so the reward is given once. ShowVideo
  // clears the flag for the next one.
  if (_isGettingReward) return;
  _isGettingReward = true;
  if (auto* bridge = AdMediationObjectScript::GetInstance()) bridge->ToggleClickDeactivate(false);
  GameState::ChangeGameState(GameStateType::InAdvertising, false);
  if (InterstitialVideoManager::Exists()) InterstitialVideoManager::GetInstance().PostponeAfterRewarded();
  SetLoadingVisible(false);
  _showingVideo = false;
  flow_ = Flow::Idle;
  // Runs last, when the state is already released, so the reward may itself start another video.
  // The local copy keeps the running function alive if that replaces the member.
  if (auto reward = _rewardGetCallback) reward();
}

void RewardVideoAdController::CancelPath() {
  HideRewardVideoLoading();
  if (auto* bridge = AdMediationObjectScript::GetInstance()) bridge->ToggleClickDeactivate(false);
  GameState::ChangeGameState(GameStateType::InAdvertising, false);
  SetLoadingVisible(false);
  _showingVideo = false;
  flow_ = Flow::Idle;
  // As with the reward, the callback is copied and called after the cleanup. When no ad came, it
  // runs before the warning opens.
  if (auto cancel = _cancelCallback) cancel();
}

void RewardVideoAdController::ReleaseOrphanedFlow() {
  if (auto* bridge = AdMediationObjectScript::GetInstance()) bridge->ToggleClickDeactivate(false);
  GameState::ChangeGameState(GameStateType::InAdvertising, false);
  // Touches shared state only, since no controller may be left, and runs neither callback.
  _showingVideo = false;
}

}  // namespace Selvarin::Advertising
