#pragma once
// Where the data services send analytics user properties. The insights transport plugs itself
// in with SetUserPropertySink; until then a recording sink keeps and logs the values.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Selvarin::Database {

class UserPropertySink {
 public:
  virtual ~UserPropertySink() = default;
  virtual void SetUserProperty(std::string_view name, std::string_view value) = 0;
};

/// Keeps every property set, in order, and writes it to the debug log.
class RecordingUserPropertySink final : public UserPropertySink {
 public:
  void SetUserProperty(std::string_view name, std::string_view value) override;
  const std::vector<std::pair<std::string, std::string>>& Recorded() const { return recorded_; }
  void Clear() { recorded_.clear(); }

 private:
  std::vector<std::pair<std::string, std::string>> recorded_;
};

/// The sink in use.
UserPropertySink& UserProperties();
/// Sends properties to `sink` (not owned; it must outlive its use); null restores the recording sink.
void SetUserPropertySink(UserPropertySink* sink);
/// The recording stand-in used while no other sink is set.
RecordingUserPropertySink& RecordingUserProperties();

}  // namespace Selvarin::Database
