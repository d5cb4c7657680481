/*
 * Keeps a UI element above the banner: OnStart stores the element's starting height, adds a
 * callback to the ad bridge's shared list and adjusts once, and each Adjust computes from that
 * stored height, so repeated calls do not add up.
 */
#include "ads/BannerAdjuster.h"

#include "ads/AdMediationObjectScript.h"
#include "platform/core/Device.h"
#include "platform/core/Object.h"
#include "platform/ui/RectTransform.h"

namespace Selvarin::Advertising {

void BannerAdjuster::OnStart() {
  rect_ = GetObject().GetComponent<Platform::Ui::RectTransform>();
  if (auto* rect = rect_.Get()) _initialY = rect->AnchoredPosition().y;
  // Adjusters are never removed; one whose element is gone is skipped.
  Platform::Ref<BannerAdjuster> self = this;
  AdMediationObjectScript::bannerAdjusterActions.push_back([self] {
    if (auto* adjuster = self.Get()) adjuster->Adjust();
  });
  Adjust();
}

void BannerAdjuster::Adjust() {
  auto* rect = rect_.Get();
  auto* bridge = AdMediationObjectScript::GetInstance();
  if (!rect || !bridge) return;
  const float margin = bridge->IsTablet() ? extraMarginOnTablet : extraMarginOnPhone;
  const float dpiScale = Platform::Device::Facts().dotsPerInch / 100.0f;
  Platform::Vec2 p = rect->AnchoredPosition();
  // Margins are given for 100 dpi: on a phone at 320 dpi a margin of 30 becomes 96, on top of the
  // banner height.
  p.y = _initialY + bridge->GetBannerHeight() + margin * dpiScale;
  rect->SetAnchoredPosition(p);
}

}  // namespace Selvarin::Advertising
