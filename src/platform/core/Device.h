#pragma once
// Facts about the device and the application.
#include <cstdint>
#include <string>

namespace Platform {

enum class DevicePlatform { Desktop, Android, IPhone, Editor };

struct DeviceFacts {
  DevicePlatform platform = DevicePlatform::Desktop;
  std::string appVersion = "1.0.0";
  std::string appIdentifier = "com.selvarin.dumbbelldash";
  std::string operatingSystem = "Linux";
  int screenWidth = 540;
  int screenHeight = 960;
  float dotsPerInch = 96;
  std::string preferredLocale;  // the system's first preferred locale ("zh-CN", "en"); empty when unknown
};

class Device {
 public:
  static const DeviceFacts& Facts();
  /// The window system fills in the screen; the app may switch to the authoring-tool platform.
  static DeviceFacts& MutableFacts();
  static bool IsEditor() { return Facts().platform == DevicePlatform::Editor; }
  /// Seconds since 1970 from the device clock.
  static int64_t UnixTimeSeconds();
  static double UnixTime();
  /// On: the device clock reads kVirtualClockStart plus the engine's unscaled time, so timers
  /// that count in dates (daily gifts, the rate-us pause) run the same in every replay.
  static void UseVirtualClock(bool on);
  static constexpr int64_t kVirtualClockStart = 1767225600;  // 2026-01-01 00:00 UTC
};

}  // namespace Platform
