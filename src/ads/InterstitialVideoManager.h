#pragma once
// When interstitials appear: a least time between two, a first player level, the places they
// may appear and a pause after rewarded videos.
#include <string>

#include "platform/core/Component.h"

namespace Selvarin::Advertising {

enum class InterstitialType { EveryWhere = 0, TriggerInMenu = 1 };

struct InterstitialSettings {
  InterstitialType type = InterstitialType::EveryWhere;
  int levelToShowInterstitial = 1;
  double timeBetweenAds = 30;
  double delayAfterRewardAds = 30;
};

class InterstitialVideoManager final : public Platform::Component {
 public:
  explicit InterstitialVideoManager(const InterstitialSettings& settings);

  /// Creates the scheduler on the object "InterstitialVideo" kept across scene changes.
  static InterstitialVideoManager& CreateInstance(InterstitialType type, int level, double time, double delay);
  /// Throws before CreateInstance.
  static InterstitialVideoManager& GetInstance();
  static bool Exists();

  /// The interval starts again now, or later when a rewarded video's pause still runs.
  void ResetTimer();
  /// A rewarded video holds the next interstitial back by the delay after rewarded ads.
  void PostponeAfterRewarded();
  double LastShownTime() const { return _lastShownTime; }
  const InterstitialSettings& Settings() const { return settings_; }
  /// "every_30_seconds_timer" for 30 s between ads.
  std::string PlacementName() const;

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  Platform::Sequence Schedule();
  InterstitialSettings settings_;
  double _lastShownTime = 0;
};

}  // namespace Selvarin::Advertising
