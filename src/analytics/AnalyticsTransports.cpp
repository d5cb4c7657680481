/*
 * Carries events from the game to the metrics, insights, social and attribution services, each
 * through a component on an object that survives scene changes. The metrics component is the main
 * path: it reports an event, flushes if asked and then passes the event to SendExtraEventAction.
 * From a successful ad availability report until the watch report, queueable events are held back
 * and then released in order. A sequence beside it keeps the internet state up to date. Insights
 * gives each value a type before logging, and attribution starts the social SDK before its own.
 */
#include "analytics/AnalyticsTransports.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/NumberText.h"
#include "platform/core/Object.h"
#include "platform/services/Services.h"

namespace SelvarinKit::Analytics {

using Platform::Services;

namespace {

// Each component type gets its own static reference, so the four transports share this code but
// not their instance.
template <class T>
Platform::Ref<T>& Instance() {
  static Platform::Ref<T> instance;
  return instance;
}

// Makes a new object on each call and registers its component as the current one, even if another
// is still alive. Callers that want to reuse an instance go through GetInstance.
template <class T, class... Args>
T& CreateKept(const char* objectName, Args&&... args) {
  auto& scenes = Platform::Engine::Current().Scenes();
  Platform::Object& object = scenes.Persistent().CreateObject(objectName);
  T& component = object.AddComponent<T>(std::forward<Args>(args)...);
  Instance<T>() = &component;
  return component;
}

// Compares first, so that a replaced component being destroyed does not unregister its successor.
template <class T>
void Forget(T* self) {
  if (Instance<T>().Get() == self) Instance<T>().Reset();
}

// For the log only: a parameter "day" of 3 becomes "{ day:3},".
std::string ParamsText(const AnalyticsParams& values) {
  std::string text;
  for (const auto& [name, value] : values) text += "{ " + name + ":" + InsightsAnalyticsUtils::ValueText(value) + "},";
  return text;
}

}  // namespace

// ---- metrics ----

MetricsAnalyticUtils& MetricsAnalyticUtils::CreateInstance() { return CreateKept<MetricsAnalyticUtils>("AnalyticsUtils"); }

MetricsAnalyticUtils& MetricsAnalyticUtils::GetInstance() {
  if (auto* m = Instance<MetricsAnalyticUtils>().Get()) return *m;
  return CreateInstance();
}

bool MetricsAnalyticUtils::Exists() { return Instance<MetricsAnalyticUtils>().Get() != nullptr; }

// The checks run as a sequence of this component, from its creation on.
void MetricsAnalyticUtils::OnCreate() { StartSequence(CheckInternetConnectionInIntervals()); }
void MetricsAnalyticUtils::OnDestroy() { Forget(this); }

// Flushes on pausing and on resuming alike, as the argument is ignored. A paused app may be ended
// without a quit call, so buffered events should not wait for one.
void MetricsAnalyticUtils::OnApplicationPause(bool) { Services::Metrics().Flush(); }
void MetricsAnalyticUtils::OnApplicationQuit() { Services::Metrics().Flush(); }

// Reports at once or, if an ad watch is pending and `useQueue` is set, stores a copy along with
// its flush wish. A held event reaches neither the log nor SendExtraEventAction until it is
// released.
void MetricsAnalyticUtils::SendEvent(const std::string& eventName, const AnalyticsParams& values,
                                     bool shouldSendRightNow, bool useQueue) {
  if (_isSendingAdWatch && useQueue) {
    _eventsQueue.push_back({eventName, values, shouldSendRightNow});
    return;
  }
  // Checked here so that the parameter text is not built when logging is off.
  if (Platform::Debug::IsEnabled()) {
    Platform::Debug::Log("Send event " + eventName);
    Platform::Debug::Log(ParamsText(values));
  }
  Services::Metrics().ReportEvent(eventName, values);
  if (shouldSendRightNow) Services::Metrics().Flush();
  // Calling an empty std::function throws, and the action is optional.
  if (SendExtraEventAction) SendExtraEventAction(eventName, values);
}

void MetricsAnalyticUtils::SendVideoAdsAvailable(const AnalyticsParams& values, AdResult result) {
  // Only Success starts the hold; other results leave it as it was. The ad events themselves pass
  // `useQueue` as false, otherwise they would be caught in the queue they control.
  if (result == AdResult::Success) _isSendingAdWatch = true;
  SendEvent("video_ads_available", values, false, false);
}

void MetricsAnalyticUtils::SendVideoAdsStarted(const AnalyticsParams& values) {
  SendEvent("video_ads_started", values, false, false);
}

// Sends the watch event ahead of everything held back. For available, level_finish, watched, the
// service receives available, watched, level_finish.
void MetricsAnalyticUtils::SendVideoAdsWatched(const AnalyticsParams& values) {
  _isSendingAdWatch = false;
  SendEvent("video_ads_watch", values, false, false);
  std::vector<EventQueueItem> queued;
  // The items move to a local list because SendExtraEventAction runs inside the loop and may cause
  // further events; an append to the queue then cannot invalidate the iteration.
  queued.swap(_eventsQueue);
  for (const auto& item : queued) SendEvent(item.Name, item.Event, item.ShouldSendRightNow, false);
}

// Without a reachable network the answer is false and comes before this call returns; otherwise
// the network service calls back.
void MetricsAnalyticUtils::CheckInternetConnection(std::function<void(bool)> syncResult) {
  Platform::NetworkService& network = Services::Network();
  if (!network.IsReachable()) {
    syncResult(false);
    return;
  }
  network.CheckInternet(std::move(syncResult));
}

Platform::Sequence MetricsAnalyticUtils::CheckInternetConnectionInIntervals() {
  for (;;) {
    // Drops a check still open from the previous round before the next one starts.
    Services::Network().CancelCheck();
    // The answer may come after this component is destroyed, so the callback holds a Ref and tests
    // it instead of capturing `this`.
    Platform::Ref<MetricsAnalyticUtils> self = this;
    CheckInternetConnection([self](bool online) {
      if (auto* m = self.Get()) m->_haveInternet = online;
    });
    // Waits 12 seconds while online and 5 while offline, so a returning connection is noticed
    // sooner. The choice uses the last known state, as the check just started may not have
    // answered yet.
    co_await Platform::Seconds(_haveInternet ? 12.0 : 5.0);
  }
}

// ---- insights ----

InsightsAnalyticsUtils& InsightsAnalyticsUtils::CreateInstance() {
  return CreateKept<InsightsAnalyticsUtils>("InsightsAnalyticsUtils");
}

InsightsAnalyticsUtils& InsightsAnalyticsUtils::GetInstance() {
  if (auto* i = Instance<InsightsAnalyticsUtils>().Get()) return *i;
  return CreateInstance();
}

bool InsightsAnalyticsUtils::Exists() { return Instance<InsightsAnalyticsUtils>().Get() != nullptr; }

void InsightsAnalyticsUtils::OnCreate() { Services::Insights().SetCollectionEnabled(true); }
void InsightsAnalyticsUtils::OnDestroy() { Forget(this); }

// The bool case needs its own branch, since std::to_string would give "1" for true. Doubles go
// through the JSON writer, which gives the shortest text that reads back the same: 0.1 stays
// "0.1", where std::to_string gives "0.100000".
std::string InsightsAnalyticsUtils::ValueText(const AnalyticsValue& value) {
  return std::visit(
      [](const auto& v) -> std::string {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, bool>) return v ? "True" : "False";
        else if constexpr (std::is_same_v<V, std::string>) return v;
        else if constexpr (std::is_same_v<V, double>) return nlohmann::json(v).dump();
        else return std::to_string(v);
      },
      value);
}

