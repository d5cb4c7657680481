#pragma once
// What the main camera sees this frame: written by the renderer before it draws, read by
// world-space canvases and screen-point conversions.
#include "platform/core/Math.h"

namespace Platform {

struct ViewState {
  Mat4 view{1};
  Mat4 projection{1};
  Vec3 eye{0};
  int width = 540;   // drawable size in pixels
  int height = 960;
  bool hasGpu = false;  // a GL context is current for this frame's Render()
};

ViewState& CurrentView();

}  // namespace Platform
