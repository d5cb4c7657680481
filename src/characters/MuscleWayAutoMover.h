#pragma once
// Carries a character across a bridge: a short approach to the entrance, a straight run along +z
// to just past the exit, the bridge camera for the player on the way, and the arrival on the next
// floor. Past the last floor it decides the race and walks the winner onto the finish.
#include <functional>
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace Platform {
class FollowCamera;
class Object;
}  // namespace Platform

namespace Selvarin::Game::Character {

class CharacterGameLogic;

class MuscleWayAutoMover final : public Platform::Component {
 public:
  /// The crossing from `entrance` to `exit` at the plain speed × speedMultiplier.
  /// It runs as a sequence of whoever starts it (the entrance).
  Platform::Sequence AutoMove(Platform::Ref<Platform::Object> entrance, Platform::Ref<Platform::Object> exit,
                              float speedMultiplier);
  /// The winner's walk to the finish's end position.
  void FinishStageMove();
  /// Holds the character still, facing the bridge, while a video plays.
  void PauseCharacterForVideo();
  /// Lets the character go again after a video.
  void UnPauseCharacterAfterVideo();
  /// The player's view back to the follow camera; with resetAnimator, the idle animation.
  void ResetBeforeExitWay(bool resetAnimator);

  float speed = 20;
  bool stopMoving = false;
  Platform::Ref<Platform::FollowCamera> cameraOnMuscleWay;  // player only
  /// Hands the view to a camera; set by the run with the bridge camera (player only).
  std::function<void(Platform::FollowCamera&)> setActiveCamera;
  std::shared_ptr<Character::CharacterGameLogic> CharacterGameLogic;

 private:
  Platform::Sequence WalkToFinish();
  void Arrive(float y0, Platform::Vec3 target);
  bool IsPlayer() const;

  float _plainSpeed = -1;  // `speed` before the first crossing
};

}  // namespace Selvarin::Game::Character
