// The internet check of the browser build: the browser's own fetch, answered on the main thread.
#include <cstring>
#include <memory>

#include <emscripten/fetch.h>

#include "platform/core/Engine.h"
#include "platform/services/Network.h"

namespace Platform {

namespace {

// One check's state, shared by the service and the answer on its way. A cancelled check therefore
// stays readable until that answer arrives.
struct CheckState {
  bool cancelled = false;
  std::function<void(bool)> deliver;
};

// The fetch's callbacks carry a heap copy of the check's handle; each frees it.
void Answer(emscripten_fetch_t* fetch, bool online) {
  auto* state = static_cast<std::shared_ptr<CheckState>*>(fetch->userData);
  // Only status 200 counts as online, so a 204 that reaches here as a success still answers false.
  // The status is read before the close releases the fetch.
  const bool ok = online && fetch->status == 200;
  emscripten_fetch_close(fetch);
  if (!(*state)->cancelled) (*state)->deliver(ok);
  delete state;
}

class BrowserNetwork final : public NetworkService {
 public:
  explicit BrowserNetwork(const NetworkConfig& config) : config_(config) {}
  // Marks a pending check cancelled, so its late answer never reaches the deliver function, which
  // holds this object's address.
  ~BrowserNetwork() override { CancelCheck(); }

  bool IsReachable() const override { return config_.mode != NetworkMode::Offline; }

  void CheckInternet(std::function<void(bool)> done) override {
    CancelCheck();
    auto state = std::make_shared<CheckState>();
    current_ = state;
    // The function is stored inside the state itself; a shared pointer captured here would form a
    // cycle and the state would never be freed.
    std::weak_ptr<CheckState> weak = state;
    state->deliver = [this, weak, done = std::move(done)](bool online) {
      auto s = weak.lock();
      if (!s || s->cancelled) return;
      last_ = online;
      // Cleared before the callback runs, so the callback may start a new check without this
      // answer wiping it afterwards.
      if (current_ == s) current_.reset();
      done(online);
    };
    if (config_.mode != NetworkMode::Check) {
      const bool online = config_.mode == NetworkMode::Online;
      // Forced answers are posted too, so in each mode the caller gets its answer after this call
      // has returned.
      Engine::Current().MainThread().Post([state, online] { state->deliver(online); });
      return;
    }
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "HEAD");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    // The timeout goes from seconds to whole milliseconds: 2.5 becomes 2500.
    attr.timeoutMSecs = static_cast<unsigned long>(config_.timeoutSeconds * 1000);
    attr.userData = new std::shared_ptr<CheckState>(state);
    attr.onsuccess = [](emscripten_fetch_t* f) { Answer(f, true); };
    attr.onerror = [](emscripten_fetch_t* f) { Answer(f, false); };
    emscripten_fetch(&attr, config_.checkUrl.c_str());
  }

  void CancelCheck() override {
    if (current_) current_->cancelled = true;
    current_.reset();
  }

  bool LastCheckOnline() const override { return last_; }

 private:
  NetworkConfig config_;
  std::shared_ptr<CheckState> current_;
  bool last_ = true;
};

}  // namespace

std::unique_ptr<NetworkService> MakeLocalNetwork(const NetworkConfig& config) {
  return std::make_unique<BrowserNetwork>(config);
}

}  // namespace Platform
