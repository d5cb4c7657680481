#include "platform/services/JsonLinesAnalytics.h"

#include <cmath>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace Platform {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace {

double GameTime() { return std::round(Time::Now() * 1000.0) / 1000.0; }

ordered_json Line(const char* kind, double time) {
  ordered_json j;
  j["kind"] = kind;
  j["time"] = time;
  return j;
}

ordered_json Params(const AnalyticsParams& params) {
  ordered_json j = ordered_json::object();
  for (const auto& [name, value] : params)
    std::visit([&j, &name = name](const auto& v) { j[name] = v; }, value);
  return j;
}

// Appends whole lines; a file that cannot be written is reported once, the game goes on.
class JsonLinesFile {
 public:
  explicit JsonLinesFile(fs::path file) : file_(std::move(file)) {
    std::error_code ec;
    fs::create_directories(file_.parent_path(), ec);
    out_.open(file_, std::ios::app | std::ios::binary);
    if (!out_) Debug::LogError("Analytics: cannot write " + file_.string());
  }
  void Write(const ordered_json& line) {
    if (!out_) return;
    // Game texts (names, device facts) need not be valid UTF-8; a bad byte must not throw.
    out_ << line.dump(-1, ' ', false, ordered_json::error_handler_t::replace) << '\n';
    out_.flush();
  }

 private:
  fs::path file_;
  std::ofstream out_;
};

class Metrics final : public MetricsService {
 public:
  explicit Metrics(const fs::path& folder) : file_(folder / "metrics.jsonl") {}
  ~Metrics() override { Flush(); }
  void ReportEvent(const std::string& name, const AnalyticsParams& params) override {
    ordered_json j = Line("event", GameTime());
    j["event"] = name;
    j["params"] = Params(params);
    buffer_.push_back(std::move(j));
  }
  void Flush() override {
    if (buffer_.empty()) return;
    for (const auto& j : buffer_) file_.Write(j);
    ordered_json f = Line("flush", Engine::Exists() ? GameTime() : buffer_.back()["time"].get<double>());
    f["events"] = buffer_.size();
    file_.Write(f);
    buffer_.clear();
  }
  size_t BufferedCount() const override { return buffer_.size(); }

 private:
  JsonLinesFile file_;
  std::vector<ordered_json> buffer_;
};

class Insights final : public InsightsService {
 public:
  explicit Insights(const fs::path& folder) : file_(folder / "insights.jsonl") {}
  void SetCollectionEnabled(bool enabled) override {
    ordered_json j = Line("collection_enabled", GameTime());
    j["enabled"] = enabled;
    file_.Write(j);
  }
  void LogEvent(const std::string& name, const AnalyticsParams& params) override {
    ordered_json j = Line("event", GameTime());
    j["event"] = name;
    j["params"] = Params(params);
    file_.Write(j);
  }
  void SetUserProperty(const std::string& name, const std::string& value) override {
    ordered_json j = Line("user_property", GameTime());
    j["name"] = name;
    j["value"] = value;
    file_.Write(j);
  }
  void LogAdRevenue(const AnalyticsParams& params) override {
    ordered_json j = Line("revenue", GameTime());
    j["event"] = "purchase";
    j["params"] = Params(params);
    file_.Write(j);
  }

 private:
  JsonLinesFile file_;
};

class Social final : public SocialService {
 public:
  explicit Social(const fs::path& folder) : file_(folder / "social.jsonl") {}
  void Initialize(std::function<void()> ready) override {
    file_.Write(Line("initialize", GameTime()));
    Engine::Current().MainThread().Post([this, alive = std::weak_ptr<int>(alive_), ready = std::move(ready)] {
      if (alive.expired()) return;
      initialized_ = true;
      file_.Write(Line("ready", GameTime()));
      if (ready) ready();
    });
  }
  bool IsInitialized() const override { return initialized_; }
  void ActivateApp() override { file_.Write(Line("activate_app", GameTime())); }
  void SetAdvertiserTrackingEnabled(bool enabled) override {
    ordered_json j = Line("advertiser_tracking", GameTime());
    j["enabled"] = enabled;
    file_.Write(j);
  }

 private:
  JsonLinesFile file_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  bool initialized_ = false;
};

class Attribution final : public AttributionService {
 public:
  explicit Attribution(const fs::path& folder) : file_(folder / "attribution.jsonl") {}
  void Init(const std::string& devKey, const std::string& appId, AttributionReceiver* receiver) override {
    receiver_ = receiver;
    ordered_json j = Line("init", GameTime());
    j["app_id"] = appId;
    j["dev_key_set"] = !devKey.empty();
    file_.Write(j);
  }
  void Start() override {
    file_.Write(Line("start", GameTime()));
    // A desktop install is always organic.
    Engine::Current().MainThread().Post([this, alive = std::weak_ptr<int>(alive_)] {
      if (alive.expired()) return;
      ordered_json data = {{"af_status", "Organic"}};
      ordered_json j = Line("conversion_data", GameTime());
      j["data"] = data;
      file_.Write(j);
      if (receiver_) receiver_->OnConversionDataSuccess(data.dump(-1, ' ', false, ordered_json::error_handler_t::replace));
    });
  }

 private:
  JsonLinesFile file_;
  AttributionReceiver* receiver_ = nullptr;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace

std::unique_ptr<MetricsService> MakeJsonLinesMetrics(const fs::path& folder) {
  return std::make_unique<Metrics>(folder);
}
std::unique_ptr<InsightsService> MakeJsonLinesInsights(const fs::path& folder) {
  return std::make_unique<Insights>(folder);
}
std::unique_ptr<SocialService> MakeJsonLinesSocial(const fs::path& folder) {
  return std::make_unique<Social>(folder);
}
std::unique_ptr<AttributionService> MakeJsonLinesAttribution(const fs::path& folder) {
  return std::make_unique<Attribution>(folder);
}

}  // namespace Platform
