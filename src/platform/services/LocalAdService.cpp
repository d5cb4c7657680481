/*
 * Simulates rewarded, interstitial and banner ads with timed coroutines and reports each step
 * through the game's callbacks. A load waits, decides between fill and error, and marks its unit
 * in ready_; a show uses up that mark, counts down frame by frame and ends with the reward and
 * hidden callbacks. One full-screen ad runs at a time, guarded by showing_. The overlay's buttons
 * only set flags or send a click, and the running coroutine picks up a close on a later frame. The
 * view is optional, so each use of it is guarded.
 */
#include "platform/services/LocalAdService.h"

#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/core/Time.h"
#include "platform/services/Network.h"

namespace Platform {

namespace {

constexpr const char* kConsentKey = "LocalAds_UserConsent";  // -1 unset, 0 refused, 1 given
constexpr int kNoFill = 204;
constexpr int kNoInternet = -1009;
constexpr int kNotReady = -24;
constexpr int kDisplayFailed = -23;

// Keeps the two kinds apart in one map: a rewarded unit "a" is stored as "rewarded:a", so an
// interstitial with the same unit id has its own entry.
std::string Key(AdKind kind, std::string_view unit) {
  return (kind == AdKind::Rewarded ? "rewarded:" : "interstitial:") + std::string(unit);
}

const char* Name(AdKind kind) { return kind == AdKind::Rewarded ? "rewarded" : "interstitial"; }

// The game's handlers run inside the service; a failing one must not stop the ad's own flow.
template <class F, class... A>
void Call(const F& f, A&&... a) {
  // Handlers the game never set are empty, and calling an empty std::function would throw.
  if (!f) return;
  try {
    f(std::forward<A>(a)...);
  } catch (const std::exception& e) {
    Debug::LogError(std::string("Local ads: a game callback failed: ") + e.what());
  }
}

}  // namespace

LocalAdService::LocalAdService(const AdsConfig& config, NetworkService& network, uint64_t seed)
    : config_(config), network_(network), random_(seed ^ 0x5eed0ad5ULL) {}

// The configuration is filled in at once, but IsInitialized turns true and the callback runs only
// on the next frame. The account key has to be set before this call to be logged as set.
void LocalAdService::Initialize() {
  configuration_.consentDialogState =
      config_.consentAsked ? ConsentDialogState::Applies : ConsentDialogState::DoesNotApply;
  configuration_.countryCode = config_.countryCode;
  Debug::Log("Local ads: initialising (account key {})", sdkKeySet_ ? "set" : "not set");
  StartSequence(DeliverInitialized());
}

Sequence LocalAdService::DeliverInitialized() {
  co_await NextFrame();
  initialized_ = true;
  Call(callbacks_.initialized, configuration_);
}

// Both unset and refused read as false here; IsUserConsentSet tells the two apart.
bool LocalAdService::HasUserConsent() const { return Settings::GetInt(kConsentKey, -1) == 1; }
bool LocalAdService::IsUserConsentSet() const { return Settings::GetInt(kConsentKey, -1) != -1; }
void LocalAdService::SetHasUserConsent(bool consent) { Settings::SetInt(kConsentKey, consent ? 1 : 0); }

// LastCheckOnline is true until a first check completes, so before that only reachability decides.
bool LocalAdService::Online() const { return network_.IsReachable() && network_.LastCheckOnline(); }

AdInfo LocalAdService::Info(const std::string& unit) const {
  return AdInfo{.adUnitIdentifier = unit, .networkName = config_.networkName, .revenue = config_.revenue};
}

// Uses find because a const lookup cannot insert; a unit that was never loaded counts as not
// ready.
bool LocalAdService::IsReady(AdKind kind, const std::string& unit) const {
  auto it = ready_.find(Key(kind, unit));
  return it != ready_.end() && it->second;
}

void LocalAdService::StartLoad(AdKind kind, const std::string& unit) {
  // Counts requests when they are made, whatever their outcome.
  ++loadRequests_[static_cast<int>(kind)];
  StartSequence(Load(kind, unit));
}

// The unit is taken by value because the coroutine outlives the call; a reference could dangle
// after the first wait. The outcome is decided after the delay, so a connection lost while loading
// still fails the load.
Sequence LocalAdService::Load(AdKind kind, std::string unit) {
  co_await RealSeconds(config_.loadSeconds);
  AdError error;
  int& forced = forcedLoadFailures_[static_cast<int>(kind)];
  // Forced failures come first and use up one count per load, so they win over the network state
  // and the fill rate.
  if (forced > 0) {
    --forced;
    error = {kNoFill, "No fill"};
  } else if (!Online()) {
    error = {kNoInternet, "No internet connection"};
  } else if (random_.Value() > config_.fillRate || config_.fillRate <= 0) {
    error = {kNoFill, "No fill"};
  }
  // A code of zero means that none of the failures applied. A failed load leaves the ready mark of
  // an earlier successful load as it was.
  if (error.code != 0) {
    Debug::Log("Local ads: {} load failed ({})", Name(kind), error.message);
    Call(kind == AdKind::Rewarded ? callbacks_.rewardedLoadFailed : callbacks_.interstitialLoadFailed, unit, error);
    co_return;
  }
  ready_[Key(kind, unit)] = true;
  Call(kind == AdKind::Rewarded ? callbacks_.rewardedLoaded : callbacks_.interstitialLoaded, Info(unit));
}

void LocalAdService::StartShow(AdKind kind, const std::string& unit) { StartSequence(Show(kind, unit)); }

Sequence LocalAdService::Show(AdKind kind, std::string unit) {
  co_await NextFrame();
  const bool rewarded = kind == AdKind::Rewarded;
  const AdInfo info = Info(unit);
  if (showing_ || !IsReady(kind, unit) || config_.failDisplay || failNextDisplay_) {
    // Not ready takes precedence: the display error is chosen only when an ad was loaded and no
    // other one is on screen.
    const AdError error = showing_ || !IsReady(kind, unit) ? AdError{kNotReady, "Ad not ready"}
                                                           : AdError{kDisplayFailed, "Ad failed to display"};
    failNextDisplay_ = false;
    ready_[Key(kind, unit)] = false;
    Debug::Log("Local ads: {} failed to display ({})", Name(kind), error.message);
    Call(rewarded ? callbacks_.rewardedDisplayFailed : callbacks_.interstitialDisplayFailed, info, error);
    co_return;
  }
  // One load pays for one show; the game has to load again before the next.
  ready_[Key(kind, unit)] = false;
  showing_ = true;
  showingKind_ = kind;
  // Clears a close press made while no ad was running, which would otherwise cancel this ad at
  // once.
  closePressed_ = false;
  secondsLeft_ = config_.adSeconds;
  if (view_) view_->ShowAd(kind, secondsLeft_);
  Debug::Log("Local ads: showing a {} ad for {} s", Name(kind), config_.adSeconds);
  Call(rewarded ? callbacks_.rewardedDisplayed : callbacks_.interstitialDisplayed, info);
  // Revenue is reported when the ad appears, so an ad that is closed early has paid as well.
  Call(rewarded ? callbacks_.rewardedRevenuePaid : callbacks_.interstitialRevenuePaid, info);
  while (secondsLeft_ > 0 && !closePressed_) {
    co_await NextFrame();
    // Unscaled time keeps the countdown running while the game's time scale is 0. With 5 s and
    // frames of 0.5 s the loop ends after ten frames; max stops the last step from going below
    // zero.
    secondsLeft_ = std::max(0.0, secondsLeft_ - Time::UnscaledDeltaTime());
    if (view_) view_->UpdateCountdown(secondsLeft_);
  }
  const bool watched = !closePressed_;
  // Cleared before the closing callbacks, so their handlers already see IsShowingAd as false.
  showing_ = false;
  if (view_) view_->HideAd();
  Debug::Log("Local ads: {} ad {}", Name(kind), watched ? "watched to the end" : "closed early");
  // The reward comes before the hidden callback, and only for an ad that was not closed early.
  // With doubleReward set it arrives twice for one ad.
  if (rewarded && watched) {
    Call(callbacks_.rewardedReceivedReward, info);
    if (config_.doubleReward) Call(callbacks_.rewardedReceivedReward, info);
  }
  Call(rewarded ? callbacks_.rewardedHidden : callbacks_.interstitialHidden, info);
}

void LocalAdService::PressAd() {
  if (!showing_) return;
  Debug::Log("Local ads: the player tapped the ad");
  // Show keeps its unit in its own coroutine, so the unit is looked up in the configuration by the
  // kind on screen.
  const AdInfo info = Info(showingKind_ == AdKind::Rewarded ? config_.units.rewarded : config_.units.interstitial);
  Call(showingKind_ == AdKind::Rewarded ? callbacks_.rewardedClicked : callbacks_.interstitialClicked, info);
}

void LocalAdService::CreateBanner(const std::string& unit) {
  bannerUnit_ = unit;
  StartSequence(LoadBanner(unit));
}

Sequence LocalAdService::LoadBanner(std::string unit) {
  // A banner keeps retrying on its own, as mediation banners do.
  while (!bannerLoaded_) {
    co_await RealSeconds(config_.loadSeconds);
    // Banners make no random draw: any fill rate above 0 loads once online. After a miss the 5 s
    // pause adds to the load delay, so with a delay of 1 s the tries come 6 s apart.
    if (Online() && config_.fillRate > 0) {
      bannerLoaded_ = true;
      Call(callbacks_.bannerLoaded, Info(unit));
    } else {
      co_await RealSeconds(5);
    }
  }
  // A show requested before the load finished could only record the wish; repeating it now makes
  // the banner visible and reports its revenue.
  if (bannerShowing_) ShowBanner(unit);
}

void LocalAdService::ShowBanner(const std::string& unit) {
  bannerShowing_ = true;
  if (view_) view_->SetBannerVisible(bannerLoaded_, AdaptiveBannerHeight(0));
  if (bannerLoaded_ && !bannerRevenueSent_) {
    // Set before the callback, so a handler that calls ShowBanner again does not report twice. It
    // is never reset: revenue is sent once in the life of the service.
    bannerRevenueSent_ = true;
    Call(callbacks_.bannerRevenuePaid, Info(unit));
  }
}

void LocalAdService::HideBanner(const std::string&) {
  // The banner stays loaded, so a later ShowBanner displays it without a new load.
  bannerShowing_ = false;
  if (view_) view_->SetBannerVisible(false, 0);
}

// The width plays no part, which is why ShowBanner can pass 0.
float LocalAdService::AdaptiveBannerHeight(float) const { return config_.bannerHeight; }

}  // namespace Platform
