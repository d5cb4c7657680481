/*
 * Decides what happens when a racer on the bridge touches a guard, and plays it out over time.
 * OnTriggerEnter filters the contacts and starts Meet, which lets the racer's own colour through,
 * kicks back a racer with too few dumbbells, or has the guard punched away through Beating.
 * Beating throws the guard as a ragdoll, charges the racer, then puts the guard back in the
 * winner's colour. _charactersInRange keeps a racer from being handled twice at once, and
 * _isHitting marks a guard that is busy.
 */
#include "obstacles/BodyGuard.h"

#include <algorithm>

#include "characters/ActionController.h"
#include "characters/AudioController.h"
#include "characters/CharacterGameLogic.h"
#include "characters/EffectsController.h"
#include "characters/MuscleWayAutoMover.h"
#include "core/LevelData.h"
#include "persistence/MainDataService.h"
#include "platform/anim/Animator.h"
#include "platform/core/Object.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "util/GameUtility.h"
#include "world/BridgeCube.h"

namespace Selvarin::Game::Obstacles {

using Character::CharacterGameLogic;
using Platform::Vec3;
namespace Utility = SelvarinKit::Utility::GameUtility;

namespace {

constexpr int kDefaultDumbbellPerLevel = 7;

// Returns a raw pointer that owns nothing, or null without a body or an action controller. The
// sequences take a shared pointer from it before they wait.
CharacterGameLogic* HubOf(const Platform::Object* body) {
  auto* actions = body ? body->GetComponent<Character::ActionController>() : nullptr;
  return actions ? actions->CharacterGameLogic.get() : nullptr;
}

int DumbbellPerLevel() {
  const auto* layout = Managers::LevelData::GetInstance();
  // A layout value below 1 is replaced by the default; at 0, any racer could beat any guard.
  return layout && layout->dumbbellPerLevel >= 1 ? layout->dumbbellPerLevel : kDefaultDumbbellPerLevel;
}

// Each guard wears its own colour: the template's material is shared by every copy.
void Paint(Platform::MeshRenderer& renderer, size_t slot, const Platform::Color& color) {
  const auto& materials = renderer.Materials();
  if (slot >= materials.size() || !materials[slot]) return;
  renderer.GetMaterialInstance(slot).color = color;
}

}  // namespace

// Adds 1500 per level the racer is ahead, for at most 8 levels, or 12000. A racer at level 5
// against a guard of 2 adds 4500. There is no lower limit: at level 1 against 3, the force drops
// by 3000.
float BeatingForce(float throwBodyGuardForce, int racersLevel, int guardsLevel) {
  return throwBodyGuardForce + static_cast<float>(std::min(8, racersLevel - guardsLevel)) * 1500;
}

// Grows with the guard's lead and its position: guard level 4, racer level 2 and position 3 give
// 8000 + 13500 + 25000 = 46500.
float KickForce(int guardsLevel, int racersLevel, int position) {
  return static_cast<float>((guardsLevel - racersLevel) * 4000 + position * 4500 + 25000);
}

void BodyGuard::OnStart() {
  _animator = GetObject().GetComponentInChildren<Platform::Animator>(true);
  Platform::Object& root = _animator ? _animator->GetObject() : GetObject();
  std::vector<Platform::RigidBody*> bodies;
  root.GetComponentsInChildren(bodies, true);
  _ragdollBodies.assign(bodies.begin(), bodies.end());
  std::vector<Platform::Collider*> colliders;
  root.GetComponentsInChildren(colliders, true);
  _ragdollColliders.assign(colliders.begin(), colliders.end());
  for (auto* body : bodies)
    if (body->GetObject().Name() == "rig:Hips") _spineBody = body;
  // The resting pose of the hips is recorded before any throw can move them; SwitchRagdollAnimator
  // puts them back to it.
  if (auto* spine = _spineBody.Get()) {
    _spineLocalPosition = spine->GetTransform().LocalPosition();
    _spineLocalRotation = spine->GetTransform().LocalRotation();
  }
  Refresh();
  SwitchRagdollAnimator(false, true);
}

void BodyGuard::ChangeColor(int newColor) {
  colorId = newColor;
  Refresh();
}

void BodyGuard::Refresh() {
  const auto theme = Database::MainDataService::GetInstance(0).GetGameTheme();
  // A colour id outside the theme's list gives the neutral colour, so an id such as -1 works for a
  // guard nobody has beaten.
  const bool known = colorId >= 0 && colorId < static_cast<int>(theme.characterColors.size());
  const Platform::Color c = known ? theme.characterColors[static_cast<size_t>(colorId)] : theme.neutralColor;
  if (auto* mesh = guardMesh.Get()) Paint(*mesh, 1, c);
  for (const auto& part : partsToChangeColor)
    if (auto* mesh = part.Get()) Paint(*mesh, 0, c);
}

// Physics and animation take turns on the same bones: a throw calls this with true and false, the
// return with false and true. Speeds are cleared on the way back so the next throw does not begin
// with leftover motion.
void BodyGuard::SwitchRagdollAnimator(bool isRagdoll, bool enableAnimatorState) {
  for (const auto& ref : _ragdollColliders)
    if (auto* c = ref.Get()) c->SetEnabled(isRagdoll || c->IsTrigger());  // the reach stays on
  for (const auto& ref : _ragdollBodies)
    if (auto* b = ref.Get()) {
      if (!isRagdoll) {
        b->SetVelocity(Vec3(0));
        b->SetAngularVelocity(Vec3(0));
      }
      b->SetKinematic(!isRagdoll);
    }
  // Back at its post: where the throw took it does not matter any more.
  if (!isRagdoll)
    if (auto* spine = _spineBody.Get()) {
      spine->GetTransform().SetLocalPosition(_spineLocalPosition);
      spine->GetTransform().SetLocalRotation(_spineLocalRotation);
    }
  if (auto* animator = _animator.Get()) animator->SetEnabled(enableAnimatorState);
}

void BodyGuard::Kick() {
  if (auto* animator = _animator.Get()) animator->SetTrigger("Kick");
}

void BodyGuard::Punch() {
  if (auto* animator = _animator.Get()) animator->SetTrigger("Punch");
}

void BodyGuard::MoveAway() {
  if (auto* cube = bridgeCube.Get()) cube->StartGoDownThenUp();
}

void BodyGuard::PlayHitParticle(CharacterGameLogic& character) {
  Platform::Object* at = hitPoint.Get();
  // Without a hit point the effect is placed at the hips, and without those at the guard itself.
  if (!at && _spineBody) at = &_spineBody->GetObject();
  if (!at) at = &GetObject();
  if (auto* effects = character.EffectsController.Get()) effects->PlayRandomParticleAndReParent("HitEffect3", *at, Vec3(0));
}

void BodyGuard::HitLeft(CharacterGameLogic& character, int amount) {
  // The sign of x sets the side the guard flies to, and 0.7 lifts it. The fourth argument is true
  // for the human player, who alone can get the slow-motion blow.
  StartSequence(Beating(character.Character, Vec3(-1, 0.7f, 0), !character.CharacterInGameData().IsAi, amount));
}

void BodyGuard::HitRight(CharacterGameLogic& character, int amount) {
  StartSequence(Beating(character.Character, Vec3(1, 0.7f, 0), !character.CharacterInGameData().IsAi, amount));
}

void BodyGuard::OnTriggerEnter(Platform::Collider& other) {
  Platform::Transform* parent = other.GetTransform().Parent();
  if (!parent) return;
  Platform::Object& body = parent->GetObject();
  if (!body.CompareTag("Player") && !body.CompareTag("AiBlender")) return;
  auto* hub = HubOf(&body);
  // Only racers on the bridge: one passing by on the floor is none of the guard's business.
  if (!hub || !hub->IsInMiddle || hub->CharacterInGameData().FloorNumber != floorNumber) return;
  StartSequence(Meet(body));
}

void BodyGuard::Leave(const Platform::Ref<Platform::Object>& body) {
  // Also drops references to destroyed racers, including those whose Meet ended early because the
  // body was gone.
  std::erase_if(_charactersInRange, [&](const Platform::Ref<Platform::Object>& o) { return o == body || !o; });
}

Platform::Sequence BodyGuard::Meet(Platform::Ref<Platform::Object> body) {
  // A racer already in the list is being dealt with, so another of its colliders entering the
  // trigger starts nothing new.
  if (std::find(_charactersInRange.begin(), _charactersInRange.end(), body) != _charactersInRange.end()) co_return;
  _charactersInRange.push_back(body);
  auto* hub = HubOf(body.Get());
  if (!hub) co_return;
  // Keeps the hub alive across the waits below. record refers into it and would dangle if the
  // racer were destroyed meanwhile.
  const auto keep = hub->shared_from_this();
  // With 7 dumbbells per level and a guard that needs level 3, the price is 21: a racer with 20 is
  // kicked back, one with 21 gets through.
  const int need = DumbbellPerLevel() * levelNeedToDestroy;
  auto& record = hub->CharacterInGameData();

  if (colorId == record.DumbbellColor.ColorId) {
    if (_isHitting) {
      Leave(body);
      co_return;
    }
    // Held while the cube goes down and up, so a second racer of this colour does not restart the
    // movement.
    _isHitting = true;
    MoveAway();
    co_await Platform::Seconds(0.75);
    _isHitting = false;
    Leave(body);
    co_return;
  }

  if (record.CollectedItemCount < need) {
    Kick();
    if (auto* audio = hub->AudioController.Get()) {
      audio->PlaySound("Kick");
      audio->PlaySound("Yelling");
      audio->StopSound("Run");
    }
    co_await Platform::Seconds(0.35);
    if (auto* mover = hub->MuscleWayAutoMover.Get()) mover->stopMoving = true;
    co_await Platform::NextFrame();
    // The racer may have been destroyed during the waits, so the body is tested again before it is
    // pushed.
    if (!body) co_return;
    if (!record.IsAi) Utility::Vibrate(SelvarinKit::Utility::HapticType::Failure);
    if (auto* actions = hub->ActionController.Get()) {
      actions->StartKickHit(GetTransform().Forward(), KickForce(levelNeedToDestroy, record.Level, currentPosition));
      // A failed attempt costs the racer everything collected, not just the price of the guard.
      actions->ChangeCharacterMuscle(-record.CollectedItemCount);
    }
    co_await Platform::Seconds(0.3);
    if (auto* effects = body ? hub->EffectsController.Get() : nullptr) effects->PlayRandomEmoji({"insult", "angry", "eyeclose"});
    Leave(body);
    co_return;
  }

  if (_isHitting) {  // still flying from another racer's blow: this one passes for free
    Leave(body);
    co_return;
  }
  // Set before the punch so that a racer arriving in the meantime takes the branch above. Beating
  // clears it once the guard is back at its post.
  _isHitting = true;
  auto* actions = hub->ActionController.Get();
  if (!actions) co_return;
  if (isLastBodyGuard && currentPosition != 0) {
    actions->StartBodyGuardPunchAnimationEnd();
    HitRight(*hub, need);
    co_return;
  }
  // The short wait lets the punch animation reach the guard before it flies. A punch with the left
  // sends it to the right, and the other way round.
  const bool left = actions->StartBodyGuardPunchAnimation();
  co_await Platform::Seconds(0.07);
  if (!body) co_return;
  if (left) HitRight(*hub, need);
  else HitLeft(*hub, need);
}

Platform::Sequence BodyGuard::Beating(Platform::Ref<Platform::Object> body, Vec3 d, bool isRealPlayer, int amount) {
  auto* hub = HubOf(body.Get());
  if (!hub) co_return;
  const auto keep = hub->shared_from_this();
  if (auto* cube = bridgeCube.Get()) cube->ToggleCanvas(false);
  // Worked out before the racer is charged, so paying for the guard cannot weaken the blow.
  const float force = BeatingForce(throwBodyGuardForce, hub->CharacterInGameData().Level, levelNeedToDestroy);
  if (isRealPlayer && isLastBodyGuard && currentPosition != 0) {
    // The finishing blow in slow motion: the racer nearly stops while the guard flies.
    auto* mover = hub->MuscleWayAutoMover.Get();
    // Remembered so that the exact speed can be restored after the slow motion.
    const float speed = mover ? mover->speed : 0;
    if (mover) mover->speed = speed / 2;
    co_await Platform::Seconds(0.1);
    PlayHitParticle(*hub);
    SwitchRagdollAnimator(true, false);
    co_await Platform::Seconds(0.4);
    if (auto* spine = _spineBody.Get()) {
      // Twice the normal force, limited to 18000: a force of 6000 gives 12000, while 10000 gives
      // 18000.
      spine->AddForce(std::min(18000.0f, 2 * force) * d, Platform::ForceMode::Force);
      spine->SetAngularVelocity(Vec3(0, 0, -d.x * 9));  // it tumbles off the bridge
    }
    PlayHitParticle(*hub);
    co_await Platform::Seconds(0.2);
    // The mover is looked up again because it may have gone during the waits.
    if (auto* m = hub->MuscleWayAutoMover.Get()) m->speed = speed;
    if (auto* actions = hub->ActionController.Get()) actions->ChangeCharacterMuscle(-amount);
    co_await Platform::Seconds(2.3);
  } else {
    SwitchRagdollAnimator(true, false);
    if (auto* spine = _spineBody.Get()) {
      spine->AddForce(force * d, Platform::ForceMode::Force);
      spine->SetAngularVelocity(Vec3(0, 0, -d.x * 6));
    }
    co_await Platform::Seconds(0.08);
    PlayHitParticle(*hub);
    if (auto* audio = hub->AudioController.Get()) audio->PlaySound("Punch");
    if (auto* actions = hub->ActionController.Get()) actions->ChangeCharacterMuscle(-amount);
    co_await Platform::Seconds(2.3);
  }
  // The guard takes the winner's colour, so that racer's next contact goes through the branch that
  // steps aside.
  ChangeColor(hub->CharacterInGameData().DumbbellColor.ColorId);
  SwitchRagdollAnimator(false, true);
  _isHitting = false;
  // The racer leaves the list only now, about 3 seconds after a finishing blow or 2.4 after an
  // ordinary one, so touching the flying guard does not start a second meeting.
  Leave(body);
  if (auto* cube = bridgeCube.Get()) cube->ToggleCanvas(true);
}

}  // namespace Selvarin::Game::Obstacles
