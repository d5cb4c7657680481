/*
 * Connects ad reports to analytics and starts the interstitial scheduler. On creation the
 * component fills the three static report hooks of AdMediationObjectScript, then waits for the
 * remote config before it builds InterstitialVideoManager. A custom settings source must be set
 * before that wait ends, as it is read once.
 */
#include "ads/AdvertisingHelper.h"

#include "ads/AdMediationObjectScript.h"
#include "analytics/AnalyticEventHelper.h"
#include "analytics/RemoteConfigManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/ui/EventSystem.h"

namespace Selvarin::Advertising {

namespace {

Platform::Ref<AdvertisingHelper>& Instance() {
  static Platform::Ref<AdvertisingHelper> instance;
  return instance;
}

// The default source returns default-constructed settings, so Start works when no source was set.
std::function<InterstitialSettings()>& SettingsSource() {
  static std::function<InterstitialSettings()> source = [] { return InterstitialSettings{}; };
  return source;
}

}  // namespace

AdvertisingHelper& AdvertisingHelper::CreateInstance() {
  Platform::Object& object = Platform::Engine::Current().Scenes().Persistent().CreateObject("AdvertisingHelper");
  return object.AddComponent<AdvertisingHelper>();
}

AdvertisingHelper* AdvertisingHelper::GetInstance() { return Instance().Get(); }

void AdvertisingHelper::SetInterstitialSettingsSource(std::function<InterstitialSettings()> source) {
  SettingsSource() = std::move(source);
}

void AdvertisingHelper::ToggleEventSystem(bool isEnable) {
  // The toolkit keeps one dispatcher for every scene, so it stays reachable after scene changes.
  if (auto* events = Platform::Ui::EventSystem::Current()) events->SetEnabled(isEnable);
}

void AdvertisingHelper::OnCreate() {
  Instance() = this;
  using Analytics::AnalyticEventHelper;
  // The hooks capture nothing and look the analytics helper up on each call, so they stay valid
  // after this component is destroyed.
  AdMediationObjectScript::SendVideoAdsAvailable = [](AdType t, const std::string& p, AdResult r) {
    AnalyticEventHelper::GetInstance().SendVideoAdsAvailable(t, p, r);
  };
  AdMediationObjectScript::SendVideoAdsStarted = [](AdType t, const std::string& p, AdResult r) {
    AnalyticEventHelper::GetInstance().SendVideoAdsStarted(t, p, r);
  };
  AdMediationObjectScript::SendVideoAdsWatched = [](AdType t, const std::string& p, AdResult r) {
    AnalyticEventHelper::GetInstance().SendVideoAdsWatched(t, p, r);
  };
  StartSequence(Start());
}

void AdvertisingHelper::OnDestroy() {
  // A newer instance keeps its registration when an older one goes.
  if (Instance().Get() == this) Instance().Reset();
}

// Readiness is polled, so the scheduler can appear up to about a second after the config arrives.
// Until then, callers must check that it exists.
Platform::Sequence AdvertisingHelper::Start() {
  while (!SelvarinKit::Analytics::RemoteConfigManager::IsRemoteConfigReady) co_await Platform::Seconds(1);
  const InterstitialSettings s = SettingsSource()();
  InterstitialVideoManager::CreateInstance(s.type, s.levelToShowInterstitial, s.timeBetweenAds, s.delayAfterRewardAds);
}

}  // namespace Selvarin::Advertising
