/*
 * Records what the game reports to its four analytics services as JSON lines, one file per
 * service. A call builds an ordered JSON object, turns it into text and posts it to the shared
 * disk writer, where a LineSink appends it. Metrics differs by holding its events in memory until
 * a flush. Social and Attribution also post their answers to the main thread, and these do nothing
 * once the service is gone.
 */
#include "platform/services/JsonLinesAnalytics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include <nlohmann/json.hpp>

#include "platform/core/DiskWriter.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace Platform {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace {

// Rounded to milliseconds: 12.34567 is recorded as 12.346.
double GameTime() { return std::round(Time::Now() * 1000.0) / 1000.0; }

// Starts a line with its two common keys; ordered_json keeps insertion order, so they come before
// whatever the caller adds.
ordered_json Line(const char* kind, double time) {
  ordered_json j;
  j["kind"] = kind;
  j["time"] = time;
  return j;
}

// Starting from an object makes an empty list come out as {} and not null. A repeated name keeps
// its first place but takes the last value.
ordered_json Params(const AnalyticsParams& params) {
  ordered_json j = ordered_json::object();
  for (const auto& [name, value] : params)
    std::visit([&j, &name = name](const auto& v) { j[name] = v; }, value);
  return j;
}

// The file's end on the disk writer's side: whole lines appended, the file rotated at its size.
class LineSink {
 public:
  explicit LineSink(fs::path file) : file_(std::move(file)) {}
  ~LineSink() {
    if (fd_ >= 0) ::close(fd_);
  }
  void Append(const std::string& lines) {
    // The file is opened by the first append, and tried again by each later one while it cannot be
    // opened.
    if (fd_ < 0 && !Open()) return;
    // With the limit of 1048576 bytes, a file of 1048000 takes 576 more and stays, while 577
    // rotate it first. An empty file is not rotated, as that would only push out the kept one.
    if (size_ > 0 && size_ + lines.size() > kAnalyticsFileBytes) Rotate();
    // Rotate leaves no descriptor when the new file cannot be opened.
    if (fd_ < 0) return;
    size_t done = 0;
    // A write may take only part of the text, so the loop goes on from `done`; one interrupted by
    // a signal is repeated.
    while (done < lines.size()) {
      const ssize_t n = ::write(fd_, lines.data() + done, lines.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        // A part of a line would spoil the next one: the file goes back to its last whole line.
        if (::ftruncate(fd_, static_cast<off_t>(size_)) != 0) Close();
        Fail(std::strerror(n < 0 ? errno : ENOSPC));
        return;
      }
      done += static_cast<size_t>(n);
    }
    // Moves on only after the whole text is written, so during a write it still marks the end of
    // the last complete append, the length a failed write is cut back to.
    size_ += lines.size();
    if (failed_) Debug::LogError("Analytics: " + file_.string() + " is written again");
    failed_ = false;
  }

