/*
 * Runs the game's ads from one persistent component between game code and the ad service. OnCreate
 * configures the service and starts Loader, which waits for the consent step, registers the
 * callbacks and then polls once a second to queue loads. Loader and the callbacks talk through
 * shared state: each full-screen format has a should-load flag, an is-loading flag and a retry
 * count. Showing an ad resets one shared result, which the display, click, reward and hide
 * callbacks then advance to decide what is reported. The callbacks reach the component through a
 * Ref and do nothing once it is gone.
 */
#include "ads/AdMediationObjectScript.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "ads/AdvertisingHelper.h"
#include "ads/InterstitialVideoManager.h"
#include "ads/TestMenuQueries.h"
#include "analytics/AnalyticsData.h"
#include "analytics/AnalyticsTransports.h"
#include "core/GameState.h"
#include "platform/core/Device.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/core/Settings.h"
#include "platform/services/Services.h"

namespace Selvarin::Advertising {

using Game::Managers::GameState;
using Game::Managers::GameStateType;
using Platform::Services;

namespace {

// Function-local static, so it is built on first use and does not depend on static initialisation
// order.
Platform::Ref<AdMediationObjectScript>& Instance() {
  static Platform::Ref<AdMediationObjectScript> instance;
  return instance;
}

bool HaveInternet() { return SelvarinKit::Analytics::MetricsAnalyticUtils::GetInstance().HaveInternet(); }

// The ad service's user id: one per install, made at the first start and kept in the settings.
// Headless runs stay reproducible from their seed, files included; a real install draws it from
// the system's entropy.
std::string AdUserId() {
  constexpr const char* kKey = "ad_user_id";
  std::string id = Platform::Settings::GetString(kKey);
  if (!id.empty()) return id;
  const Platform::Engine& engine = Platform::Engine::Current();
  uint64_t seed = engine.Options().seed ^ 0xad05e7ULL;
  if (!engine.IsHeadless()) {
    std::random_device entropy;
    // random_device yields 32 bits a call, so two draws fill the 64-bit seed.
    seed ^= (uint64_t{entropy()} << 32) | entropy();
  }
  Platform::RandomGenerator random(seed);
  // Drawn in separate initialisers because these run left to right; as arguments of one call their
  // order would be unspecified and the same seed could give different ids.
  const uint32_t a = random.NextU32(), b = random.NextU32(), c = random.NextU32(), d = random.NextU32();
  // Four 32-bit draws laid out as 8-4-4-4-12 hex digits; b = 0x12345678 becomes "1234-5678".
  id = fmt::format("{:08x}-{:04x}-{:04x}-{:04x}-{:04x}{:08x}", a, b >> 16, b & 0xffff, c >> 16, c & 0xffff, d);
  Platform::Settings::SetString(kKey, id);
  return id;
}

}  // namespace

AdMediationObjectScript& AdMediationObjectScript::CreateInstance() {
  Platform::Object& object = Platform::Engine::Current().Scenes().Persistent().CreateObject("AdMediationObject");
  return object.AddComponent<AdMediationObjectScript>();
}

AdMediationObjectScript* AdMediationObjectScript::GetInstance() { return Instance().Get(); }

double AdMediationObjectScript::RewardedRetryDelay(int attempts) {
  return attempts == 0 ? 0.0 : std::min(15.0, std::pow(1.3, std::min(15, attempts)));
}

// Unlike the rewarded delay it has no zero case: 0 failures give 1 + 1 = 2 s, 11 about 18.9 s, and
// from 12 on the cap gives 21 s.
double AdMediationObjectScript::InterstitialRetryDelay(int attempts) {
  return std::min(20.0, std::pow(1.3, std::min(15, attempts))) + 1.0;
}

void AdMediationObjectScript::OnCreate() {
  ToggleClickDeactivate(false);
  const auto& units = Services::Config().ads.units;
  _interstitialsAdUnitId = units.interstitial;
  _rewardVideoAdUnitId = units.rewarded;
  _bannerAdUnitId = units.banner;
  Instance() = this;

  Platform::AdService& ads = Services::Ads();
  Platform::Ref<AdMediationObjectScript> self = this;
  // Set before Initialize so the completion cannot be missed, even if the service reports it
  // during the call. The privacy flags, key and user id below also go in first.
  ads.Callbacks().initialized = [self](const Platform::AdServiceConfiguration&) {
    if (auto* s = self.Get()) s->OnServiceInitialized();
  };
  ads.SetDoNotSell(false);
  ads.SetAgeRestrictedUser(false);
  ads.SetSdkKey(Services::Config().ads.sdkKey);
  ads.SetUserId(AdUserId());
  ads.Initialize();
  // Loader idles until gdrpFinished, which OnServiceInitialized or the consent dialog's callback
  // sets.
  StartSequence(Loader());
}

void AdMediationObjectScript::OnDestroy() {
  // Clears the shared reference only if it still points here, so a newer instance is not
  // unregistered by an older one's end.
  if (Instance().Get() == this) Instance().Reset();
}

// Decides whether the player must see the consent dialog. Both ways end with gdrpFinished set,
// which lets Loader go on: at once when no dialog is needed, otherwise when the dialog closes.
void AdMediationObjectScript::OnServiceInitialized() {
  Platform::AdService& ads = Services::Ads();
  const auto state = ads.Configuration().consentDialogState;
  const bool dialogApplies =
      state == Platform::ConsentDialogState::Applies || state == Platform::ConsentDialogState::Unknown;
  // An unknown consent state counts as one where the dialog applies. A choice stored earlier skips
  // the dialog.
  if (dialogApplies && !ads.IsUserConsentSet()) {
    GameState::ChangeGameState(GameStateType::InGdrpDialog, true);
    Platform::Ref<AdMediationObjectScript> self = this;
    Services::Consent().ShowTermsOfServiceDialog([self] {
      auto* s = self.Get();
      if (!s) return;
      s->gdrpFinished = true;
      GameState::ChangeGameState(GameStateType::InGdrpDialog, false);
      Services::Ads().SetHasUserConsent(true);
    });
    return;
  }
  GameState::ChangeGameState(GameStateType::InMenu, true);
  gdrpFinished = true;
}

// Runs for the life of the component. The should-load flags start false, so the first loads come
// from the Initialize calls, and the loop below acts only once a load has failed or an ad has been
// shown.
Platform::Sequence AdMediationObjectScript::Loader() {
  while (!gdrpFinished) co_await Platform::Seconds(1);
  if (SelvarinKit::Analytics::SelvarinAttribution::Exists())
    SelvarinKit::Analytics::SelvarinAttribution::GetInstance().Init([] {});
  InitializeBannerAds();
  InitializeRewardedAds();
  InitializeInterstitialAds();
  co_await Platform::Seconds(2);
  // Baseline for the loop, which compares each poll with the one before to spot a connection that
  // came or went.
  bool hadInternet = HaveInternet();
  co_await Platform::Seconds(6);
  for (;;) {
    const bool online = HaveInternet();
    if (online && hadInternet) {
      // Asked again every second while the flag stays set, but LoadRewardedAd ignores the request
      // while a load is waiting or running. After one failure the first poll starts a 1.3 s wait
      // and the next polls do nothing.
      if (_shouldLoadNextReward) LoadRewardedAd(RewardedRetryDelay(_rewardedVideoRetryAttempt));
      if (_shouldLoadNextInterstitial) LoadInterstitialAd(InterstitialRetryDelay(_interstitialsRetryAttempt));
    } else if (online) {
      // The connection came back: start over without back-off.
      _rewardedVideoRetryAttempt = _interstitialsRetryAttempt = 0;
      if (_shouldLoadNextReward) LoadRewardedAd(0);
      if (_shouldLoadNextInterstitial) LoadInterstitialAd(7);
      hadInternet = true;
    } else if (hadInternet) {
      // The poll that sees the connection drop only records it; loads resume on the next poll.
      hadInternet = false;
    } else {
      // Still offline: fixed delays replace the back-off, though failures keep raising the retry
      // counts until the connection returns.
      if (_shouldLoadNextReward) LoadRewardedAd(4);
      if (_shouldLoadNextInterstitial) LoadInterstitialAd(8);
    }
    co_await Platform::Seconds(1);
  }
}

// The loading flag is raised before the delay, so it covers the wait as well as the load. Only the
// loaded and load-failed callbacks lower it.
void AdMediationObjectScript::LoadRewardedAd(double delay) {
  if (_isLoadingRewardAds) return;
  _isLoadingRewardAds = true;
  StartSequence(DelayedLoad(AdType::Rewarded, delay));
}

void AdMediationObjectScript::LoadInterstitialAd(double delay) {
  if (_isLoadingInterstitialsAds) return;
  _isLoadingInterstitialsAds = true;
  StartSequence(DelayedLoad(AdType::Interstitial, delay));
}

Platform::Sequence AdMediationObjectScript::DelayedLoad(AdType type, double delay) {
  if (delay > 0) co_await Platform::Seconds(delay);
  if (type == AdType::Rewarded) Services::Ads().LoadRewardedAd(_rewardVideoAdUnitId);
  else Services::Ads().LoadInterstitial(_interstitialsAdUnitId);
}

void AdMediationObjectScript::InitializeBannerAds() {
  Platform::AdService& ads = Services::Ads();
  Platform::Ref<AdMediationObjectScript> self = this;
  ads.Callbacks().bannerRevenuePaid = [self](const Platform::AdInfo& info) {
    if (auto* s = self.Get()) s->OnRevenuePaid(info.adUnitIdentifier, info.networkName, info.revenue);
  };
  // The revenue callback is in place before the banner is created, so no early payment report is
  // lost.
  ads.CreateBanner(_bannerAdUnitId);
  ads.SetBannerBackgroundColor(_bannerAdUnitId, 1, 1, 1, 1);
  ads.Callbacks().bannerLoaded = [](const Platform::AdInfo&) {
    for (const auto& action : bannerAdjusterActions)
      if (action) action();
  };
  // Ready means created and set up, not that an ad has loaded; bannerLoaded tells that separately.
  _isBannerReady = true;
}

void AdMediationObjectScript::InitializeRewardedAds() {
  RegisterRewardedCallbacks();
  LoadRewardedAd(5);
}

void AdMediationObjectScript::InitializeInterstitialAds() {
  RegisterInterstitialCallbacks();
  LoadInterstitialAd(20);
}

void AdMediationObjectScript::RegisterRewardedCallbacks() {
  auto& cb = Services::Ads().Callbacks();
  Platform::Ref<AdMediationObjectScript> self = this;
  // Wraps a handler so that it runs only while the component exists. The inner lambda is generic,
  // so one wrapper fits callbacks with different argument lists.
  auto with = [self](auto body) {
    return [self, body](auto&&... args) {
      if (auto* s = self.Get()) body(*s, args...);
    };
  };
  cb.rewardedLoaded = with([](AdMediationObjectScript& s, const Platform::AdInfo&) {
    s._shouldLoadNextReward = false;
    s._isLoadingRewardAds = false;
    s._rewardedVideoRetryAttempt = 0;
  });
  // Raising should-load hands the retry to Loader's next poll, and the higher count lengthens its
  // delay.
  cb.rewardedLoadFailed = with([](AdMediationObjectScript& s, const std::string&, const Platform::AdError&) {
    s._shouldLoadNextReward = true;
    s._isLoadingRewardAds = false;
    ++s._rewardedVideoRetryAttempt;
  });
  cb.rewardedDisplayed = with([](AdMediationObjectScript& s, const Platform::AdInfo&) {
    s._lastAdResult = AdResult::Start;
    s.PostponeInterstitials();
  });
  cb.rewardedDisplayFailed = with([](AdMediationObjectScript& s, const Platform::AdInfo&, const Platform::AdError&) {
    s._lastAdResult = AdResult::Failed;
    s.Report(SendVideoAdsWatched, AdType::Rewarded, s._placementName, AdResult::Failed);
    // The callback is copied before the call, so it may start another video, which overwrites the
    // member, without destroying the function that is running.
    if (auto cancel = s._cancelVideoRewardCallback) cancel();
    s._shouldLoadNextReward = true;
  });
  cb.rewardedClicked = with([](AdMediationObjectScript& s, const Platform::AdInfo&) { s._lastAdResult = AdResult::Clicked; });
  // Storing Watched tells rewardedHidden that the reward was earned. A click before the reward is
  // reported as Clicked, yet still ends as Watched. The reward is given whatever the state, even
  // when nothing is reported.
  cb.rewardedReceivedReward = with([](AdMediationObjectScript& s, const Platform::AdInfo&) {
    if (s._lastAdResult == AdResult::Clicked) {
      s._lastAdResult = AdResult::Watched;
      s.Report(SendVideoAdsWatched, AdType::Rewarded, s._placementName, AdResult::Clicked);
    } else if (s._lastAdResult == AdResult::Start) {
      s._lastAdResult = AdResult::Watched;
      s.Report(SendVideoAdsWatched, AdType::Rewarded, s._placementName, AdResult::Watched);
    }
    if (auto give = s._giveVideoRewardCallback) give();
  });
  // Settles a video that closed without a reward: None becomes Failed, Start and Clicked become
  // Cancel, and the cancel callback runs. Watched and Failed pass through, as they were already
  // reported. This relies on the reward callback coming before this one: Start, reward, hidden
  // leaves Watched and cancels nothing.
  cb.rewardedHidden = with([](AdMediationObjectScript& s, const Platform::AdInfo&) {
    s.PostponeInterstitials();
    const AdResult r = s._lastAdResult;
    if (r == AdResult::None || r == AdResult::Clicked || r == AdResult::Start) {
      s._lastAdResult = r == AdResult::None ? AdResult::Failed : AdResult::Cancel;
      s.Report(SendVideoAdsWatched, AdType::Rewarded, s._placementName, s._lastAdResult);
      if (auto cancel = s._cancelVideoRewardCallback) cancel();
    }
    s._shouldLoadNextReward = true;
  });
  cb.rewardedRevenuePaid = with([](AdMediationObjectScript& s, const Platform::AdInfo& info) {
    s.OnRevenuePaid(info.adUnitIdentifier, info.networkName, info.revenue);
  });
}

void AdMediationObjectScript::RegisterInterstitialCallbacks() {
  auto& cb = Services::Ads().Callbacks();
  Platform::Ref<AdMediationObjectScript> self = this;
  auto with = [self](auto body) {
    return [self, body](auto&&... args) {
      if (auto* s = self.Get()) body(*s, args...);
    };
  };
  cb.interstitialLoaded = with([](AdMediationObjectScript& s, const Platform::AdInfo&) {
    s._shouldLoadNextInterstitial = false;
    s._isLoadingInterstitialsAds = false;
    s._interstitialsRetryAttempt = 0;
  });
  cb.interstitialLoadFailed = with([](AdMediationObjectScript& s, const std::string&, const Platform::AdError&) {
    s._shouldLoadNextInterstitial = true;
    s._isLoadingInterstitialsAds = false;
    ++s._interstitialsRetryAttempt;
  });
  // InAdvertising is raised here and lowered when the ad hides or fails to display.
  cb.interstitialDisplayed = with([](AdMediationObjectScript& s, const Platform::AdInfo&) {
    ++Analytics::SelvarinAnalyticsData::NumberOfAdsDisplayedInGame;
    GameState::ChangeGameState(GameStateType::InAdvertising, true);
    s._lastAdResult = AdResult::Start;
    if (InterstitialVideoManager::Exists()) InterstitialVideoManager::GetInstance().ResetTimer();
  });
  cb.interstitialDisplayFailed =
      with([](AdMediationObjectScript& s, const Platform::AdInfo&, const Platform::AdError&) {
        s._lastAdResult = AdResult::Failed;
        s.Report(SendVideoAdsWatched, AdType::Interstitial, s._interstitialPlacement, AdResult::Failed);
        GameState::ChangeGameState(GameStateType::InAdvertising, false);
        s._shouldLoadNextInterstitial = true;
      });
  cb.interstitialClicked =
      with([](AdMediationObjectScript& s, const Platform::AdInfo&) { s._lastAdResult = AdResult::Clicked; });
  // An ad closed without a click counts as Watched; a click stays Clicked. Other results send no
  // report, but the game state is released and a new load requested in every case.
  cb.interstitialHidden = with([](AdMediationObjectScript& s, const Platform::AdInfo&) {
    if (InterstitialVideoManager::Exists()) InterstitialVideoManager::GetInstance().ResetTimer();
    if (s._lastAdResult == AdResult::Start) s._lastAdResult = AdResult::Watched;
    if (s._lastAdResult == AdResult::Watched || s._lastAdResult == AdResult::Clicked)
      s.Report(SendVideoAdsWatched, AdType::Interstitial, s._interstitialPlacement, s._lastAdResult);
    GameState::ChangeGameState(GameStateType::InAdvertising, false);
    s._shouldLoadNextInterstitial = true;
  });
  cb.interstitialRevenuePaid = with([](AdMediationObjectScript& s, const Platform::AdInfo& info) {
    s.OnRevenuePaid(info.adUnitIdentifier, info.networkName, info.revenue);
  });
}

void AdMediationObjectScript::PostponeInterstitials() {
  // Before the scheduler exists there is no interstitial to hold back.
  if (InterstitialVideoManager::Exists()) InterstitialVideoManager::GetInstance().PostponeAfterRewarded();
}

void AdMediationObjectScript::OnRevenuePaid(const std::string& unit, const std::string& network, double revenue) {
  // A revenue of about -1 is taken as no value and dropped; a revenue of 0 is still sent.
  if (std::abs(revenue - -1.0) < 0.01) return;
  SelvarinKit::Analytics::InsightsAnalyticsUtils::GetInstance().SendRevenueEvent(
      unit, "USD", network, revenue, Services::Ads().Configuration().countryCode);
}

void AdMediationObjectScript::Report(const ReportHook& hook, AdType type, const std::string& placement,
                                     AdResult result) {
  // Calling an empty std::function throws, so an unset hook is skipped.
  if (hook) hook(type, placement, result);
}

bool AdMediationObjectScript::IsRewardVideoReady() const { return Services::Ads().IsRewardedAdReady(_rewardVideoAdUnitId); }

bool AdMediationObjectScript::IsInterstitialReady() const {
  return Services::Ads().IsInterstitialReady(_interstitialsAdUnitId);
}

// The result, placement and callbacks are stored before the show call, because the service's
// callbacks read them. Taps are blocked from here on, and the rewarded callbacks in this class do
// not unblock them; that is left to the code that asked for the video.
void AdMediationObjectScript::ShowRewardVideo(const std::string& placementName, std::function<void()> giveVideoRewardCallback,
                                              std::function<void()> cancelVideoRewardCallback) {
  ToggleClickDeactivate(true);
  _lastAdResult = AdResult::None;
  _placementName = placementName;
  _giveVideoRewardCallback = std::move(giveVideoRewardCallback);
  _cancelVideoRewardCallback = std::move(cancelVideoRewardCallback);
  Services::Ads().ShowRewardedAd(_rewardVideoAdUnitId);
}

// When nothing is loaded, the InAdvertising state and the tap block are lifted as well, so a
// caller that set them beforehand is not left stuck.
bool AdMediationObjectScript::ShowInterstitials(const std::string& placement) {
  _interstitialPlacement = placement;
  if (!IsInterstitialReady()) {
    GameState::ChangeGameState(GameStateType::InAdvertising, false);
    ToggleClickDeactivate(false);
    Report(SendVideoAdsAvailable, AdType::Interstitial, placement, AdResult::NotAvailable);
    return false;
  }
  _lastAdResult = AdResult::None;
  Report(SendVideoAdsAvailable, AdType::Interstitial, placement, AdResult::Success);
  Report(SendVideoAdsStarted, AdType::Interstitial, placement, AdResult::Start);
  Services::Ads().ShowInterstitial(_interstitialsAdUnitId);
  return true;
}

void AdMediationObjectScript::ShowBanner() {
  // The flag records the request, not the visible banner, so a second call during the wait starts
  // no second sequence.
  if (!TestMenu::ShouldShowBanner() || _isShowingBanner) return;
  _isShowingBanner = true;
  StartSequence(WaitAndShowBanner());
}

// HideBanner during the wait clears the flag, which ends the loop and skips the show.
Platform::Sequence AdMediationObjectScript::WaitAndShowBanner() {
  while (_isShowingBanner && !_isBannerReady) co_await Platform::Seconds(1);
  if (_isShowingBanner) Services::Ads().ShowBanner(_bannerAdUnitId);
}

void AdMediationObjectScript::HideBanner() {
  _isShowingBanner = false;
  Services::Ads().HideBanner(_bannerAdUnitId);
}

// Scales the service's height by dpi / 100: a height of 50 at 320 dpi gives 160 pixels.
float AdMediationObjectScript::GetBannerHeight() const {
  const auto& facts = Platform::Device::Facts();
  return Services::Ads().AdaptiveBannerHeight(static_cast<float>(facts.screenWidth)) * (facts.dotsPerInch / 100.0f);
}

bool AdMediationObjectScript::IsTablet() const { return Services::Ads().IsTablet(); }

// The panel starts hidden. Null is accepted and leaves only the event system switch in
// ToggleClickDeactivate.
void AdMediationObjectScript::SetClickDeactivatePanel(Platform::Object* panel) {
  clickDeactivatePanel = panel;
  if (panel) panel->SetActive(false);
}

// The panel and the event system move in opposite directions: true shows the panel and turns UI
// events off.
void AdMediationObjectScript::ToggleClickDeactivate(bool state) {
  if (auto* panel = clickDeactivatePanel.Get()) panel->SetActive(state);
  AdvertisingHelper::ToggleEventSystem(!state);
}

}  // namespace Selvarin::Advertising
