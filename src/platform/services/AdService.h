#pragma once
// The ad-mediation service as the game sees it: initialisation with consent, banner, rewarded
// and interstitial ads, and the callbacks it delivers on the main thread.
#include <functional>
#include <string>

namespace Platform {

enum class ConsentDialogState { Unknown, Applies, DoesNotApply };

struct AdServiceConfiguration {
  ConsentDialogState consentDialogState = ConsentDialogState::Unknown;
  std::string countryCode;
};

struct AdInfo {
  std::string adUnitIdentifier;
  std::string networkName;
  double revenue = -1;  // USD; -1 when the network does not say
};

struct AdError {
  int code = 0;
  std::string message;
};

struct AdServiceCallbacks {
  std::function<void(const AdServiceConfiguration&)> initialized;

  std::function<void(const AdInfo&)> rewardedLoaded;
  std::function<void(const std::string& unit, const AdError&)> rewardedLoadFailed;
  std::function<void(const AdInfo&)> rewardedDisplayed;
  std::function<void(const AdInfo&, const AdError&)> rewardedDisplayFailed;
  std::function<void(const AdInfo&)> rewardedClicked;
  std::function<void(const AdInfo&)> rewardedHidden;
  std::function<void(const AdInfo&)> rewardedReceivedReward;
  std::function<void(const AdInfo&)> rewardedRevenuePaid;

  std::function<void(const AdInfo&)> interstitialLoaded;
  std::function<void(const std::string& unit, const AdError&)> interstitialLoadFailed;
  std::function<void(const AdInfo&)> interstitialDisplayed;
  std::function<void(const AdInfo&, const AdError&)> interstitialDisplayFailed;
  std::function<void(const AdInfo&)> interstitialClicked;
  std::function<void(const AdInfo&)> interstitialHidden;
  std::function<void(const AdInfo&)> interstitialRevenuePaid;

  std::function<void(const AdInfo&)> bannerLoaded;
  std::function<void(const AdInfo&)> bannerRevenuePaid;
};

class AdService {
 public:
  virtual ~AdService() = default;
  /// Where the game registers its handlers.
  virtual AdServiceCallbacks& Callbacks() = 0;

  virtual void SetDoNotSell(bool value) = 0;
  virtual void SetAgeRestrictedUser(bool value) = 0;
  virtual void SetSdkKey(const std::string& key) = 0;
  virtual void SetUserId(const std::string& id) = 0;
  /// Starts the service; `initialized` follows.
  virtual void Initialize() = 0;
  virtual bool IsInitialized() const = 0;
  virtual const AdServiceConfiguration& Configuration() const = 0;
  /// The user's consent as recorded by the service (kept across starts).
  virtual bool HasUserConsent() const = 0;
  virtual bool IsUserConsentSet() const = 0;
  virtual void SetHasUserConsent(bool consent) = 0;

  /// A banner for `unit` at the bottom centre; `bannerLoaded` follows when it fills.
  virtual void CreateBanner(const std::string& unit) = 0;
  virtual void SetBannerBackgroundColor(const std::string& unit, float r, float g, float b, float a) = 0;
  virtual void ShowBanner(const std::string& unit) = 0;
  virtual void HideBanner(const std::string& unit) = 0;
  /// Banner height in dots for a screen `width` dots wide.
  virtual float AdaptiveBannerHeight(float width) const = 0;
  virtual bool IsTablet() const = 0;

  virtual void LoadRewardedAd(const std::string& unit) = 0;
  virtual bool IsRewardedAdReady(const std::string& unit) const = 0;
  virtual void ShowRewardedAd(const std::string& unit) = 0;
  virtual void LoadInterstitial(const std::string& unit) = 0;
  virtual bool IsInterstitialReady(const std::string& unit) const = 0;
  virtual void ShowInterstitial(const std::string& unit) = 0;
};

}  // namespace Platform
