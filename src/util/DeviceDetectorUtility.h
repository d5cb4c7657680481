#pragma once
// Which platform the game runs on.

namespace SelvarinKit::Utility::DeviceDetectorUtility {

/// On Android or iOS.
bool IsMobile();
bool IsAndroid();
bool IsIOS();
/// Inside the desktop authoring tool, not on a device.
bool IsEditor();
/// A desktop build for Windows or macOS.
bool IsPcBuild();

}  // namespace SelvarinKit::Utility::DeviceDetectorUtility
