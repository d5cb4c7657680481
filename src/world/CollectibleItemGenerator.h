#pragma once
// The dumbbell generator of a floor. The map only tells it which floor it fills; laying out
// and colouring the stacks belongs to the generator's own behaviour.
#include "platform/core/Component.h"

namespace Selvarin::Game::World {

class CollectibleItemGenerator : public Platform::Component {
 public:
  /// The floor this generator fills.
  void SetFloorNumber(int floor) { floorNumber = floor; }

  int floorNumber = 0;
};

}  // namespace Selvarin::Game::World
