#include "platform/core/SaveHealth.h"

#include <atomic>
#include <map>
#include <mutex>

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

bool ProgressSaved() { return Shared().saved; }

std::string Problem() {
  State& s = Shared();
  std::lock_guard lock(s.mutex);
  std::string text;
  for (const auto& [what, why] : s.failing) text += (text.empty() ? "" : "; ") + what + ": " + why;
  return text;
}

}  // namespace Platform::SaveHealth
