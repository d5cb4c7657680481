#include "platform/core/Device.h"

#include <chrono>
#include <cmath>

#include <SDL_locale.h>

#include "platform/core/Engine.h"

namespace Platform {

namespace {
bool g_virtualClock = false;

// Without an engine the virtual clock stands at its start. At a realTime of 2.5, UnixTime gives
// start + 2.5 and UnixTimeSeconds start + 2.
double VirtualNow() {
  return static_cast<double>(Device::kVirtualClockStart) + (Engine::Exists() ? Engine::Current().TimeState().realTime : 0.0);
}
}  // namespace

void Device::UseVirtualClock(bool on) { g_virtualClock = on; }

namespace {
// The system's first preferred locale, as the platform reports it (the environment on Linux, the
// browser's languages on the web, the device's settings on phones).
std::string PreferredLocale() {
  std::string found;
  if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
    if (locales[0].language) {
      found = locales[0].language;
      if (locales[0].country) found += std::string("-") + locales[0].country;
    }
    SDL_free(locales);
  }
  return found;
}
}  // namespace

DeviceFacts& Device::MutableFacts() {
  static DeviceFacts facts = [] {
    DeviceFacts f;
    f.preferredLocale = PreferredLocale();
    return f;
  }();
  return facts;
}
const DeviceFacts& Device::Facts() { return MutableFacts(); }

int64_t Device::UnixTimeSeconds() {
  if (g_virtualClock) return static_cast<int64_t>(std::floor(VirtualNow()));
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

double Device::UnixTime() {
  if (g_virtualClock) return VirtualNow();
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace Platform
