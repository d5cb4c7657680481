#pragma once
// The developer test menu of test mode: a small "Test" button and its panel, hidden until the
// boot hands it its hooks.
#include "platform/core/Scene.h"

namespace Content {

/// Builds the test menu in `scene` (test mode only: other builds have none).
void BuildTestMenu(Platform::Scene& scene);

}  // namespace Content
