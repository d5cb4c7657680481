/*
 * Builds the local network, ads, analytics, remote-config and consent services on one persistent
 * object and hands them out through static accessors. A hub component on that object holds them,
 * and a function-local reference points to the current hub. Start must run before a service or the
 * configuration is asked for, because those accessors throw without a hub; IsStarted only tests
 * for one. Starting again destroys the previous hub's object and builds a new set.
 */
#include "platform/services/Services.h"

#include <memory>
#include <stdexcept>

#include "platform/core/Engine.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/services/JsonLinesAnalytics.h"

namespace Platform {

namespace fs = std::filesystem;

namespace {

class ServiceHub final : public Component {
 public:
  ServicesConfig config;
  std::unique_ptr<NetworkService> network;
  std::unique_ptr<MetricsService> metrics;
  std::unique_ptr<InsightsService> insights;
  std::unique_ptr<SocialService> social;
  std::unique_ptr<AttributionService> attribution;
  // These three are components that belong to the object, so the hub keeps plain pointers to them;
  // the services above are owned by the hub itself.
  LocalAdService* ads = nullptr;
  LocalRemoteConfig* remoteConfig = nullptr;
  ConsentDialog* consent = nullptr;
};

Ref<ServiceHub>& Current() {
  static Ref<ServiceHub> hub;
  return hub;
}

ServiceHub& Hub() {
  ServiceHub* hub = Current().Get();
  if (!hub) throw std::logic_error("The outside services are not started (call Platform::Services::Start)");
  return *hub;
}

}  // namespace

void Services::Start(const fs::path& dataDir, const ServicesOptions& options) {
  std::string problems;
  ServicesConfig config = ServicesConfig::Load(dataDir / "services.json", problems);
  // Load ends each problem with a newline; dropping the last one keeps the log entry from ending
  // in an empty line.
  if (!problems.empty()) Debug::LogError(problems.substr(0, problems.size() - 1));
  // With no option the path stays as loaded, and if it is empty the other overload picks
  // remote_config.json in the data folder.
  if (!options.remoteConfigFile.empty()) config.remoteConfig.file = options.remoteConfigFile;
  Start(dataDir, config);
}

void Services::Start(const fs::path& dataDir, const ServicesConfig& config) {
  Engine& engine = Engine::Current();
  if (ServiceHub* old = Current().Get()) old->GetObject().Destroy();
  Object& object = engine.Scenes().Persistent().CreateObject("LocalServices");
  ServiceHub& hub = object.AddComponent<ServiceHub>();
  hub.config = config;
  const fs::path analytics = dataDir / "analytics";
  if (const fs::path aside = Files::MakeFolder(analytics); !aside.empty())
    Debug::LogError(analytics.string() + " was not a folder, so the analytics could not be written there; it is kept as " +
                    aside.string());
  hub.network = MakeLocalNetwork(config.network);
  hub.metrics = MakeJsonLinesMetrics(analytics);
  hub.insights = MakeJsonLinesInsights(analytics);
  hub.social = MakeJsonLinesSocial(analytics);
  hub.attribution = MakeJsonLinesAttribution(analytics);
  // The ad service is handed a reference to the network service, so hub.network must be made
  // before this line.
  hub.ads = &object.AddComponent<LocalAdService>(config.ads, *hub.network, engine.Options().seed);
  const fs::path remoteFile =
      config.remoteConfig.file.empty() ? dataDir / "remote_config.json" : config.remoteConfig.file;
  hub.remoteConfig = &object.AddComponent<LocalRemoteConfig>(config.remoteConfig, remoteFile);
  hub.consent = &object.AddComponent<ConsentDialog>(config.consent);
  // Set last, so the accessors cannot reach the new hub while its members are still being filled.
  Current() = &hub;
}

bool Services::IsStarted() { return Current().Get() != nullptr; }
const ServicesConfig& Services::Config() { return Hub().config; }
NetworkService& Services::Network() { return *Hub().network; }
AdService& Services::Ads() { return *Hub().ads; }
LocalAdService& Services::LocalAds() { return *Hub().ads; }
ConsentDialog& Services::Consent() { return *Hub().consent; }
MetricsService& Services::Metrics() { return *Hub().metrics; }
InsightsService& Services::Insights() { return *Hub().insights; }
SocialService& Services::Social() { return *Hub().social; }
AttributionService& Services::Attribution() { return *Hub().attribution; }
RemoteConfigService& Services::RemoteConfig() { return *Hub().remoteConfig; }

}  // namespace Platform
