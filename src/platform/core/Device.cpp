/*
 * Holds one shared set of device facts and tells the date from either the system clock or a
 * virtual one, chosen by a process-wide switch.
 */
#include "platform/core/Device.h"

#include <chrono>
#include <cmath>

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

DeviceFacts& Device::MutableFacts() {
  static DeviceFacts facts;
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
