/*
 * Boots the kit in one pass: the database callbacks are checked, the user properties written, and
 * then the remote configuration, the analytics transports and attribution are created. A call that
 * fails the check has written no property and created no service, so the callbacks must be bound
 * first. Events that the metrics object passes to its extra action go on to the insights object.
 */
#include "managers/KitInitializer.h"

#include <stdexcept>

#include "analytics/AnalyticsTransports.h"
#include "analytics/RemoteConfigManager.h"
#include "persistence/DatabaseFunctions.h"
#include "persistence/UserPropertySink.h"
#include "platform/core/Device.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Settings.h"

namespace SelvarinKit {

int64_t KitInitializer::GetTimeStamp() { return Platform::Device::UnixTimeSeconds(); }

void KitInitializer::Initialize(int dbVersion, const std::string& attributionKey,
                                const std::string& attributionIOSAppID) {
  if (!DatabaseFunctions::GETPlayerCoin || !DatabaseFunctions::UpdatePlayerCoin || !DatabaseFunctions::UpdateDb)
    throw std::logic_error("You should also pass getPlayerCoinAction and updatePlayerCoinAction and updateDbCoinAction ");

  auto& properties = Selvarin::Database::UserProperties();
  // An unset flag reads as 1, so the first start writes the first-open time and draws the two test
  // groups. Clearing the flag afterwards keeps later starts from drawing new groups.
  if (Platform::Settings::GetInt("IsFirstTime", 1) == 1) {
    properties.SetUserProperty("custom_first_open_time", std::to_string(GetTimeStamp()));
    properties.SetUserProperty("test_group_from_orvale", "Group " + std::to_string(Platform::Random::Range(1, 6)));
    properties.SetUserProperty("test_group_50_from_orvale", "Group " + std::to_string(Platform::Random::Range(1, 3)));
    Platform::Settings::SetInt("IsFirstTime", 0);
  }
  const auto& device = Platform::Device::Facts();
  properties.SetUserProperty("app_version", device.appVersion);
  properties.SetUserProperty("db_version", std::to_string(dbVersion));
  properties.SetUserProperty("app_os", device.platform == Platform::DevicePlatform::Android ? "android" : "iOS");
  if (Platform::Device::IsEditor()) Platform::Debug::Log("Current time is : {}", GetTimeStamp());

  Analytics::RemoteConfigManager::CreateInstance(dbVersion);
  auto& metrics = Analytics::MetricsAnalyticUtils::CreateInstance();
  auto& insights = Analytics::InsightsAnalyticsUtils::CreateInstance();
  Analytics::SocialAnalyticsUtils::CreateInstance();
  Analytics::SelvarinAttribution::CreateInstance(attributionKey, attributionIOSAppID);
  // The callback holds a reference to the insights object, which therefore has to live as long as
  // the callback can be called.
  metrics.SendExtraEventAction = [&insights](const std::string& name, const Analytics::AnalyticsParams& params) {
    insights.SendEvent(name, params);
  };
}

}  // namespace SelvarinKit
