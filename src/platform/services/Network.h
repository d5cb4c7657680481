#pragma once
// Network reachability and the internet check (a HEAD request) of the outside world.
#include <functional>
#include <memory>

#include "platform/services/ServicesConfig.h"

namespace Platform {

class NetworkService {
 public:
  virtual ~NetworkService() = default;
  /// Whether the device reports any network at all.
  virtual bool IsReachable() const = 0;
  /// One internet check; `done` runs later on the main thread, unless the check is cancelled.
  virtual void CheckInternet(std::function<void(bool online)> done) = 0;
  /// Cancels the check in flight, if any; its callback never runs.
  virtual void CancelCheck() = 0;
  /// Result of the last completed check (true before the first).
  virtual bool LastCheckOnline() const = 0;
};

/// The desktop implementation: "online" and "offline" are forced answers that send nothing;
/// "check" sends a HEAD request to the configured address on a background thread.
std::unique_ptr<NetworkService> MakeLocalNetwork(const NetworkConfig& config);

}  // namespace Platform
