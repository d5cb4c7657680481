#pragma once
// A wall of bricks before a bridge entrance. The map sets its strength; breaking it is the
// wall's own behaviour.
#include "platform/core/Component.h"

namespace Selvarin::Game::World {

class BrickingWall : public Platform::Component {
 public:
  int muscleCount = 10;  // a racer needs more than this to break it, and pays twice as much
};

}  // namespace Selvarin::Game::World
