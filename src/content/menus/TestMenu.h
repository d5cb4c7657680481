#pragma once
// The developer test menu of the loading scene: a small "Test" button and its panel.
#include "platform/core/Scene.h"

namespace Content {

/// Builds the test menu in `scene` (test mode only: other builds have none).
void BuildTestMenu(Platform::Scene& scene);

}  // namespace Content
