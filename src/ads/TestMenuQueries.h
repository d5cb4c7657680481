#pragma once
// The developer test menu's ad switches. Outside the test mode every kind of ad is allowed;
// the test menu (a menu above the ads) keeps these up to date while it is in test mode.
namespace Selvarin::Advertising::TestMenu {

struct Switches {
  bool inTestMode = false;
  bool banner = true;
  bool interstitial = true;
  bool rewarded = true;
};
inline Switches switches;

inline bool ShouldShowBanner() { return !switches.inTestMode || switches.banner; }
inline bool ShouldShowInterstitial() { return !switches.inTestMode || switches.interstitial; }
inline bool ShouldShowRewarded() { return !switches.inTestMode || switches.rewarded; }

}  // namespace Selvarin::Advertising::TestMenu
