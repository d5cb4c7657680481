#include "platform/core/SaveHealth.h"

#include <atomic>
#include <map>
#include <mutex>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <set>
#endif

#include "platform/core/Log.h"

namespace Platform::SaveHealth {

namespace {
struct State {
  std::mutex mutex;
  std::map<std::string, std::string, std::less<>> failing;  // what -> why
  std::atomic<bool> saved{true};
};
State& Shared() {
  static auto* state = new State();  // writes may still report while statics are destroyed
  return *state;
}
// The write of `what` is on the disk.
void Reached(std::string_view what) {
  State& s = Shared();
  if (s.saved) return;
  std::lock_guard lock(s.mutex);
  const auto it = s.failing.find(what);
  if (it == s.failing.end()) return;
  s.failing.erase(it);
  Debug::LogError(fmt::format("{} reached the disk again", what));
  if (s.failing.empty()) {
    s.saved = true;
    Debug::LogError("Progress is being saved again");
  }
}

#ifdef __EMSCRIPTEN__
// The browser's data folder lives in memory and the page copies it into the browser's storage
// (IndexedDB): a write counts as saved once a copy begun after it has completed.
struct StorageCopies {
  std::set<std::string, std::less<>> waiting;  // written since the last copy began
  std::set<std::string, std::less<>> carried;  // in the copy under way
};
StorageCopies& Copies() {
  static auto* copies = new StorageCopies();
  return *copies;
}
#endif
}  // namespace

void ReportFailed(std::string_view what, std::string_view why) {
  State& s = Shared();
  std::lock_guard lock(s.mutex);
  const bool first = s.failing.emplace(std::string(what), std::string(why)).second;
  s.saved = false;
  if (first)
    Debug::LogError(fmt::format("Progress is not being saved: {} could not be written ({}). The game goes on and "
                                "saves again once there is room on the disk",
                                what, Debug::Printable(why)));
}

void ReportSaved(std::string_view what) {
#ifdef __EMSCRIPTEN__
  Copies().waiting.emplace(what);
  EM_ASM({ if (Module.ddPersist) Module.ddPersist(); });
#else
  Reached(what);
#endif
}

bool ProgressSaved() { return Shared().saved; }

std::string Problem() {
  State& s = Shared();
  std::lock_guard lock(s.mutex);
  std::string text;
  for (const auto& [what, why] : s.failing) text += (text.empty() ? "" : "; ") + what + ": " + why;
  return text;
}

}  // namespace Platform::SaveHealth

#ifdef __EMSCRIPTEN__
// The page begins a copy of the data folder: it carries every write reported saved so far.
extern "C" EMSCRIPTEN_KEEPALIVE void dd_storage_copy_started() {
  auto& copies = Platform::SaveHealth::Copies();
  copies.carried.merge(copies.waiting);
  copies.waiting.clear();
}

// The copy has completed (`error` empty) or the storage refused it: then its writes count as
// failed, as on a full disk, and go again in the next copy.
extern "C" EMSCRIPTEN_KEEPALIVE void dd_storage_copy_finished(const char* error) {
  auto& copies = Platform::SaveHealth::Copies();
  const std::set<std::string, std::less<>> carried = std::move(copies.carried);
  copies.carried.clear();
  for (const std::string& what : carried) {
    if (*error == 0) {
      Platform::SaveHealth::Reached(what);
    } else {
      Platform::SaveHealth::ReportFailed(what, fmt::format("the browser's storage refused it ({})", error));
      copies.waiting.insert(what);
    }
  }
}
#endif
