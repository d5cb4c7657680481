#pragma once
// Keeps the labels of racers nearer the camera (their level badges) and of boxes and guards off
// the player's figure on screen, so the player is never hidden behind a number.
#include "platform/core/Component.h"

namespace Selvarin::Game::Managers {

class LabelsOffPlayer final : public Platform::Component {
 public:
  /// The figure's half width and height above the feet, in world units (the head label above it
  /// stays the player's own).
  static constexpr float kHalfWidth = 0.7f;
  static constexpr float kHeight = 2.1f;

 protected:
  void OnLateUpdate() override;
  void OnDestroy() override;
};

}  // namespace Selvarin::Game::Managers
