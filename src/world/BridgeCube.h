#pragma once
// One block of a bridge, carrying a bodyguard or a coin box in its middle object, with a label
// that shows the bodyguard's level.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Platform {
class Animator;
class Object;
}

namespace Selvarin::Game::World {

class BridgeCube : public Platform::Component {
 public:
  /// Grows the middle object to 1 + min(11, level) × multiplier in world scale, shows it and
  /// writes the level on the label, whose canvas stays hidden.
  void ScaleBodyGuard(int level, float multiplier);
  /// Shows or hides the label canvas; it stays hidden once the game has finished.
  void ToggleCanvas(bool isActive);
  /// Shows the label and fires "GoUp".
  void GoUp();
  /// Hides the label and fires "GoDown".
  void GoDown();
  /// Sinks, waits 1.5 s and rises again with its label.
  void StartGoDownThenUp();

  Platform::Ref<Platform::Object> canvas;        // the level label
  Platform::Ref<Platform::Object> middleObject;  // the bodyguard or coin box holder
  Platform::Ref<Platform::Object> aroundWall;    // its renderer's second material takes the wall colour
  Platform::Ref<Platform::Object> upperWall;
  Platform::Ref<Platform::Animator> animatorController;
  bool IsGameFinished = false;

 private:
  Platform::Sequence GoDownThenUp();
};

}  // namespace Selvarin::Game::World