// Goes through the text, so a number passed as a string is typed too. "42" becomes a whole number;
// "3000000000" exceeds 32 bits and becomes a real; "12abc" is not consumed to its end by either
// parse and stays text, as do booleans, sent as "True" or "False".
AnalyticsValue InsightsAnalyticsUtils::TypedValue(const AnalyticsValue& value) {
  const std::string text = ValueText(value);
  const char* first = text.data();
  const char* last = first + text.size();
  int32_t whole = 0;
  if (auto [p, ec] = std::from_chars(first, last, whole); ec == std::errc() && p == last && !text.empty())
    return static_cast<int64_t>(whole);
  double real = 0;
  // Infinity and NaN are refused as numbers and stay text.
  if (auto [p, ec] = Platform::NumberText::Parse(first, last, real);
      ec == std::errc() && p == last && !text.empty() && std::isfinite(real))
    return real;
  return text;
}

void InsightsAnalyticsUtils::SendEvent(const std::string& eventName, const AnalyticsParams& values) {
  AnalyticsParams typed;
  typed.reserve(values.size());
  for (const auto& [name, value] : values) typed.emplace_back(name, TypedValue(value));
  Services::Insights().LogEvent(eventName, typed);
}

// These values skip TypedValue, so an ad unit identifier made only of digits is still passed on as
// text.
void InsightsAnalyticsUtils::SendRevenueEvent(const std::string& adUnitIdentifier, const std::string& currency,
                                              const std::string& networkName, double revenue,
                                              const std::string& location) {
  Services::Insights().LogAdRevenue({{"adUnitIdentifier", adUnitIdentifier},
                                     {"currency", currency},
                                     {"networkName", networkName},
                                     {"value", revenue},
                                     {"location", location}});
}

