#pragma once
// UI fixtures with the local services started (quick ads) and their drawn views attached.
#include <string>
#include <vector>

#include "platform/services/Services.h"
#include "platform/services/views/AdOverlayCanvas.h"
#include "platform/services/views/ConsentDialogCanvas.h"
#include "platform/services/views/ServiceViews.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiFixture.h"

namespace Testing {

using namespace Platform;

inline Platform::Vec2 CentreOf(Platform::Component& c) {
  return c.GetObject().GetComponent<Platform::Ui::RectTransform>()->ScreenRect().Center();
}

/// The local services started with quick ads and their views attached, on any UI fixture.
template <class Base>
class ViewsFixture : public Base {
 protected:
  ViewsFixture() {
    ServicesConfig config;
    config.ads.loadSeconds = 0.1;
    config.ads.adSeconds = 5;
    Services::Start(this->DataDir(), config);
    AttachServiceViews();
    overlay = CurrentAdOverlay();
    dialog = CurrentConsentDialog();
    auto& cb = Services::Ads().Callbacks();
    cb.rewardedReceivedReward = [this](const AdInfo&) { ++rewards; };
    cb.rewardedHidden = [this](const AdInfo&) { ++rewardedHidden; };
    cb.interstitialClicked = [this](const AdInfo&) { ++adClicks; };
    cb.interstitialHidden = [this](const AdInfo&) { ++interstitialHidden; };
  }

  /// Loads and shows an ad of `kind`, and runs until the overlay is up.
  void StartAd(AdKind kind) {
    AdService& ads = Services::Ads();
    const auto& units = Services::Config().ads.units;
    if (kind == AdKind::Rewarded) {
      ads.LoadRewardedAd(units.rewarded);
      ASSERT_TRUE(this->RunUntil([&] { return ads.IsRewardedAdReady(units.rewarded); }, 60));
      ads.ShowRewardedAd(units.rewarded);
    } else {
      ads.LoadInterstitial(units.interstitial);
      ASSERT_TRUE(this->RunUntil([&] { return ads.IsInterstitialReady(units.interstitial); }, 60));
      ads.ShowInterstitial(units.interstitial);
    }
    ASSERT_TRUE(this->RunUntil([&] { return overlay->IsAdVisible(); }, 10));
  }

  /// Records each new countdown text until the ad is gone.
  std::vector<std::string> CountdownUntilHidden() {
    std::vector<std::string> seen;
    this->RunUntil([&] {
      if (overlay->IsAdVisible() && (seen.empty() || seen.back() != overlay->CountdownText())) seen.push_back(overlay->CountdownText());
      return !Services::LocalAds().IsShowingAd();
    }, 60 * 10);
    return seen;
  }

  AdOverlayCanvas* overlay = nullptr;
  ConsentDialogCanvas* dialog = nullptr;
  int rewards = 0, rewardedHidden = 0, adClicks = 0, interstitialHidden = 0;
};

}  // namespace Testing
