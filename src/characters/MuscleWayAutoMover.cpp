/*
 * Moves a character over a bridge by setting its position each frame, and settles what follows on
 * the far side. AutoMove locks the InputController, glides to the entrance, runs to just past the
 * exit and calls Arrive. Arrive raises FloorNumber and then releases the character, leaves it held
 * if the race is over, or past the last floor declares the win and starts the walk to the finish.
 * AutoMove reads speed and stopMoving again on each pass of the run, so other code can slow or
 * abort a crossing between frames.
 */
#include "characters/MuscleWayAutoMover.h"

#include <algorithm>

#include "analytics/AnalyticEventHelper.h"
#include "analytics/AnalyticsData.h"
#include "characters/ActionController.h"
#include "characters/AnimatorController.h"
#include "characters/CharacterGameLogic.h"
#include "characters/EffectsController.h"
#include "characters/InputController.h"
#include "characters/JoyStickController.h"
#include "core/EndGameManager.h"
#include "core/LevelData.h"
#include "persistence/AnalyticsDataService.h"
#include "platform/anim/Animator.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"
#include "world/FinishStageController.h"
#include "ui/GameCanvasManager.h"
#include "util/DeviceDetectorUtility.h"
#include "world/FinishStageController.h"

namespace Selvarin::Game::Character {

using Platform::Vec3;

namespace {

bool IsRunFinished() {
  const auto* end = Managers::EndGameManager::GetInstance();
  return end && end->IsGameFinished();
}

// The body is placed by hand on a bridge: no speed of its own may carry it elsewhere.
void Place(Platform::Transform& t, const Vec3& at) {
  t.SetPosition(at);
  if (auto* body = t.GetObject().GetComponent<Platform::RigidBody>()) body->SetVelocity(Vec3(0));
}

// The bridge camera shows the whole crossing and hands back at the exit, so the follow camera
// has the last stretch to ease in before the landing.
constexpr float kCameraBackBeforeTarget = 6;

// ToggleMovements ties the collider to the lock; this brings it back while the character stays
// locked.
void EnableBodyCollider(Platform::Object& body) {
  if (auto* collider = body.GetComponent<Platform::Collider>()) collider->SetEnabled(true);
}

}  // namespace

// False without a hub, so code behind this test may use the hub without checking it again.
bool MuscleWayAutoMover::IsPlayer() const { return CharacterGameLogic && !CharacterGameLogic->CharacterInGameData().IsAi; }

void MuscleWayAutoMover::PauseCharacterForVideo() {
  if (!CharacterGameLogic) return;
  if (auto* input = CharacterGameLogic->InputController.Get()) {
    // Stopping has to go with the lock, since a locked body still moves at its last _motorForce.
    input->StopTheMovement();
    input->ToggleMovements(true, true, 0, false);
  }
}

void MuscleWayAutoMover::UnPauseCharacterAfterVideo() {
  if (!CharacterGameLogic) return;
  if (auto* input = CharacterGameLogic->InputController.Get()) input->ToggleMovements(false, true, -90, true);
}

// A crossing calls this with false shortly before the exit, to change the camera only, and with
// true on arrival or when it is aborted. For an opponent only the animation part applies.
void MuscleWayAutoMover::ResetBeforeExitWay(bool resetAnimator) {
  if (IsPlayer() && setActiveCamera)
    if (auto* actions = CharacterGameLogic->ActionController.Get())
      if (auto* camera = actions->gameCamera.Get()) setActiveCamera(*camera);
  if (resetAnimator && CharacterGameLogic)
    if (auto* actions = CharacterGameLogic->ActionController.Get()) actions->ResetBodyGuardPunchAnimation();
}

Platform::Sequence MuscleWayAutoMover::AutoMove(Platform::Ref<Platform::Object> entrance, Platform::Ref<Platform::Object> exit,
                                                float speedMultiplier) {
  // The sequence belongs to its starter and can outlive this component, so `self` is tested after
  // each wait before any member is used. The copied hub pointer keeps the hub alive meanwhile.
  const Platform::Ref<MuscleWayAutoMover> self = this;
  auto hub = CharacterGameLogic;
  if (!hub || !entrance || !exit) co_return;
  Platform::Transform& body = GetTransform();
  // A reward bridge slows this crossing only; the next one starts from the plain speed again.
  if (_plainSpeed < 0) _plainSpeed = speed;
  // With a plain speed of 20, a multiplier of 0.5 gives 10, and the next crossing at 1 gives 20
  // again. The plain speed is taken once, so a later write to `speed` between crossings is
  // replaced here.
  speed = _plainSpeed * speedMultiplier;
  // The crossing runs at its own height, so the height from before is kept for Arrive to restore.
  const float y0 = body.Position().y;
  if (auto* input = hub->InputController.Get()) {
    input->StopTheMovement();
    input->ToggleMovements(true, true, 0, true);
  }
  // Drops a stop request left from an earlier crossing, which would end this one on its first
  // pass.
  stopMoving = false;

  // Approach: onto the entrance's line in half a second.
  const Vec3 from = body.Position();
  Vec3 target(entrance->GetTransform().Position().x, 0.5f, entrance->GetTransform().Position().z);
  const double approachStart = Platform::Time::Now();
  // The glide takes its half second from any distance: from 4 units away the body is 2 units in
  // after 0.25 s. The loop ends within 0.5 of the entrance, so a character already there skips it.
  while (glm::distance(body.Position(), target) > 0.5f) {
    if (stopMoving) {
      ResetBeforeExitWay(true);
      co_return;
    }
    const float f = std::clamp(static_cast<float>((Platform::Time::Now() - approachStart) / 0.5), 0.0f, 1.0f);
    Place(body, from + (target - from) * f);
    co_await Platform::EndOfFrame();
    // The exit is read right after the loop, so it must have survived the wait as well.
    if (!self || !exit) co_return;
  }

  // The identity rotation is set directly, because the lock keeps the fixed step from turning the
  // body.
  body.SetRotation(Platform::Quat(1, 0, 0, 0));
  const Vec3 exitAt = exit->GetTransform().Position();
  // The target lies 5 beyond the exit and the run ends within 1 of it, so the body is clear of the
  // bridge before Arrive puts it on the exact spot.
  target = Vec3(exitAt.x, 0.5f, exitAt.z + 5);
  // The offset follows the items carried: 70 give -70 / 3.5 = -20.
  if (IsPlayer())
    if (auto* camera = cameraOnMuscleWay.Get()) {
      // The stronger the player, the farther back the bridge camera.
      camera->offset.z = -static_cast<float>(hub->CharacterInGameData().CollectedItemCount) / 3.5f;
      if (setActiveCamera) setActiveCamera(*camera);
    }

  Vec3 start = body.Position();
  float length = glm::distance(start, target);
  float s0 = speed;
  double t0 = Platform::Time::Now();
  double nextRunCheck = 0;
  bool cameraBack = false;
  auto* model = hub->CharacterModel.Get();
  const Platform::Ref<Platform::Animator> animator = model ? model->GetComponent<Platform::Animator>() : nullptr;
  while (glm::distance(body.Position(), target) > 1) {
    // Position is computed from start and elapsed time, so a new speed needs a new start. After 2
    // s at 20 the body is 40 units along; a drop to 10 without this would put it back at 20.
    if (speed != s0) {  // a bodyguard slowed the run down or let it go again
      start = body.Position();
      length = glm::distance(start, target);
      t0 = Platform::Time::Now();
      s0 = speed;
    }
    // The target is 5 past the exit, so the camera goes back about 1 unit before the exit. The
    // flag makes it happen once.
    if (!cameraBack && glm::distance(body.Position(), target) < kCameraBackBeforeTarget) {
      cameraBack = true;
      ResetBeforeExitWay(false);
    }
    if (stopMoving) {
      ResetBeforeExitWay(true);
      co_return;
    }
    const double elapsed = Platform::Time::Now() - t0;
    // The share of the way covered: 2 s at speed 20 over 100 units gives 0.4. A zero length counts
    // as arrived instead of dividing by zero.
    const float f = length > 0 ? std::clamp(static_cast<float>(elapsed / length * speed), 0.0f, 1.0f) : 1.0f;
    // Only z changes; Arrive sets the exact x and the height.
    Place(body, Vec3(start.x, start.y, start.z + (target.z - start.z) * f));
    if (elapsed > nextRunCheck) {
      // AnimationWatch skips locked characters, so the crossing has to keep the run animation
      // going itself.
      if (!animator || !animator->IsInState("Running")) {
        nextRunCheck += 0.2;
        if (!IsRunFinished())
          if (auto* named = hub->AnimatorController.Get()) named->PlayRun();
      }
    }
    co_await Platform::EndOfFrame();
    if (!self) co_return;
  }
  Arrive(y0, target);
  // Arrive has set IsWin by now, so a winner's sequence lasts longer for whoever waits on it.
  if (hub->CharacterInGameData().IsWin) co_await Platform::Seconds(2.5);
}

void MuscleWayAutoMover::Arrive(float y0, Vec3 target) {
  auto hub = CharacterGameLogic;
  ResetBeforeExitWay(true);
  Place(GetTransform(), Vec3(target.x, y0, target.z));
  auto& record = hub->CharacterInGameData();
  // Raised before the comparisons below, which rely on it: with 3 floors, leaving floor 2 gives 3,
  // equal to the count, and that is the win.
  record.FloorNumber += 1;
  record.IsOnRewardBridge = false;
  if (auto* effects = hub->EffectsController.Get()) effects->PlayRandomEmoji({"glass", "arm"});
  const auto* layout = Managers::LevelData::GetInstance();
  const int floors = layout ? static_cast<int>(layout->platformDetails.size()) : 0;
  // A race already lost has reported its last stage; a landing after it is no stage of the run.
  if (IsPlayer() && !IsRunFinished()) {
    auto& events = Analytics::AnalyticEventHelper::GetInstance();
    // The finish is sent before CurrentStage moves on and the start after it, so each goes out
    // under its own stage. The last landing starts no new stage.
    events.SendStageFinished(true);
    Analytics::AnalyticsData::CurrentStage += 1;
    if (record.FloorNumber < floors) {
      Analytics::AnalyticsData::StageStartTime = Platform::Time::Now();
      Database::AnalyticsDataService::GetInstance(0).IncreasePlayerStageCount();
      events.SendStageStarted();
    }
  }
  auto* input = hub->InputController.Get();
  // Tested before the win, so a character that passes the last floor after the race has been
  // decided does not win too.
  if (IsRunFinished()) {
    // Off the bridge, though still held where it landed: the race is over.
    EnableBodyCollider(GetObject());
    // With IsInMiddle off, PutBackIfFallen works again although input stays locked.
    hub->IsInMiddle = false;
  } else if (record.FloorNumber == floors) {
    // Set before the callback, so the callback sees it; the joystick test below and the wait in
    // AutoMove read it too.
    record.IsWin = true;
    if (hub->GameFinishedCallback) hub->GameFinishedCallback(IsPlayer());
    FinishStageMove();
  } else if (input) {
    // setRotation is false, so the 90 is not used and the stored heading stays.
    input->ToggleMovements(false, false, 90, true);
    // The crossing stopped the run. An opponent's decisions only turn it, so it runs on from
    // here as after a fall; else it would stand at the exit until an idle pause restarted it.
    input->StartTheMovement();
  }
  if (IsPlayer() && input) {
    // A finger still on the screen keeps the player running the way it points.
    const bool held = SelvarinKit::Utility::DeviceDetectorUtility::IsMobile() ? Platform::Input::TouchCount() > 0
                                                                               : Platform::Input::GetMouseButton(0);
    auto* joyStick = JoyStickController::GetInstance();
    if (held && joyStick && !record.IsWin) {
      const Platform::Vec2 at = SelvarinKit::Utility::DeviceDetectorUtility::IsMobile() ? Platform::Input::GetTouch(0).position
                                                                                        : Platform::Input::MousePosition();
      joyStick->Activate(at);
    } else {
      // The release above started the player running as well; with no finger down, or after a win,
      // that is undone here.
      input->StopTheMovement();
    }
  }
  if (auto* canvas = UI::GameCanvasManager::GetInstance()) canvas->ToggleNormalMapCoinController(false);
  if (hub->NewFloorReachedCallback) hub->NewFloorReachedCallback(record.FloorNumber);
}

void MuscleWayAutoMover::FinishStageMove() {
  if (!CharacterGameLogic) return;
  if (auto* input = CharacterGameLogic->InputController.Get()) {
    input->ToggleMovements(true, true, 0, true);
    // Must come after ToggleMovements, whose last argument has just switched the collider off.
    EnableBodyCollider(GetObject());
    if (CharacterGameLogic->CharacterInGameData().IsAi) input->StopTheMovement();
  }
  StartSequence(WalkToFinish());
}

Platform::Sequence MuscleWayAutoMover::WalkToFinish() {
  const auto* layout = Managers::LevelData::GetInstance();
  auto* finish = layout ? layout->finishStageController.Get() : nullptr;
  Platform::Object* end = finish ? finish->endPosition.Get() : nullptr;
  // Without a finish to walk to the sequence ends here, and neither the win animation nor
  // BeforeGameFinishCallback follows.
  if (!end) co_return;
  auto hub = CharacterGameLogic;
  Platform::Transform& body = GetTransform();
  const Vec3 target = end->GetTransform().Position();
  const Vec3 start = body.Position();
  // Speed is read once, so a later change does not alter this walk: 40 units at 20 take 2 s. The
  // lower bound of 0.01 avoids a division by zero.
  const double duration = glm::distance(start, target) / std::max(0.01f, speed);
  const double t0 = Platform::Time::Now();
  finish->StartClapping();
  for (;;) {
    // Checked before moving, so a winner already within 2 units finishes at once and a zero
    // duration is never divided by.
    if (glm::distance(body.Position(), target) < 2) {
      if (auto* named = hub->AnimatorController.Get()) named->PlayWinLevel();
      if (hub->BeforeGameFinishCallback) hub->BeforeGameFinishCallback();
      co_return;
    }
    // A stop ends the walk where it is, without the win animation or the callback.
    if (stopMoving) co_return;
    const float f = std::clamp(static_cast<float>((Platform::Time::Now() - t0) / duration), 0.0f, 1.0f);
    Place(body, start + (target - start) * f);
    co_await Platform::NextFrame();
  }
}

}  // namespace Selvarin::Game::Character