 private:
  bool Open() {
    std::error_code ec;
    fs::create_directories(file_.parent_path(), ec);
    fd_ = ::open(file_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    struct stat info {};
    // Cutting back and rotating both rely on a file length, so pipes and devices are refused.
    if (fd_ < 0 || ::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
      // The reason is picked from fd_ and errno, so it has to be reported before Close resets
      // them.
      Fail(fd_ < 0 ? std::strerror(errno) : "it is not a plain file");
      Close();
      return false;
    }
    // Lines from an earlier run count towards the size limit.
    size_ = static_cast<uint64_t>(info.st_size);
    return true;
  }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  // The full file becomes <name>.1 in place of the one before it, so a transport never holds
  // more than twice kAnalyticsFileBytes.
  void Rotate() {
    // An open descriptor would follow the renamed file, so it is closed first and Open then
    // creates a new file under the usual name.
    Close();
    fs::path old = file_;
    old += ".1";
    std::error_code ec;
    fs::rename(file_, old, ec);
    if (ec) Fail("cannot rotate it: " + ec.message());
    Open();
  }
  // Named once until a write gets through; the lines that failed are dropped.
  void Fail(const std::string& why) {
    if (!failed_) Debug::LogError("Analytics: cannot write " + file_.string() + " (" + why + "); its lines are dropped");
    failed_ = true;
  }

  fs::path file_;
  int fd_ = -1;
  uint64_t size_ = 0;
  bool failed_ = false;
};

// Lines go to the disk writer in the order they are made; a failing file never stops the game.
class JsonLinesFile {
 public:
  explicit JsonLinesFile(fs::path file) : sink_(std::make_shared<LineSink>(std::move(file))) {}
  void Write(const ordered_json& line) {
    std::string text = Text(line);
    Post(std::move(text));
  }
  /// One line of text (with its newline) for Post, so a batch goes to the disk in one write.
  static std::string Text(const ordered_json& line) {
    // Game texts (names, device facts) need not be valid UTF-8; a bad byte must not throw.
    return line.dump(-1, ' ', false, ordered_json::error_handler_t::replace) + '\n';
  }
  void Post(std::string lines) {
    // The job holds its own reference to the sink, so lines still queued when the service is
    // destroyed can be written; the last reference closes the file.
    DiskWriter::Shared().Post([sink = sink_, lines = std::move(lines)] { sink->Append(lines); });
  }

 private:
  std::shared_ptr<LineSink> sink_;
};

// Gathers events and writes them as one batch closed by a "flush" line: three events give four
// lines, the last with "events" set to 3.
class Metrics final : public MetricsService {
 public:
  explicit Metrics(const fs::path& folder) : file_(folder / "metrics.jsonl") {}
  // Events still in the buffer are posted here, or they would be lost with it.
  ~Metrics() override { Flush(); }
  void ReportEvent(const std::string& name, const AnalyticsParams& params) override {
    // The time is that of the report, not of the later flush.
    ordered_json j = Line("event", GameTime());
    j["event"] = name;
    j["params"] = Params(params);
    buffer_.push_back(std::move(j));
  }
  void Flush() override {
    if (buffer_.empty()) return;
    std::string lines;
    for (const auto& j : buffer_) lines += JsonLinesFile::Text(j);
    // Without an engine, as may happen when the destructor flushes, the line takes the last
    // event's time. The buffer cannot be empty here because of the return above.
    ordered_json f = Line("flush", Engine::Exists() ? GameTime() : buffer_.back()["time"].get<double>());
    f["events"] = buffer_.size();
    lines += JsonLinesFile::Text(f);
    file_.Post(std::move(lines));
    buffer_.clear();
  }
  size_t BufferedCount() const override { return buffer_.size(); }

 private:
  JsonLinesFile file_;
  std::vector<ordered_json> buffer_;
};

// Unlike Metrics, posts a line to the disk writer at each call and buffers nothing.
class Insights final : public InsightsService {
 public:
  explicit Insights(const fs::path& folder) : file_(folder / "insights.jsonl") {}
  // Only a record of the choice: the other methods write their lines whatever the value.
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
    // The job captures this object, so it also carries a weak reference to alive_, which expires
    // with the service. It must be tested before any member is touched.
    Engine::Current().MainThread().Post([this, alive = std::weak_ptr<int>(alive_), ready = std::move(ready)] {
      if (alive.expired()) return;
      // Set before the callback, which therefore already sees the service as initialized.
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
    // Not owned: the receiver must stay alive until the answer posted by Start has run.
    receiver_ = receiver;
    ordered_json j = Line("init", GameTime());
    j["app_id"] = appId;
    // The line tells only whether a key was given, so the key itself stays out of the file.
    j["dev_key_set"] = !devKey.empty();
    file_.Write(j);
  }
  // The receiver is looked up when the posted job runs, not here. With none set, the conversion
  // line is still written and nobody is told.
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

// The folder need not exist yet; this and the other three factories touch no file, since the sink
// creates both at its first append.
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
