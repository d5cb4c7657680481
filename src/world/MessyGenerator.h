#pragma once
// The generator of a messy floor. Its settings are kept for the level designers; it lays out
// nothing of its own (the floor's stacks come from its dumbbell generator).
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Templates.h"
#include "world/DumbbellColor.h"

namespace Platform {
class Collider;
}

namespace Selvarin::Game::World {

class MessyGenerator final : public Platform::Component {
 public:
  /// Starts the generation, which ends at once.
  void Generate();
  bool HasGenerated() const { return _generated; }

  Platform::TemplateId collectibleItem;
  Platform::Ref<Platform::Collider> whereToGenerateCollider;
  int maxCount = 300;
  float generationSpeed = 1.0f;
  bool onlyIncludeInGamePlayerColors = true;
  bool includeRealPlayerColor = true;
  int numberOfColorsToGenerate = 3;
  int floorNumber = 0;
  std::vector<DumbbellColor> colorsToGenerate;

 private:
  Platform::Sequence Generation();
  bool _generated = false;
};

}  // namespace Selvarin::Game::World
