/*
 * Decides when an interstitial is shown and hands the showing to AdMediationObjectScript. One
 * endless sequence, started on creation, wakes every second or two, passes through a chain of
 * conditions and compares the time since _lastShownTime with the configured interval. That one
 * timestamp is the shared state: ResetTimer and PostponeAfterRewarded move it, and the sequence
 * reads it. CreateInstance has to run before GetInstance, which throws otherwise; Exists lets
 * callers ask first.
 */
#include "ads/InterstitialVideoManager.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "ads/AdMediationObjectScript.h"
#include "ads/RewardVideoAdController.h"
#include "ads/TestMenuQueries.h"
#include "analytics/AnalyticsData.h"
#include "analytics/AnalyticsTransports.h"
#include "core/GameState.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"

namespace Selvarin::Advertising {

using Analytics::SelvarinAnalyticsData;
using Game::Managers::GameState;
using Game::Managers::GameStateType;

namespace {

Platform::Ref<InterstitialVideoManager>& Instance() {
  static Platform::Ref<InterstitialVideoManager> instance;
  return instance;
}

}  // namespace

InterstitialVideoManager::InterstitialVideoManager(const InterstitialSettings& settings) : settings_(settings) {}

InterstitialVideoManager& InterstitialVideoManager::CreateInstance(InterstitialType type, int level, double time,
                                                                   double delay) {
  Platform::Object& object = Platform::Engine::Current().Scenes().Persistent().CreateObject("InterstitialVideo");
  auto& manager = object.AddComponent<InterstitialVideoManager>(InterstitialSettings{
      .type = type, .levelToShowInterstitial = level, .timeBetweenAds = time, .delayAfterRewardAds = delay});
  Instance() = &manager;
  return manager;
}

InterstitialVideoManager& InterstitialVideoManager::GetInstance() {
  if (auto* m = Instance().Get()) return *m;
  Platform::Debug::Log("You need to instantiate interstitials before using it");
  throw std::logic_error("You need to instantiate interstitials before using it");
}

bool InterstitialVideoManager::Exists() { return Instance().Get() != nullptr; }

void InterstitialVideoManager::OnCreate() {
  // Counts creation as a showing, so the first interstitial also waits a full interval.
  _lastShownTime = Platform::Time::Now();
  StartSequence(Schedule());
}

void InterstitialVideoManager::OnDestroy() {
  // Clears the reference only if it still points here, so a newer scheduler stays registered when
  // an older one goes.
  if (Instance().Get() == this) Instance().Reset();
}

void InterstitialVideoManager::ResetTimer() {
  // A rewarded video's pause may reach past now: a reset never shortens it.
  _lastShownTime = std::max(_lastShownTime, Platform::Time::Now());
}

void InterstitialVideoManager::PostponeAfterRewarded() {
  // Puts the timestamp in the future, so the delay adds to the interval. With both at 30, a video
  // ending at 100 s sets 130, and the next interstitial can come only after 160 s.
  _lastShownTime = Platform::Time::Now() + settings_.delayAfterRewardAds;
}

std::string InterstitialVideoManager::PlacementName() const {
  // Rounds up to whole seconds: 29.2 gives "every_30_seconds_timer".
  return "every_" + std::to_string(static_cast<long long>(std::ceil(settings_.timeBetweenAds))) + "_seconds_timer";
}

Platform::Sequence InterstitialVideoManager::Schedule() {
  for (;;) {
    co_await Platform::Seconds(1.5);
    if (!TestMenu::ShouldShowInterstitial()) co_await Platform::Seconds(2);
    if (RewardVideoAdController::IsShowingVideo()) {
      co_await Platform::Seconds(12);
      continue;
    }
    if (SelvarinAnalyticsData::IsGemLevel) continue;
    if (SelvarinAnalyticsData::NumberOfGamesSoFar <= 0) {
      // Until a first game is counted the interval keeps restarting, so waiting time before it
      // doesn't count.
      ResetTimer();
      continue;
    }
    if (SelvarinAnalyticsData::PlayerLevel < settings_.levelToShowInterstitial) continue;
    const GameStateType state = GameState::GetCurrentState();
    const bool place = state == GameStateType::InMenu ||
                       (state == GameStateType::InGame && settings_.type == InterstitialType::EveryWhere);
    if (!place) continue;
    if (Platform::Time::Now() - _lastShownTime > settings_.timeBetweenAds) {
      auto* bridge = AdMediationObjectScript::GetInstance();
      if (!bridge) continue;
      const bool online = SelvarinKit::Analytics::MetricsAnalyticUtils::GetInstance().HaveInternet();
      // Online with nothing loaded, the timer stays expired and the next pass tries again. Offline
      // it restarts, so the not-available report comes once per interval instead of on each pass.
      if (bridge->IsInterstitialReady() || !online) ResetTimer();
      bridge->ShowInterstitials(PlacementName());
    }
  }
}

}  // namespace Selvarin::Advertising
