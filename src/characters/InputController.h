#pragma once
// Turns the player's touches (or the mouse on desktop) into a target heading and a running speed,
// and drives the character's physics body with them every physics step. Opponents carry it too;
// their heading and speed are set by their own logic.
#include <functional>
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace Platform {
class Animator;
class Collider;
class RigidBody;
}  // namespace Platform

namespace Selvarin::Game::Character {

class CharacterGameLogic;
class JoyStickController;

enum class TouchPhase { Began = 0, Moved = 1, End = 2, None = 3 };

class InputController final : public Platform::Component {
 public:
  /// Once only: shows the joystick, marks the run started, calls OnGameStart, runs the start sequence.
  void StartTheGame();
  /// Starts running at the speed the carried dumbbells give.
  void StartTheMovement();
  void StopTheMovement();
  /// Freezes (stop) or releases the character for bridges, hits and videos.
  void ToggleMovements(bool stop, bool setRotation, float rotation, bool disableBoxCollider);
  bool LockInput() const { return _lockInput; }
  void SetLockInput(bool locked);
  /// True when any interface element lies under the screen position.
  static bool IsPointerOverUIObject(Platform::Vec2 position);
  void GetTouchInput();
  void GetMouseInput();
  void HandleTouchOrMouse(TouchPhase touchPhase, Platform::Vec2 touchPosition);

  /// Target heading in degrees (0 screen up, 90 screen right).
  float Rotation() const { return _rotation; }
  void SetRotation(float rotation);
  /// Forward speed in units per second.
  float MotorForce() const { return _motorForce; }
  void SetMotorForce(float motorForce);
  bool IsGameStarted() const { return _isGameStarted; }
  TouchPhase LastTouchPhase() const { return _lastTouchPhase; }
  const std::shared_ptr<Character::CharacterGameLogic>& CharacterGameLogic() const { return _characterGameLogic; }
  void SetCharacterGameLogic(std::shared_ptr<Character::CharacterGameLogic> hub);

  std::function<void()> OnGameStart;  // player only
  float increaseMoveSpeedStep = 30;
  float increaseMoveSpeedAmount = 3;
  float rotationSpeed = 30;
  bool isGemLevel = false;  // set by the game manager: gem levels show no head canvas
  /// Below its floor's top by this much a racer has fallen off and is put back on the floor.
  static constexpr float kFallDepth = 2;

 protected:
  void OnCreate() override;
  void OnUpdate() override;
  void OnFixedUpdate() override;

 private:
  bool IgnoresInput() const;
  void PutBackIfFallen();
  float FloorTop(Platform::Collider& floor);
  bool PressMayReachTheLevel(int fingerId, bool wentDown, bool lifted);
  Platform::Animator* ModelAnimator();
  void PlayRun();
  void StopRun();
  Platform::Sequence RunStartSequence();
  Platform::Sequence AnimationWatch();

  std::shared_ptr<Character::CharacterGameLogic> _characterGameLogic;
  Platform::Ref<JoyStickController> _joyStickController;
  Platform::Ref<Platform::RigidBody> _body;
  Platform::Ref<Platform::Animator> _animator;
  float _rotation = 180;
  float _motorForce = 0;
  bool _isMobile = false;
  bool _isGameStarted = false;
  bool _isAi = true;
  TouchPhase _lastTouchPhase = TouchPhase::None;
  double _touchStartTime = 0;
  Platform::Vec2 _joyStickPosition{0};
  bool _lockInput = false;
  bool _pressMayStartRun = false;  // the press in progress went down on the level in the menu
  // The top of the box floor last asked about, as it stood at that transform version, centre
  // and size: every racer asks every physics step, and floors hold still.
  Platform::Ref<Platform::Collider> _floorTopOf;
  uint64_t _floorTopVersion = 0;
  Platform::Vec3 _floorTopCenter{0};
  Platform::Vec3 _floorTopSize{0};
  float _floorTop = 0;
};

}  // namespace Selvarin::Game::Character
