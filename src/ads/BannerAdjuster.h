#pragma once
// Moves a UI element up by the banner's height plus a margin, once now and whenever a banner loads.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Platform::Ui {
class RectTransform;
}

namespace Selvarin::Advertising {

class BannerAdjuster final : public Platform::Component {
 public:
  float extraMarginOnPhone = 30;
  float extraMarginOnTablet = 50;

  /// Moves the element again from its starting place.
  void Adjust();

 protected:
  void OnStart() override;

 private:
  Platform::Ref<Platform::Ui::RectTransform> rect_;
  float _initialY = 0;
};

}  // namespace Selvarin::Advertising
