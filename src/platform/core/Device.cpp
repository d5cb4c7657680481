#include "platform/core/Device.h"

#include <chrono>

namespace Platform {

DeviceFacts& Device::MutableFacts() {
  static DeviceFacts facts;
  return facts;
}
const DeviceFacts& Device::Facts() { return MutableFacts(); }

int64_t Device::UnixTimeSeconds() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

double Device::UnixTime() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace Platform
