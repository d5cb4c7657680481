#pragma once
// The four analytics services the game reports to: metrics, insights, the social SDK's app
// events and attribution. Parameters keep the order in which they were added.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace Platform {

using AnalyticsValue = std::variant<int64_t, double, bool, std::string>;
using AnalyticsParams = std::vector<std::pair<std::string, AnalyticsValue>>;

class MetricsService {
 public:
  virtual ~MetricsService() = default;
  /// Keeps the event in the service's buffer until the next flush.
  virtual void ReportEvent(const std::string& name, const AnalyticsParams& params) = 0;
  /// Sends every buffered event now.
  virtual void Flush() = 0;
  virtual size_t BufferedCount() const = 0;
};

class InsightsService {
 public:
  virtual ~InsightsService() = default;
  virtual void SetCollectionEnabled(bool enabled) = 0;
  virtual void LogEvent(const std::string& name, const AnalyticsParams& params) = 0;
  virtual void SetUserProperty(const std::string& name, const std::string& value) = 0;
  /// The service's predefined purchase event for an ad impression.
  virtual void LogAdRevenue(const AnalyticsParams& params) = 0;
};

class SocialService {
 public:
  virtual ~SocialService() = default;
  /// Starts the SDK; `ready` runs on the main thread once it is.
  virtual void Initialize(std::function<void()> ready) = 0;
  virtual bool IsInitialized() const = 0;
  virtual void ActivateApp() = 0;
  virtual void SetAdvertiserTrackingEnabled(bool enabled) = 0;
};

/// Receives what the attribution service learns about the install (main thread).
class AttributionReceiver {
 public:
  virtual ~AttributionReceiver() = default;
  virtual void OnConversionDataSuccess(const std::string& json) = 0;
  virtual void OnConversionDataFail(const std::string& error) = 0;
  virtual void OnAppOpenAttribution(const std::string& json) = 0;
  virtual void OnAppOpenAttributionFailure(const std::string& error) = 0;
};

class AttributionService {
 public:
  virtual ~AttributionService() = default;
  /// Configures the SDK; the developer key is only recorded as set or not, never written out.
  virtual void Init(const std::string& devKey, const std::string& appId, AttributionReceiver* receiver) = 0;
  /// Starts tracking; the receiver hears about the install soon after.
  virtual void Start() = 0;
};

}  // namespace Platform
