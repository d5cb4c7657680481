#pragma once
// The developer test menu's ad switches. Outside the test mode every kind of ad is allowed.
namespace Selvarin::Advertising::TestMenu {

inline bool ShouldShowBanner() { return true; }
inline bool ShouldShowInterstitial() { return true; }
inline bool ShouldShowRewarded() { return true; }

}  // namespace Selvarin::Advertising::TestMenu
