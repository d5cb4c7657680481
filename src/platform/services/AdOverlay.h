#pragma once
// How the local ad stand-in shows itself: a full-screen ad with a countdown and a close button,
// and the bottom banner. Headless runs have no view; tests drive LocalAdService directly.
namespace Platform {

enum class AdKind { Rewarded, Interstitial };

class AdOverlayView {
 public:
  virtual ~AdOverlayView() = default;
  /// A full-screen ad opens; the view offers a close button that calls LocalAdService::PressClose.
  virtual void ShowAd(AdKind kind, double secondsLeft) = 0;
  virtual void UpdateCountdown(double secondsLeft) = 0;
  virtual void HideAd() = 0;
  virtual void SetBannerVisible(bool visible, float heightDots) = 0;
};

}  // namespace Platform
