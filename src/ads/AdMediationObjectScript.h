#pragma once
// The game's only contact with the ad-mediation service: consent step, loads with back-off that
// follow the connection, banner, rewarded and interstitial callbacks, and revenue reports.
#include <functional>
#include <string>
#include <vector>

#include "analytics/AdResult.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Platform {
class Object;
}

namespace Selvarin::Advertising {

using SelvarinKit::Analytics::AdResult;
using SelvarinKit::Analytics::AdType;

class AdMediationObjectScript final : public Platform::Component {
 public:
  using ReportHook = std::function<void(AdType, const std::string& placement, AdResult)>;

  /// Creates the bridge on an object kept across scene changes and starts the service.
  static AdMediationObjectScript& CreateInstance();
  static AdMediationObjectScript* GetInstance();

  bool IsRewardVideoReady() const;
  bool IsInterstitialReady() const;
  void ShowRewardVideo(const std::string& placementName, std::function<void()> giveVideoRewardCallback,
                       std::function<void()> cancelVideoRewardCallback);
  /// False (and a not-available report) when no interstitial is loaded.
  bool ShowInterstitials(const std::string& placement);
  void ShowBanner();
  void HideBanner();
  bool IsBannerReady() const { return _isBannerReady; }
  /// Banner height in screen pixels.
  float GetBannerHeight() const;
  bool IsTablet() const;
  /// Swallows taps and switches the UI dispatcher off while `state` is true.
  void ToggleClickDeactivate(bool state);
  /// Asks for a rewarded ad after `delay` seconds, unless one is loading.
  void LoadRewardedAd(double delay);
  void LoadInterstitialAd(double delay);
  /// The full-screen object that swallows taps while a rewarded video runs.
  void SetClickDeactivatePanel(Platform::Object* panel);

  bool GdrpFinished() const { return gdrpFinished; }
  int RewardedRetryAttempt() const { return _rewardedVideoRetryAttempt; }
  int InterstitialRetryAttempt() const { return _interstitialsRetryAttempt; }
  bool IsShowingBannerRequested() const { return _isShowingBanner; }
  AdResult LastAdResult() const { return _lastAdResult; }

  /// Delay before the next rewarded load after `attempts` failures in a row (steady connection).
  static double RewardedRetryDelay(int attempts);
  static double InterstitialRetryDelay(int attempts);

  static inline ReportHook SendVideoAdsAvailable;
  static inline ReportHook SendVideoAdsStarted;
  static inline ReportHook SendVideoAdsWatched;
  /// Run each time a banner has loaded.
  static inline std::vector<std::function<void()>> bannerAdjusterActions;

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  void RegisterRewardedCallbacks();
  void RegisterInterstitialCallbacks();
  void InitializeBannerAds();
  void InitializeRewardedAds();
  void InitializeInterstitialAds();
  void OnServiceInitialized();
  void OnRevenuePaid(const std::string& unit, const std::string& network, double revenue);
  void PostponeInterstitials();
  void Report(const ReportHook& hook, AdType type, const std::string& placement, AdResult result);
  Platform::Sequence Loader();
  Platform::Sequence DelayedLoad(AdType type, double delay);
  Platform::Sequence WaitAndShowBanner();

  Platform::Ref<Platform::Object> clickDeactivatePanel;
  std::string _interstitialsAdUnitId, _rewardVideoAdUnitId, _bannerAdUnitId;
  int _interstitialsRetryAttempt = 0;
  int _rewardedVideoRetryAttempt = 0;
  std::function<void()> _giveVideoRewardCallback, _cancelVideoRewardCallback;
  std::string _placementName;
  std::string _interstitialPlacement;
  AdResult _lastAdResult = AdResult::Cancel;
  bool gdrpFinished = false;
  bool _isShowingBanner = false;
  bool _isBannerReady = false;
  bool _isLoadingRewardAds = false;
  bool _isLoadingInterstitialsAds = false;
  bool _shouldLoadNextReward = false;
  bool _shouldLoadNextInterstitial = false;
};

}  // namespace Selvarin::Advertising
