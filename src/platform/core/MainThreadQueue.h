#pragma once
// Work handed from background threads to the main thread, run at the end of a frame.
#include <functional>
#include <mutex>
#include <vector>

namespace Platform {

class MainThreadQueue {
 public:
  /// Safe from any thread.
  void Post(std::function<void()> work);
  /// Main thread: runs everything posted so far, in order.
  void RunPending();

 private:
  std::mutex mutex_;
  std::vector<std::function<void()>> pending_;
  std::vector<std::function<void()>> running_;
};

}  // namespace Platform
