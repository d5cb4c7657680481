#pragma once
// A bodyguard on a bridge cube. A racer of its colour makes it step aside; a racer strong enough
// punches it off the bridge and pays for it; a weaker one is kicked off the bridge and loses
// everything. A beaten bodyguard stands up again in its winner's colour.
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "world/BodyGuard.h"

namespace Platform {
class Animator;
class Collider;
class MeshRenderer;
class Object;
class RigidBody;
}  // namespace Platform

namespace Selvarin::Game::Character {
class CharacterGameLogic;
}

namespace Selvarin::Game::Obstacles {

/// The push that throws a beaten bodyguard: base + min(8, racer − guard level) × 1500.
float BeatingForce(float throwBodyGuardForce, int racersLevel, int guardsLevel);
/// The kick that throws a weak racer: (guard − racer level) × 4000 + position × 4500 + 25000.
float KickForce(int guardsLevel, int racersLevel, int position);

class BodyGuard final : public World::BodyGuard {
 public:
  /// colorId = newColor, then Refresh.
  void ChangeColor(int newColor);
  /// Paints the guard in the theme's colour of colorId (the neutral colour for -1).
  void Refresh();
  /// Ragdoll bodies dynamic and colliders on, or the guard back at its post, animated.
  void SwitchRagdollAnimator(bool isRagdoll, bool enableAnimatorState);
  void HitLeft(Character::CharacterGameLogic& character, int amount);
  void HitRight(Character::CharacterGameLogic& character, int amount);
  void Kick();
  void Punch();
  /// The cube with the guard sinks for a moment and rises again.
  void MoveAway();
  void PlayHitParticle(Character::CharacterGameLogic& character);
  /// Busy with a racer: stepping aside or being beaten.
  bool IsHitting() const { return _isHitting; }

  float throwBodyGuardForce = 3000;
  Platform::Ref<Platform::MeshRenderer> guardMesh;                  // material 1 takes the colour
  std::vector<Platform::Ref<Platform::MeshRenderer>> partsToChangeColor;  // material 0 takes the colour
  Platform::Ref<Platform::Object> hitPoint;  // where the hit bursts show

 protected:
  void OnStart() override;
  void OnTriggerEnter(Platform::Collider& other) override;

 private:
  Platform::Sequence Meet(Platform::Ref<Platform::Object> body);
  Platform::Sequence Beating(Platform::Ref<Platform::Object> body, Platform::Vec3 direction, bool isRealPlayer, int amount);
  void Leave(const Platform::Ref<Platform::Object>& body);

  Platform::Ref<Platform::Animator> _animator;
  std::vector<Platform::Ref<Platform::RigidBody>> _ragdollBodies;
  std::vector<Platform::Ref<Platform::Collider>> _ragdollColliders;
  Platform::Ref<Platform::RigidBody> _spineBody;
  Platform::Vec3 _spineLocalPosition{0};
  Platform::Quat _spineLocalRotation{1, 0, 0, 0};
  bool _isHitting = false;
  std::vector<Platform::Ref<Platform::Object>> _charactersInRange;
};

}  // namespace Selvarin::Game::Obstacles
