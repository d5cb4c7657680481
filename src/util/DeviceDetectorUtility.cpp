/*
 * Answers each question afresh from the platform's device facts and keeps no state of its own.
 */
#include "util/DeviceDetectorUtility.h"

#include "platform/core/Device.h"

namespace SelvarinKit::Utility::DeviceDetectorUtility {

using Platform::Device;
using Platform::DevicePlatform;

bool IsAndroid() { return Device::Facts().platform == DevicePlatform::Android; }
bool IsIOS() { return Device::Facts().platform == DevicePlatform::IPhone; }
bool IsMobile() { return IsAndroid() || IsIOS(); }
bool IsEditor() { return Device::Facts().platform == DevicePlatform::Editor; }

// Desktop alone is not enough: the system name must match one of the two exactly, so a Linux
// desktop gives false.
bool IsPcBuild() {
  const auto& facts = Device::Facts();
  return facts.platform == DevicePlatform::Desktop &&
         (facts.operatingSystem == "Windows" || facts.operatingSystem == "macOS");
}

}  // namespace SelvarinKit::Utility::DeviceDetectorUtility
