/*
 * Binds a reader, not values: the game data record is read each time the source is called, not
 * once at binding.
 */
#include "ads/AdvertisingHelper.h"
#include "persistence/MainDataService.h"

namespace Selvarin::Advertising {

void BindAdvertisingToDatabase() {
  AdvertisingHelper::SetInterstitialSettingsSource([] {
    const auto data = Selvarin::Database::MainDataService::GetInstance(0).GetGameData();
    // The stored number must follow the enum: 0 is EveryWhere, 1 is TriggerInMenu.
    return InterstitialSettings{.type = static_cast<InterstitialType>(data.interstitialType),
                                .levelToShowInterstitial = data.levelToShowInterstitial,
                                .timeBetweenAds = data.timeBetweenAds,
                                .delayAfterRewardAds = static_cast<double>(data.interstitialDelayAfterRewardAds)};
  });
}

}  // namespace Selvarin::Advertising
