#pragma once
// The start of a bridge and the return trigger under its exit. The map sets where they lead
// and which floor they belong to; taking characters across is their own behaviour.
#include "core/LevelData.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Platform {
class Object;
}

namespace Selvarin::Game::World {

class MuscleWayEntrance : public Platform::Component {
 public:
  Managers::BridgeEntranceType bridgeEntranceType = Managers::BridgeEntranceType::NormalBridge;
  Platform::Ref<Platform::Object> exit;
  int floorNumber = 0;
};

class MuscleWayComeBackTrigger : public Platform::Component {
 public:
  int floorNumber = 0;
};

}  // namespace Selvarin::Game::World