void InsightsAnalyticsUtils::SetUserProperty(const std::string& name, const std::string& value) {
  Services::Insights().SetUserProperty(name, value);
}

// ---- social ----

SocialAnalyticsUtils& SocialAnalyticsUtils::CreateInstance() {
  return CreateKept<SocialAnalyticsUtils>("SocialAnalyticsUtils");
}

// Returns a pointer because the social component is optional: InitSequence skips the social SDK
// when there is none.
SocialAnalyticsUtils* SocialAnalyticsUtils::GetInstance() { return Instance<SocialAnalyticsUtils>().Get(); }

void SocialAnalyticsUtils::OnDestroy() { Forget(this); }

void SocialAnalyticsUtils::InitializeSocial(bool isTrackingEnabled) {
  // The callback captures the flag by value and uses only the service, so it does not depend on
  // this component still existing when the SDK is ready.
  Services::Social().Initialize([isTrackingEnabled] {
    Services::Social().ActivateApp();
    Services::Social().SetAdvertiserTrackingEnabled(isTrackingEnabled);
  });
}

// ---- attribution ----

SelvarinAttribution& SelvarinAttribution::CreateInstance(const std::string& attributionKey,
                                                         const std::string& attributionIOSAppID) {
  return CreateKept<SelvarinAttribution>("AttributionObjectScript", attributionKey, attributionIOSAppID);
}

// Cannot create the instance on demand as the others do, because the key and the app identifier
// are known only to the caller of CreateInstance.
SelvarinAttribution& SelvarinAttribution::GetInstance() {
  if (auto* a = Instance<SelvarinAttribution>().Get()) return *a;
  throw std::logic_error("Attribution instance not found");
}

bool SelvarinAttribution::Exists() { return Instance<SelvarinAttribution>().Get() != nullptr; }

void SelvarinAttribution::OnDestroy() { Forget(this); }

void SelvarinAttribution::Init(std::function<void()>) { StartSequence(InitSequence()); }

// Registers this component as the receiver before starting the SDK, so the conversion and app-open
// callbacks below have somewhere to arrive. There is nothing to wait for; co_return is what makes
// the function a sequence.
Platform::Sequence SelvarinAttribution::InitSequence() {
  Platform::Debug::Log("App Id : " + _iosAppId);
  if (auto* social = SocialAnalyticsUtils::GetInstance()) social->InitializeSocial(true);
  Services::Attribution().Init(_devKey, "", this);
  Services::Attribution().Start();
  co_return;
}

void SelvarinAttribution::OnConversionDataSuccess(const std::string& conversionData) {
  Platform::Debug::Log("onConversionDataSuccess " + conversionData);
  // Decoded as the SDK hands it over; nothing in the game reads it yet.
  const auto data = nlohmann::json::parse(conversionData, nullptr, false);
  // Parsing is told not to throw, so malformed data shows up as a discarded value and is only
  // logged.
  if (data.is_discarded()) Platform::Debug::Log("onConversionDataSuccess: the data is not JSON");
}
void SelvarinAttribution::OnConversionDataFail(const std::string& error) {
  Platform::Debug::Log("onConversionDataFail " + error);
}
void SelvarinAttribution::OnAppOpenAttribution(const std::string& attributionData) {
  Platform::Debug::Log("onAppOpenAttribution " + attributionData);
  // Handled like the conversion data: parsed without exceptions, and the result is used only to
  // log text that is not JSON.
  const auto data = nlohmann::json::parse(attributionData, nullptr, false);
  if (data.is_discarded()) Platform::Debug::Log("onAppOpenAttribution: the data is not JSON");
}
void SelvarinAttribution::OnAppOpenAttributionFailure(const std::string& error) {
  Platform::Debug::Log("onAppOpenAttributionFailure " + error);
}

void PlatformAnalyticsDisabler() {
  Platform::Debug::Log("Engine usage analytics: none to disable");
}

}  // namespace SelvarinKit::Analytics
