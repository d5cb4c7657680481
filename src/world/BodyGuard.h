#pragma once
// A bodyguard standing on a bridge cube. The map sets where it stands and how strong it is;
// the fight itself belongs to the bodyguard's own behaviour.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Selvarin::Game::World {

class BridgeCube;

class BodyGuard : public Platform::Component {
 public:
  Platform::Ref<BridgeCube> bridgeCube;
  int colorId = -1;  // -1: the theme's neutral colour
  int currentPosition = 0;
  bool isLastBodyGuard = false;
  int levelNeedToDestroy = 0;
  int floorNumber = 0;
};

}  // namespace Selvarin::Game::World
