/*
 * Polls one finger or the mouse each frame, filters the press, and hands it as a phase and
 * position to HandleTouchOrMouse, which either starts the run or steers it. Steering writes only
 * _rotation and _motorForce; the fixed step reads them to set the body's velocity and turn it. An
 * opponent's touches are ignored, so its two values come in through the setters and the movement
 * methods. _lockInput blocks input and turning but leaves _motorForce alone, so stopping is a
 * separate call. A sequence started at creation keeps the animation in line with the speed.
 */
#include "characters/InputController.h"

#include <cmath>
#include <typeinfo>

#include "characters/AiController.h"
#include "characters/AnimatorController.h"
#include "characters/CharacterGameLogic.h"
#include "characters/ColliderVolume.h"
#include "characters/JoyStickController.h"
#include "core/EndGameManager.h"
#include "core/GameState.h"
#include "core/LevelData.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/ui/EventSystem.h"
#include "util/DeviceDetectorUtility.h"
#include "util/GameUtility.h"
#include "world/BridgeCube.h"

namespace Selvarin::Game::Character {

using Managers::GameState;
using Managers::GameStateType;
using Platform::Vec2;
using Platform::Vec3;

namespace {

bool IsRunFinished() {
  // Without a manager the run counts as still going, so movement is not blocked before one exists.
  const auto* end = Managers::EndGameManager::GetInstance();
  return end && end->IsGameFinished();
}

bool Approximately(float a, float b) {
  // The tolerance grows with the values but never drops below 1e-6: around 180 it is 0.00018,
  // around 0 it is 0.000001.
  return std::abs(a - b) < std::max(1e-6f * std::max(std::abs(a), std::abs(b)), 1e-6f);
}

// Normalised linear interpolation along the shorter arc.
Platform::Quat Nlerp(const Platform::Quat& a, Platform::Quat b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  // b and -b are the same rotation. With a negative dot product the blend would turn the long way
  // round, and for nearly opposite values it would pass close to zero length, which cannot be
  // normalised.
  if (glm::dot(a, b) < 0) b = -b;
  return glm::normalize(a * (1 - t) + b * t);
}

}  // namespace

void InputController::OnCreate() {
  _rotation = 180;  // facing back towards the camera
  _isMobile = SelvarinKit::Utility::DeviceDetectorUtility::IsMobile();
  _joyStickController = JoyStickController::GetInstance();
  _body = GetObject().GetComponent<Platform::RigidBody>();
  // The watch can begin before the hub is set: without one ModelAnimator finds nothing and the
  // loop just waits again.
  StartSequence(AnimationWatch());
}

void InputController::SetCharacterGameLogic(std::shared_ptr<Character::CharacterGameLogic> hub) {
  _characterGameLogic = std::move(hub);
  // The hub must not be null, as it is read at once. Until this call _isAi keeps its default of
  // true, so touches are ignored.
  _isAi = _characterGameLogic->CharacterInGameData().IsAi;
}

void InputController::SetRotation(float rotation) {
  if (!Approximately(_rotation, rotation)) _rotation = rotation;
}

void InputController::SetMotorForce(float motorForce) {
  if (!Approximately(_motorForce, motorForce)) _motorForce = motorForce;
}

void InputController::SetLockInput(bool locked) {
  // Set for opponents as well, because the fixed step and AnimationWatch read it; only the
  // joystick work below belongs to the player.
  _lockInput = locked;
  if (_isAi) return;
  if (!_joyStickController) _joyStickController = JoyStickController::GetInstance();
  auto* joyStick = _joyStickController.Get();
  if (locked) {
    if (joyStick) {
      joyStick->MoveToStartPosition();
      joyStick->Hide();
    }
    // Forgetting the press makes a mouse button still held at the release of the lock count as a
    // new Began, so the 0.15 s delay before steering runs again.
    _lastTouchPhase = TouchPhase::None;
  } else if (joyStick) {
    joyStick->Show();
  }
}

void InputController::OnUpdate() {
  // Touches live for one frame, and a frame may hold no physics step: read them every frame so
  // no lifted finger is missed.
  if (_isMobile) GetTouchInput();
  else GetMouseInput();
}

void InputController::OnFixedUpdate() {
  // The player's body is left alone until the run starts, while an opponent's is driven from the
  // first step.
  if (!_isAi && !_isGameStarted) return;
  auto* body = _body.Get();
  if (!body) return;
  PutBackIfFallen();
  Platform::Transform& t = GetTransform();
  // This runs even while input is locked, so a caller that wants the character to stand must bring
  // _motorForce to 0 as well as lock it.
  body->SetVelocity(t.Forward() * _motorForce);
  if (_lockInput || _motorForce < 0.1f) return;
  const Vec3 e = t.EulerAngles();
  // A difference of up to 3 degrees is left as it is, which keeps the body from twitching around
  // its heading.
  if (std::abs(e.y - _rotation) > 3) {
    const float f = _isAi ? 0.4f : 1.0f;
    const Platform::Quat target = Platform::QuatFromEuler(Vec3(e.x, _rotation, e.z));
    // The factor is the share of the remaining turn made in one step, so the turn eases out near
    // the target. With a step of 0.02 s and rotationSpeed 30 it is 0.02 * 30 / 3 = 0.2 for the
    // player and 0.08 for an opponent.
    t.SetRotation(Nlerp(t.Rotation(), target, f * Platform::Time::FixedDeltaTime() * rotationSpeed / 3));
  }
}

void InputController::PutBackIfFallen() {
  // Over the side of a bridge or a floor a racer would sink for ever and the race could never
  // end: it lands on its floor again, as the return trigger under a bridge's exit puts it there.
  if (!_characterGameLogic || _characterGameLogic->IsInMiddle) return;
  const auto* layout = Managers::LevelData::GetInstance();
  const int f = _characterGameLogic->CharacterInGameData().FloorNumber;
  // Arrive raises FloorNumber past the last index when the final bridge is crossed: with 3 floors
  // the indices are 0 to 2 and the number becomes 3, for which there is no floor to return to.
  if (!layout || f < 0 || f >= static_cast<int>(layout->platformDetails.size())) return;
  auto* plane = layout->platformDetails[static_cast<size_t>(f)].floor.Get();
  // With the floor's top at y = 0 a racer is put back once it is at -2 or lower, so small dips and
  // bumps do not move it.
  if (!plane || GetTransform().Position().y > FloorTop(*plane) - kFallDepth) return;
  Platform::Debug::Log("{} fell off floor {}; back on it", _characterGameLogic->CharacterInGameData().Name, f);
  GetTransform().SetPosition(SelvarinKit::Utility::GameUtility::RandomPointInBox(ColliderVolume(*plane), false, 0.5f, 5));
}

float InputController::FloorTop(Platform::Collider& floor) {
  // The comparison is for the exact type, which makes the cast below valid. Other shapes have no
  // centre and size to compare, so their top is worked out on every call.
  if (typeid(floor) != typeid(Platform::BoxCollider)) return floor.Bounds().Max().y;
  const auto& box = static_cast<const Platform::BoxCollider&>(floor);
  const uint64_t version = floor.GetTransform().WorldVersion();
  // All four keys must match: a move of the floor shows in the version, an edit of the box in its
  // centre or size. There is one entry per character, so asking about another floor replaces it.
  if (_floorTopOf == Platform::Ref<Platform::Collider>(floor) &&
      _floorTopVersion == version && _floorTopCenter == box.Center() && _floorTopSize == box.Size())
    return _floorTop;
  _floorTop = floor.Bounds().Max().y;
  _floorTopOf = floor;
  _floorTopVersion = version;
  _floorTopCenter = box.Center();
  _floorTopSize = box.Size();
  return _floorTop;
}

bool InputController::IgnoresInput() const {
  // ShouldGetGameInput counts only once the run has started; before that the tap that starts it
  // has to get through.
  return (!GameState::ShouldGetGameInput() && _isGameStarted) || _lockInput || _isAi || IsRunFinished();
}

bool InputController::PressMayReachTheLevel(int fingerId, bool wentDown, bool lifted) {
  if (_isGameStarted) return true;
  // Before the run only a press that went down on the level while the menu was up is the tap to
  // play: not one the UI took (the tap that closes a dialog, once the dialog is gone), nor one
  // that went down elsewhere, in an ad or in the last race's scene.
  if (Platform::Ui::IsTouchOwnedByUi(fingerId)) return false;
  // The answer is fixed when the finger goes down and holds for the whole press. A press that
  // began behind a dialog stays refused after the dialog closes, until a new one goes down.
  if (wentDown) _pressMayStartRun = GameState::IsRightPlaceToStartGame();
  // Copied before the flag is cleared, so the lift itself still gets the answer of the press it
  // ends.
  const bool may = _pressMayStartRun;
  if (lifted) _pressMayStartRun = false;
  return may;
}

void InputController::GetTouchInput() {
  // Comes before IgnoresInput, which could return first and leave the character running under the
  // advertisement. Clearing the phase makes this happen once per press, and a started run does not
  // use the position of an End, so zero will do.
  if (GameState::GetCurrentState() == GameStateType::InAdvertising && _lastTouchPhase == TouchPhase::Moved) {
    _lastTouchPhase = TouchPhase::None;
    HandleTouchOrMouse(TouchPhase::End, Vec2(0));
    return;
  }
  if (IgnoresInput() || Platform::Input::TouchCount() == 0) return;
  // Only the first touch steers; further fingers have no effect.
  const Platform::Touch& touch = Platform::Input::GetTouch(0);
  const bool lifted = touch.phase == Platform::TouchPhase::Ended || touch.phase == Platform::TouchPhase::Canceled;
  if (!PressMayReachTheLevel(touch.fingerId, touch.phase == Platform::TouchPhase::Began, lifted)) return;
  switch (touch.phase) {
    case Platform::TouchPhase::Began: HandleTouchOrMouse(TouchPhase::Began, touch.position); break;
    case Platform::TouchPhase::Moved: HandleTouchOrMouse(TouchPhase::Moved, touch.position); break;
    case Platform::TouchPhase::Ended: HandleTouchOrMouse(TouchPhase::End, touch.position); break;
    // A resting finger needs no call, since _rotation and _motorForce keep their values between
    // frames. The held mouse differs: it sends Moved every frame.
    case Platform::TouchPhase::Stationary:
    case Platform::TouchPhase::Canceled: break;
  }
}

void InputController::GetMouseInput() {
  // A held button counts as lifted when an advertisement covers the screen, as a finger does.
  if (GameState::GetCurrentState() == GameStateType::InAdvertising && _lastTouchPhase == TouchPhase::Moved) {
    _lastTouchPhase = TouchPhase::None;
    HandleTouchOrMouse(TouchPhase::End, Vec2(0));
    return;
  }
  if (IgnoresInput()) return;
  // The mouse is finger 0.
  if (!PressMayReachTheLevel(0, Platform::Input::GetMouseButtonDown(0), Platform::Input::GetMouseButtonUp(0))) return;
  if (Platform::Input::GetMouseButton(0)) {
    // The mouse reports no phases, so they are derived from the last one: the first frame of a
    // press finds None and gives Began, the following ones find Began or Moved and give Moved.
    const bool fresh = _lastTouchPhase == TouchPhase::End || _lastTouchPhase == TouchPhase::None;
    HandleTouchOrMouse(fresh ? TouchPhase::Began : TouchPhase::Moved, Platform::Input::MousePosition());
  } else if (_lastTouchPhase != TouchPhase::None) {
    // Sent only while a press is pending. HandleTouchOrMouse then sets the phase to None, so idle
    // frames send nothing.
    HandleTouchOrMouse(TouchPhase::End, Platform::Input::MousePosition());
  }
}

// In a started run the phase decides what happens. Before it the phase is only remembered: the
// first call that passes the place and interface tests starts the run.
void InputController::HandleTouchOrMouse(TouchPhase touchPhase, Vec2 touchPosition) {
  // A release is handled once: repeated, it would start a run the moment a dialog hands the
  // menu back, wherever the last finger was lifted.
  _lastTouchPhase = touchPhase == TouchPhase::End ? TouchPhase::None : touchPhase;
  if (!_joyStickController) _joyStickController = JoyStickController::GetInstance();
  auto* joyStick = _joyStickController.Get();
  if (_isGameStarted) {
    switch (touchPhase) {
      case TouchPhase::End:
        if (joyStick) joyStick->MoveToStartPosition();
        _lastTouchPhase = TouchPhase::None;
        StopTheMovement();
        break;
      case TouchPhase::Moved:
        // A short tap must not set the character moving. For a press at 10.00 s, a move at 10.10 s
        // is ignored and one at 10.20 s starts the run.
        if (Platform::Time::Now() - _touchStartTime < 0.15) break;
        if (_motorForce < 0.1f) {
          // The base goes where the finger is now, not where it first touched, and Activate may
          // clamp it. Without a joystick this point stays the centre that headings are measured
          // from.
          _joyStickPosition = joyStick ? joyStick->Activate(touchPosition) : touchPosition;
          StartTheMovement();
        }
        // The heading is taken from the base as it stood before this refresh.
        SetRotation(SelvarinKit::Utility::GameUtility::AngleBetweenVector2Touch(touchPosition - _joyStickPosition));
        if (joyStick) _joyStickPosition = joyStick->RefreshJoyStick(touchPosition);
        break;
      case TouchPhase::Began: _touchStartTime = Platform::Time::Now(); break;
      case TouchPhase::None: break;
    }
    return;
  }
  if (!GameState::IsRightPlaceToStartGame()) return;
  // The given position, the pointer and the first touch need not agree, so each is tested, and one
  // of them over the interface is enough to refuse the start. The number in the log tells which
  // test it was.
  if (IsPointerOverUIObject(touchPosition)) {
    Platform::Debug::Log("returning 0! ");
    return;
  }
  if (Platform::Ui::IsPointerOverUi(Platform::Input::MousePosition())) {
    Platform::Debug::Log("returning 1! ");
    return;
  }
  if (_isMobile && Platform::Input::TouchCount() > 0 &&
      Platform::Ui::IsPointerOverUi(Platform::Input::GetTouch(0).position)) {
    Platform::Debug::Log("returning 2! ");
    return;
  }
  // The press that starts the run can go on to steer it, so it needs its start time and base as a
  // Began would set them.
  _touchStartTime = Platform::Time::Now();
  _joyStickPosition = joyStick ? joyStick->Activate(touchPosition) : touchPosition;
  StartTheGame();
}

bool InputController::IsPointerOverUIObject(Vec2 position) { return Platform::Ui::IsPointerOverUi(position); }

void InputController::StartTheGame() {
  if (_isGameStarted) return;
  if (auto* joyStick = _joyStickController.Get()) joyStick->Show();
  // Set before the callback, so a callback that asks sees a started run, and one that calls back
  // in returns at once.
  _isGameStarted = true;
  if (OnGameStart) OnGameStart();
  StartSequence(RunStartSequence());
}

Platform::Sequence InputController::RunStartSequence() {
  // Copied before the wait, so a change of the flag during that second has no effect on this
  // start.
  const bool gemLevel = isGemLevel;
  co_await Platform::Seconds(1);
  if (!gemLevel && _characterGameLogic) _characterGameLogic->ToggleHeadCanvas(true);
  co_await Platform::NextFrame();
  // Fetched after the waits, so no pointer to the level is held across them.
  if (auto* layout = Managers::LevelData::GetInstance())
    for (const auto& cube : layout->bodyGuardCubes)
      if (auto* c = cube.Get()) c->GoUp();
}

void InputController::StartTheMovement() {
  // A character already running is left as it is, so items picked up on the way raise its speed
  // only at the next start.
  if (_motorForce > 0 || IsRunFinished() || !_characterGameLogic) return;
  auto* animator = ModelAnimator();
  if (!animator || !animator->IsInState("Running")) PlayRun();
  const auto& record = _characterGameLogic->CharacterInGameData();
  // Only full steps count: with a step of 30 and an amount of 3, 75 items give floor(2.5) = 2
  // steps, so 6 is added to MoveSpeed.
  SetMotorForce(record.MoveSpeed +
                increaseMoveSpeedAmount * std::floor(record.CollectedItemCount / increaseMoveSpeedStep));
}

void InputController::StopTheMovement() {
  if (_motorForce < 0.1f) return;
  // The speed drops even when the run is over; only the stop animation is held back then.
  SetMotorForce(0);
  auto* animator = ModelAnimator();
  if (!IsRunFinished() && (!animator || !animator->IsInState("StopRunning"))) StopRun();
}

// Leaves _motorForce untouched, so callers stop or start the movement themselves. IsInMiddle also
// suspends PutBackIfFallen, which would otherwise pull a character off a bridge.
void InputController::ToggleMovements(bool stop, bool setRotation, float rotation, bool disableBoxCollider) {
  if (_characterGameLogic) _characterGameLogic->IsInMiddle = stop;
  // The collider follows `stop` only when asked, so a stop that disabled it needs a release that
  // passes true too, or something else to enable it.
  if (disableBoxCollider)
    if (auto* collider = GetObject().GetComponent<Platform::Collider>()) collider->SetEnabled(!stop);
  SetLockInput(stop);
  // While locked the heading is only stored; the body turns to it after the release.
  if (setRotation) SetRotation(rotation);
  if (auto* ai = _characterGameLogic ? _characterGameLogic->AiController.Get() : nullptr) {
    if (stop) ai->Deactivate();
    else ai->Activate();
  }
}

Platform::Animator* InputController::ModelAnimator() {
  // Looked up on first use and tried again while nothing is found, as the hub or its model may
  // come later.
  if (!_animator && _characterGameLogic)
    if (auto* model = _characterGameLogic->CharacterModel.Get()) _animator = model->GetComponent<Platform::Animator>();
  return _animator.Get();
}

void InputController::PlayRun() {
  // The character's animation wrapper also starts the run sound.
  if (auto* named = _characterGameLogic ? _characterGameLogic->AnimatorController.Get() : nullptr) named->PlayRun();
  else if (auto* animator = ModelAnimator()) animator->SetTrigger("Run");
}

void InputController::StopRun() {
  if (auto* named = _characterGameLogic ? _characterGameLogic->AnimatorController.Get() : nullptr) named->StopRun();
  else if (auto* animator = ModelAnimator()) animator->SetTrigger("StopRunning");
}

Platform::Sequence InputController::AnimationWatch() {
  while (!IsRunFinished()) {
    // Waiting comes first so that every pass, including those that continue, gives up control.
    co_await Platform::Seconds(_isAi ? 0.25 : 0.1);
    // On a bridge the character is locked with _motorForce at 0 while AutoMove plays the run;
    // without this skip the watch would keep sending the stop animation.
    if (_lockInput || !_isGameStarted) continue;
    auto* animator = ModelAnimator();
    if (!animator) continue;
    // The stop motion ends in the idle state; either means the character already stands.
    const bool standing = animator->IsInState("StopRunning") || animator->IsInState("Idle");
    // Triggers are sent only when state and speed disagree, so one that did not take hold is
    // repeated at the next check.
    if (_motorForce > 0 && !animator->IsInState("Running")) PlayRun();
    else if (_motorForce < 0.1f && !standing) StopRun();
  }
}

}  // namespace Selvarin::Game::Character
