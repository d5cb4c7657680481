#pragma once
// Created at boot: binds the ad bridge's reports to the analytic events, waits for the remote
// configuration, creates the interstitial scheduler and switches the UI dispatcher for ads.
#include <functional>

#include "ads/InterstitialVideoManager.h"
#include "platform/core/Component.h"

namespace Selvarin::Advertising {

class AdvertisingHelper final : public Platform::Component {
 public:
  /// Creates the helper on the object "AdvertisingHelper" kept across scene changes.
  static AdvertisingHelper& CreateInstance();
  static AdvertisingHelper* GetInstance();
  /// Switches the UI input dispatcher on or off; nothing while there is none.
  static void ToggleEventSystem(bool isEnable);
  /// Where the scheduler's four values come from (the game data record; defaults until bound).
  static void SetInterstitialSettingsSource(std::function<InterstitialSettings()> source);

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  Platform::Sequence Start();
};

/// Reads the scheduler's values from the game data record of the player's database.
void BindAdvertisingToDatabase();

}  // namespace Selvarin::Advertising
