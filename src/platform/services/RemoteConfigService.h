#pragma once
// The remote-configuration service: one fetch-and-activate, its status, and the activated
// key/value pairs in the service's order.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/services/ServicesConfig.h"

namespace Platform {

enum class RemoteFetchStatus { Success, Pending, Failure };
enum class RemoteFetchFailure { None, Invalid, Throttled, Other };

struct RemoteFetchInfo {
  RemoteFetchStatus status = RemoteFetchStatus::Pending;
  RemoteFetchFailure failure = RemoteFetchFailure::None;
  double throttledUntilUnix = 0;  // Unix seconds, for throttled fetches
  double fetchTimeUnix = 0;       // Unix seconds of the last fetch that answered
};

using RemoteValues = std::vector<std::pair<std::string, std::string>>;

class RemoteConfigService {
 public:
  virtual ~RemoteConfigService() = default;
  /// Drops the minimum interval between fetches (the authoring tool does this).
  virtual void SetZeroFetchSettings(std::function<void()> done) = 0;
  /// Fetches and activates; `done` runs on the main thread when the service answers.
  virtual void FetchAndActivate(std::function<void()> done) = 0;
  virtual const RemoteFetchInfo& Info() const = 0;
  virtual const RemoteValues& ActivatedValues() const = 0;
};

/// Reads the values from a JSON file (one object; member order is the service's order) after
/// the configured delay, answering with the configured status.
class LocalRemoteConfig final : public Component, public RemoteConfigService {
 public:
  LocalRemoteConfig(RemoteConfigConfig config, std::filesystem::path file);
  void SetZeroFetchSettings(std::function<void()> done) override;
  void FetchAndActivate(std::function<void()> done) override;
  const RemoteFetchInfo& Info() const override { return info_; }
  const RemoteValues& ActivatedValues() const override { return values_; }

  /// The largest values file, its deepest nesting and the most keys it may hold.
  static constexpr size_t kMaxFileBytes = 1 << 20;
  static constexpr int kMaxDepth = 8;
  static constexpr size_t kMaxKeys = 1000;

  /// Reads a values file; false with a plain-words reason when it cannot be used (not a plain
  /// file, or past the limits above).
  static bool ReadValues(const std::filesystem::path& file, RemoteValues& out, std::string& error);

 private:
  Sequence Fetch(std::function<void()> done);

  RemoteConfigConfig config_;
  std::filesystem::path file_;
  RemoteFetchInfo info_;
  RemoteValues values_;
};

}  // namespace Platform
