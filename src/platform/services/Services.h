#pragma once
// The one entry point to the outside services. Start() reads (or creates) services.json and
// builds the local stand-ins on a persistent object, so they live exactly as long as the engine.
#include <filesystem>

#include "platform/services/AdService.h"
#include "platform/services/AnalyticsServices.h"
#include "platform/services/ConsentDialog.h"
#include "platform/services/LocalAdService.h"
#include "platform/services/Network.h"
#include "platform/services/RemoteConfigService.h"
#include "platform/services/ServicesConfig.h"

namespace Platform {

struct ServicesOptions {
  std::filesystem::path remoteConfigFile;  // --remote-config; empty: <data-dir>/remote_config.json
};

class Services {
 public:
  /// Creates every stand-in for the data folder; problems with services.json go to the log.
  static void Start(const std::filesystem::path& dataDir, const ServicesOptions& options = {});
  /// The same with a ready configuration (tests).
  static void Start(const std::filesystem::path& dataDir, const ServicesConfig& config);
  static bool IsStarted();

  static const ServicesConfig& Config();
  static NetworkService& Network();
  static AdService& Ads();
  /// The ad stand-in's own controls (close button, forced failures, overlay view).
  static LocalAdService& LocalAds();
  static ConsentDialog& Consent();
  static MetricsService& Metrics();
  static InsightsService& Insights();
  static SocialService& Social();
  static AttributionService& Attribution();
  static RemoteConfigService& RemoteConfig();
};

}  // namespace Platform
