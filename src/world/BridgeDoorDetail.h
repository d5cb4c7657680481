#pragma once
// One opening in a floor's far wall row, where a bridge leaves the floor.
#include "platform/core/Math.h"

namespace Selvarin::Game::World {

struct BridgeDoorDetail {
  Platform::Vec3 startPosition{0};   // low-x side of the opening
  Platform::Vec3 endPosition{0};     // high-x side
  Platform::Vec3 middlePosition{0};  // halfway; all three share the row's y and z
};

}  // namespace Selvarin::Game::World
