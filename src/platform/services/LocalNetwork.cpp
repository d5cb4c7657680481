/*
 * Answers whether the internet can be reached, either with a forced result or with a HEAD request
 * on a background thread. Each check owns a CheckState shared between the service, the worker and,
 * weakly, the answer posted to the main thread. Starting a check cancels the previous one, so at
 * most one callback is pending. Cancelling sets a flag that the transfer polls and that the posted
 * answer tests again.
 */
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <curl/curl.h>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/services/Network.h"

namespace Platform {

namespace {

struct CheckState {
  std::atomic<bool> cancelled{false};
};

// libcurl calls this during the transfer, and a nonzero result aborts it, which lets a cancelled
// check end before its timeout.
int AbortWhenCancelled(void* state, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<CheckState*>(state)->cancelled.load() ? 1 : 0;
}

// HEAD request: online only on a clean answer with status 200.
bool HeadRequest(const std::string& url, double timeoutSeconds, CheckState& state) {
  CURL* curl = curl_easy_init();
  if (!curl) return false;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  // The address comes from a settings file: keep it to plain web requests, no redirects.
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  // The option takes whole milliseconds: 2.5 s becomes 2500.
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutSeconds * 1000));
  // Keeps libcurl from using signals for timeouts, which is not sound in a program with several
  // threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // The progress callback is called only when progress reporting is switched on, and here 0
  // switches it on.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, AbortWhenCancelled);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &state);
  const CURLcode result = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  return result == CURLE_OK && status == 200;
}

class LocalNetwork final : public NetworkService {
 public:
  explicit LocalNetwork(const NetworkConfig& config) : config_(config) {
    // Global setup runs here, before any worker thread exists; the forced modes never use libcurl
    // and skip it.
    if (config_.mode == NetworkMode::Check) curl_global_init(CURL_GLOBAL_DEFAULT);
  }
  ~LocalNetwork() override {
    // Cancelling first makes a running transfer abort, so the joins below do not have to wait for
    // the full timeout. A thread must be joined before its std::thread is destroyed, or the
    // program terminates.
    CancelCheck();
    for (auto& t : threads_) t.join();
  }

  bool IsReachable() const override { return config_.mode != NetworkMode::Offline; }

  void CheckInternet(std::function<void(bool)> done) override {
    CancelCheck();
    auto state = std::make_shared<CheckState>();
    current_ = state;
    // The answer holds the state weakly: once the service and its states are gone, lock() fails
    // and the lambda returns without touching this.
    std::weak_ptr<CheckState> weak = state;
    auto deliver = [this, weak, done = std::move(done)](bool online) {
      auto s = weak.lock();
      if (!s || s->cancelled) return;
      last_ = online;
      // Released before done runs, so a handler that starts a new check does not find this one
      // still in flight.
      if (current_ == s) current_.reset();
      done(online);
    };
    if (config_.mode != NetworkMode::Check) {
      const bool online = config_.mode == NetworkMode::Online;
      // Forced answers go through the queue as well, so done never runs inside CheckInternet in
      // any mode.
      Engine::Current().MainThread().Post([deliver, online] { deliver(online); });
      return;
    }
    MainThreadQueue& main = Engine::Current().MainThread();
    ReapFinished();
    threads_.emplace_back([&main, state, deliver, url = config_.checkUrl, timeout = config_.timeoutSeconds] {
      const bool online = HeadRequest(url, timeout, *state);
      main.Post([deliver, online] { deliver(online); });
    });
    // Keeps the state at the same index as its thread, which ReapFinished relies on. It also keeps
    // the state alive after the worker ends, until the posted answer can lock it.
    finished_.push_back(state);
  }

  void CancelCheck() override {
    if (current_) current_->cancelled = true;
    current_.reset();
  }

  bool LastCheckOnline() const override { return last_; }

 private:
  // Threads are joined once their check has been answered or cancelled, never while running.
  void ReapFinished() {
    for (size_t i = 0; i < threads_.size();) {
      // A count of 1 means that only finished_ still holds the state: the worker has dropped its
      // copy and current_ has moved on, so the join returns almost at once.
      if (finished_[i].use_count() == 1) {
        threads_[i].join();
        threads_.erase(threads_.begin() + static_cast<long>(i));
        finished_.erase(finished_.begin() + static_cast<long>(i));
      } else {
        // Advances only when nothing was erased, because an erase moves the next entry into index
        // i.
        ++i;
      }
    }
  }

  NetworkConfig config_;
  std::shared_ptr<CheckState> current_;
  std::vector<std::thread> threads_;
  std::vector<std::shared_ptr<CheckState>> finished_;
  bool last_ = true;
};

}  // namespace

std::unique_ptr<NetworkService> MakeLocalNetwork(const NetworkConfig& config) {
  return std::make_unique<LocalNetwork>(config);
}

}  // namespace Platform
