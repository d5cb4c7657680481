#pragma once
// The finish stage after the last floor: where the winner walks to, the parts that take the
// theme's colours, and the celebration when the winner arrives.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Platform {
class Animator;
class Object;
}  // namespace Platform

namespace Selvarin::Game::World {

class FinishStageController : public Platform::Component {
 public:
  static FinishStageController* GetInstance();
  /// The guards and fan cubes come up, confetti flies and the fans cheer.
  void StartClapping();

  std::vector<Platform::Ref<Platform::Object>> bodyGuards;  // hidden until the celebration
  std::vector<Platform::Ref<Platform::Animator>> fansAnimator;
  std::vector<Platform::Ref<Platform::Animator>> fanCubeAnimators;  // their objects hidden until then
  Platform::Ref<Platform::Object> endPosition;
  Platform::Ref<Platform::Object> endGameConfetti;
  std::vector<Platform::Ref<Platform::Object>> floorsToChangeColor;  // every material takes the floor colour
  std::vector<Platform::Ref<Platform::Object>> wallsToChangeColor;   // the first material takes the wall colour
  Platform::Ref<Platform::Object> buildingToChangeColor;

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  Platform::Sequence Cheer();
};

}  // namespace Selvarin::Game::World
