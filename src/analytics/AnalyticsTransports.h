#pragma once
// The kit's transports to the analytics services: metrics (buffered, with the hold-back queue
// during an ad watch and the internet checks), insights (typed parameters, user properties,
// revenue), the social SDK's app events and attribution.
#include <functional>
#include <string>
#include <vector>

#include "analytics/AdResult.h"
#include "platform/core/Component.h"
#include "platform/services/AnalyticsServices.h"

namespace SelvarinKit::Analytics {

using Platform::AnalyticsParams;
using Platform::AnalyticsValue;

struct EventQueueItem {
  std::string Name;
  AnalyticsParams Event;
  bool ShouldSendRightNow = false;
};

class MetricsAnalyticUtils final : public Platform::Component {
 public:
  /// Creates the object "AnalyticsUtils" kept across scene changes.
  static MetricsAnalyticUtils& CreateInstance();
  /// The instance, created first when there is none.
  static MetricsAnalyticUtils& GetInstance();
  static bool Exists();

  /// The result of the last internet check (true until the first completes).
  bool HaveInternet() const { return _haveInternet; }
  /// Reports one event; held back while an ad watch is pending when `useQueue` is set.
  void SendEvent(const std::string& eventName, const AnalyticsParams& values, bool shouldSendRightNow,
                 bool useQueue);
  /// One internet check; `syncResult` gets its answer on the main thread.
  void CheckInternetConnection(std::function<void(bool)> syncResult);

  /// The advertisement builders: "available" with Success starts holding events back,
  /// "watch" releases them after its own event.
  void SendVideoAdsAvailable(const AnalyticsParams& values, AdResult result);
  void SendVideoAdsStarted(const AnalyticsParams& values);
  void SendVideoAdsWatched(const AnalyticsParams& values);

  bool IsSendingAdWatch() const { return _isSendingAdWatch; }
  size_t QueuedCount() const { return _eventsQueue.size(); }

  /// Called after every sent event (bound to the insights transport at boot).
  std::function<void(const std::string&, const AnalyticsParams&)> SendExtraEventAction;

 protected:
  void OnCreate() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

 private:
  Platform::Sequence CheckInternetConnectionInIntervals();

  std::vector<EventQueueItem> _eventsQueue;
  bool _haveInternet = true;
  bool _isSendingAdWatch = false;
};

class InsightsAnalyticsUtils final : public Platform::Component {
 public:
  static InsightsAnalyticsUtils& CreateInstance();
  static InsightsAnalyticsUtils& GetInstance();
  static bool Exists();

  /// Logs the event with each value typed: 32-bit whole number, else real number, else text.
  void SendEvent(const std::string& eventName, const AnalyticsParams& values);
  void SendRevenueEvent(const std::string& adUnitIdentifier, const std::string& currency,
                        const std::string& networkName, double revenue, const std::string& location);
  /// User properties are always text.
  void SetUserProperty(const std::string& name, const std::string& value);

  /// The insights typing of one value.
  static AnalyticsValue TypedValue(const AnalyticsValue& value);
  /// A value as the text the services see ("True"/"False" for booleans).
  static std::string ValueText(const AnalyticsValue& value);

 protected:
  void OnCreate() override;
  void OnDestroy() override;
};

class SocialAnalyticsUtils final : public Platform::Component {
 public:
  static SocialAnalyticsUtils& CreateInstance();
  /// The instance or null; never creates.
  static SocialAnalyticsUtils* GetInstance();
  /// Starts the SDK; once ready, reports the app activation and sets the tracking flag.
  void InitializeSocial(bool isTrackingEnabled);

 protected:
  void OnDestroy() override;
};

class SelvarinAttribution final : public Platform::Component, public Platform::AttributionReceiver {
 public:
  SelvarinAttribution(std::string devKey, std::string iosAppId)
      : _devKey(std::move(devKey)), _iosAppId(std::move(iosAppId)) {}

  /// Creates the object "AttributionObjectScript" kept across scene changes.
  static SelvarinAttribution& CreateInstance(const std::string& attributionKey, const std::string& attributionIOSAppID);
  /// The instance; throws "Attribution instance not found" before CreateInstance.
  static SelvarinAttribution& GetInstance();
  static bool Exists();
  /// Starts the social SDK and the attribution SDK; `onInitFinish` is kept but never called.
  void Init(std::function<void()> onInitFinish);
  /// The store app identifier it was created with.
  const std::string& IosAppId() const { return _iosAppId; }

  void OnConversionDataSuccess(const std::string& conversionData) override;
  void OnConversionDataFail(const std::string& error) override;
  void OnAppOpenAttribution(const std::string& attributionData) override;
  void OnAppOpenAttributionFailure(const std::string& error) override;

 protected:
  void OnDestroy() override;

 private:
  Platform::Sequence InitSequence();
  std::string _devKey;
  std::string _iosAppId;
};

/// Our engine collects no usage analytics; this runs before the first scene so a future back end
/// that does has one place to be told not to.
void PlatformAnalyticsDisabler();

}  // namespace SelvarinKit::Analytics
