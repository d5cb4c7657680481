/*
 * Answers remote-configuration fetches from a local JSON file, with the outcome chosen by the
 * configuration. FetchAndActivate starts a sequence that waits out a delay, records the result in
 * info_ and then calls the caller back. Only the Success outcome reads the file. The new values
 * are gathered aside and replace values_ once the whole file is accepted, so a failed fetch leaves
 * the earlier ones in force.
 */
#include <nlohmann/json.hpp>

#include "platform/core/Files.h"
#include "platform/core/JsonShape.h"

#include "platform/core/Device.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/services/RemoteConfigService.h"

namespace Platform {

namespace fs = std::filesystem;

LocalRemoteConfig::LocalRemoteConfig(RemoteConfigConfig config, fs::path file)
    : config_(std::move(config)), file_(std::move(file)) {}

void LocalRemoteConfig::SetZeroFetchSettings(std::function<void()> done) {
  // Nothing is changed here; the callback is only posted, so it runs after this call has returned.
  Engine::Current().MainThread().Post(std::move(done));
}

void LocalRemoteConfig::FetchAndActivate(std::function<void()> done) { StartSequence(Fetch(std::move(done))); }

Sequence LocalRemoteConfig::Fetch(std::function<void()> done) {
  co_await RealSeconds(config_.delaySeconds);
  // Starts from defaults, so a failure does not carry the fetch time or throttle end of an earlier
  // fetch.
  info_ = {};
  switch (config_.status) {
    case RemoteFetchOutcome::NoAnswer:
      co_return;  // the service never calls back
    case RemoteFetchOutcome::Pending:
      info_.status = RemoteFetchStatus::Pending;
      break;
    case RemoteFetchOutcome::Invalid:
      info_.status = RemoteFetchStatus::Failure;
      info_.failure = RemoteFetchFailure::Invalid;
      break;
    case RemoteFetchOutcome::Throttled:
      info_.status = RemoteFetchStatus::Failure;
      info_.failure = RemoteFetchFailure::Throttled;
      // An absolute time: throttled for 60 seconds at 1000, it holds 1060.
      info_.throttledUntilUnix = Device::UnixTime() + config_.throttledSeconds;
      break;
    case RemoteFetchOutcome::Failed:
      info_.status = RemoteFetchStatus::Failure;
      info_.failure = RemoteFetchFailure::Other;
      break;
    case RemoteFetchOutcome::Success: {
      std::string error;
      RemoteValues values;
      if (ReadValues(file_, values, error)) {
        info_.status = RemoteFetchStatus::Success;
        info_.fetchTimeUnix = Device::UnixTime();
        values_ = std::move(values);
      } else {
        Debug::LogError("Remote configuration: " + error);
        info_.status = RemoteFetchStatus::Failure;
        info_.failure = RemoteFetchFailure::Other;
      }
      break;
    }
  }
  if (done) done();
}

// Fills `out` with the file's keys and values as text, in file order. On false, `out` is empty and
// `error` says why.
bool LocalRemoteConfig::ReadValues(const fs::path& file, RemoteValues& out, std::string& error) {
  out.clear();
  std::error_code ec;
  // The link itself is examined, not its target, so a dangling link counts as present and goes on
  // to the read below.
  if (!fs::exists(fs::symlink_status(file, ec))) return true;  // nothing published: a successful empty fetch
  nlohmann::ordered_json root;
  try {
    const std::string text = Files::ReadPlainFile(file, kMaxFileBytes);
    // The values are flat; the keys keep the file's order, which inserts with a linear search.
    if (const std::string tooBig = JsonLimitProblem(text, kMaxDepth, kMaxKeys); !tooBig.empty()) {
      error = file.string() + " is refused (" + tooBig + "); no remote values were applied";
      return false;
    }
    root = nlohmann::ordered_json::parse(text);
  } catch (const Files::FileError& e) {
    // Caught ahead of the general case, so a file that cannot be read is not reported as bad JSON.
    error = std::string(e.what()) + "; no remote values were applied";
    return false;
  } catch (const std::exception& e) {
    error = file.string() + " is not valid JSON (" + e.what() + "); no remote values were applied";
    return false;
  }
  // Valid JSON may also be a list or a bare value, which has no keys to read.
  if (!root.is_object()) {
    error = file.string() + " must hold one JSON object of keys and values; no remote values were applied";
    return false;
  }
  for (const auto& [key, value] : root.items()) {
    if (value.is_string()) {
      out.emplace_back(key, value.get<std::string>());
    } else if (value.is_number_integer()) {
      // Numbers are handed on as text: 5 becomes "5", and 0.5 in the next branch "0.5".
      out.emplace_back(key, std::to_string(value.get<int64_t>()));
    } else if (value.is_number()) {
      out.emplace_back(key, value.dump());
    } else {
      // One unsuitable value refuses the whole file: {"a": 1, "b": true} yields nothing, so the
      // entry already read for "a" is dropped.
      out.clear();
      error = file.string() + ": the value of " + Debug::Quoted(key) +
              " must be a text or a number; no remote values were applied";
      return false;
    }
  }
  return true;
}

}  // namespace Platform
