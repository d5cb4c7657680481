#pragma once
// The desktop stand-in of the ad-mediation service: fills with a configured rate after a
// configured delay, follows the internet flag, and plays full-screen ads as a countdown that the
// player can close early (a cancel).
#include <map>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Random.h"
#include "platform/services/AdOverlay.h"
#include "platform/services/AdService.h"
#include "platform/services/ServicesConfig.h"

namespace Platform {

class NetworkService;

class LocalAdService final : public Component, public AdService {
 public:
  LocalAdService(const AdsConfig& config, NetworkService& network, uint64_t seed);

  AdServiceCallbacks& Callbacks() override { return callbacks_; }
  void SetDoNotSell(bool value) override { doNotSell_ = value; }
  void SetAgeRestrictedUser(bool value) override { ageRestricted_ = value; }
  void SetSdkKey(const std::string& key) override { sdkKeySet_ = !key.empty(); }
  void SetUserId(const std::string& id) override { userId_ = id; }
  /// The user id the game identified itself with.
  const std::string& UserId() const { return userId_; }
  void Initialize() override;
  bool IsInitialized() const override { return initialized_; }
  const AdServiceConfiguration& Configuration() const override { return configuration_; }
  bool HasUserConsent() const override;
  bool IsUserConsentSet() const override;
  void SetHasUserConsent(bool consent) override;

  void CreateBanner(const std::string& unit) override;
  void SetBannerBackgroundColor(const std::string&, float, float, float, float) override {}
  void ShowBanner(const std::string& unit) override;
  void HideBanner(const std::string& unit) override;
  float AdaptiveBannerHeight(float width) const override;
  bool IsTablet() const override { return config_.tablet; }

  void LoadRewardedAd(const std::string& unit) override { StartLoad(AdKind::Rewarded, unit); }
  bool IsRewardedAdReady(const std::string& unit) const override { return IsReady(AdKind::Rewarded, unit); }
  void ShowRewardedAd(const std::string& unit) override { StartShow(AdKind::Rewarded, unit); }
  void LoadInterstitial(const std::string& unit) override { StartLoad(AdKind::Interstitial, unit); }
  bool IsInterstitialReady(const std::string& unit) const override { return IsReady(AdKind::Interstitial, unit); }
  void ShowInterstitial(const std::string& unit) override { StartShow(AdKind::Interstitial, unit); }

  /// The view that draws the overlay (none headless).
  void SetOverlayView(AdOverlayView* view) { view_ = view; }
  bool IsShowingAd() const { return showing_; }
  AdKind ShowingKind() const { return showingKind_; }
  double SecondsLeft() const { return secondsLeft_; }
  /// The overlay's close button: before the countdown ends this cancels the ad.
  void PressClose() { closePressed_ = true; }
  /// A tap on the ad itself.
  void PressAd();
  bool IsBannerShowing() const { return bannerShowing_; }
  /// The next `count` loads of this kind fail, whatever the fill rate.
  void FailNextLoads(AdKind kind, int count) { forcedLoadFailures_[static_cast<int>(kind)] = count; }
  /// The next show of any kind fails to display.
  void FailNextDisplay() { failNextDisplay_ = true; }
  int LoadRequests(AdKind kind) const { return loadRequests_[static_cast<int>(kind)]; }

 private:
  void StartLoad(AdKind kind, const std::string& unit);
  void StartShow(AdKind kind, const std::string& unit);
  bool IsReady(AdKind kind, const std::string& unit) const;
  bool Online() const;
  AdInfo Info(const std::string& unit) const;
  Sequence Load(AdKind kind, std::string unit);
  Sequence Show(AdKind kind, std::string unit);
  Sequence DeliverInitialized();
  Sequence LoadBanner(std::string unit);

  AdsConfig config_;
  NetworkService& network_;
  RandomGenerator random_;
  AdServiceCallbacks callbacks_;
  AdServiceConfiguration configuration_;
  AdOverlayView* view_ = nullptr;
  std::map<std::string, bool, std::less<>> ready_;  // "<kind>:<unit>"
  std::string bannerUnit_;
  std::string userId_;
  int forcedLoadFailures_[2] = {0, 0};
  int loadRequests_[2] = {0, 0};
  double secondsLeft_ = 0;
  AdKind showingKind_ = AdKind::Rewarded;
  bool initialized_ = false;
  bool doNotSell_ = false;
  bool ageRestricted_ = false;
  bool sdkKeySet_ = false;
  bool showing_ = false;
  bool closePressed_ = false;
  bool failNextDisplay_ = false;
  bool bannerLoaded_ = false;
  bool bannerShowing_ = false;
  bool bannerRevenueSent_ = false;
};

}  // namespace Platform
