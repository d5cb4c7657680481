#pragma once
// The rule book of a character's strength: its count of dumbbells and the level that follows,
// punches (normal, at bodyguards and the finishing double punch), being knocked over into a
// ragdoll fall and getting up again, and dropping everything it carried as neutral dumbbells.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "characters/CharacterState.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Templates.h"

namespace Platform {
class Collider;
class FollowCamera;
class Object;
class RigidBody;
}  // namespace Platform

namespace Selvarin::Game::World {
class CollectibleItemController;
}

namespace Selvarin::Game::Character {

class CharacterGameLogic;

/// The level of a count: max(1, ceil(count / perLevel)).
int LevelOfCount(int count, int perLevel);
/// How high a punch lifts its victim: min((puncher - victim) / 15 + 0.75, 1.65).
float PunchLift(int punchersLevel, int victimsLevel);

class ActionController final : public Platform::Component {
 public:
  /// count = max(0, count + sizeChange), then the level and head label follow.
  void ChangeCharacterMuscle(int sizeChange);
  /// The level from the count, the head label, the body's look on a change, and a happy emoji.
  void RefreshLevelProgress();
  /// Starts the character at `level` (its least strength there), with no level-up effect.
  void StartAtLevel(int level);
  /// A punch with the next hand; its fist can land a blow from 0.3 s to 0.65 s.
  void StartPunchAnimation();
  /// A punch at a bodyguard; true when it was the left hand.
  bool StartBodyGuardPunchAnimation();
  /// The double punch at the last bodyguard (in slow motion for the player).
  void StartBodyGuardPunchAnimationEnd();
  void ResetBodyGuardPunchAnimation();
  /// Knocked over by a punch: a ragdoll fall of 3 s, then up again.
  void StartHit(Platform::Vec3 otherPlayerForward, bool resetHips);
  /// Knocked over by a kick of `force`: a ragdoll fall of 4 s.
  void StartKickHit(Platform::Vec3 otherPlayerForward, float force);
  /// Drops everything carried as up to five big dumbbells that turn neutral after 0.5 s.
  void DropAllMuscles(Platform::Vec3 otherCharacterForward);
  void ResetColliders();
  void SwitchRagdollAnimator(bool isRagdoll, bool resetHips);
  /// The action state: "Idle", "Hit" or "Punch".
  const std::string& CurrentState() const { return _currentState->ID; }
  bool IsRagdoll() const { return _isRagdoll; }
  /// The fist trigger of that side (for the hit effect).
  Platform::Object* Fist(bool left) const;

  std::string punchTriggerName = "PunchLeft";
  std::shared_ptr<Character::CharacterGameLogic> CharacterGameLogic;
  Platform::Ref<Platform::FollowCamera> gameCamera;
  Platform::TemplateId collectibleItemTemplate;
  float fattinessIncreasePerLevel = 9;
  Platform::Ref<Platform::Object> punchCollider;
  float hitByOtherThrowForce = 5000;

 protected:
  void OnCreate() override;
  void OnStart() override;

 private:
  int DumbbellPerLevel() const;
  void ChangeState(std::string_view id);
  bool IsPlayer() const;
  void PlaySound(std::string_view key) const;
  void FindBodies();
  Platform::Sequence FistWindow(bool left);
  Platform::Sequence Trail(std::string side);
  Platform::Sequence DoublePunch();
  Platform::Sequence HitSequence(Platform::Vec3 force, float time);
  Platform::Sequence Recovery();
  Platform::Sequence Drop(int count);
  void AimCamera(Platform::Object& target);

  CharacterStates _blenderStates;
  CharacterState* _currentState = nullptr;
  std::vector<Platform::Ref<Platform::RigidBody>> _ragdollBodies;
  std::vector<Platform::Ref<Platform::Collider>> _ragdollColliders;
  Platform::Ref<Platform::RigidBody> _spineBody;
  Platform::Ref<Platform::RigidBody> _characterMainBody;
  Platform::Ref<Platform::Collider> _characterMainCollider;
  Platform::Ref<Platform::Collider> _leftPunchCollider, _rightPunchCollider;
  bool _bodiesFound = false;
  bool _isRagdoll = false;
};

}  // namespace Selvarin::Game::Character
