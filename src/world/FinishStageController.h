#pragma once
// The finish stage after the last floor: where the winner walks to, and the parts that take
// the theme's colours. The celebration is its own behaviour.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Platform {
class Object;
}

namespace Selvarin::Game::World {

class FinishStageController : public Platform::Component {
 public:
  Platform::Ref<Platform::Object> endPosition;
  std::vector<Platform::Ref<Platform::Object>> floorsToChangeColor;  // every material takes the floor colour
  std::vector<Platform::Ref<Platform::Object>> wallsToChangeColor;   // the first material takes the wall colour
  Platform::Ref<Platform::Object> buildingToChangeColor;
};

}  // namespace Selvarin::Game::World
