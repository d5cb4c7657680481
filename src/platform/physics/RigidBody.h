#pragma once
// A simulated body. Its solid colliders are those on its object and below it (down to the
// next RigidBody). Dynamic bodies move their object; kinematic bodies follow it.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/physics/Physics.h"

namespace Platform {

class PhysicsWorld;
namespace PhysicsInternal {
struct BodyState;
}

class RigidBody : public Component {
 public:
  explicit RigidBody(float mass = 1.0f) : mass_(mass) {}
  ~RigidBody() override;

  float Mass() const { return mass_; }
  void SetMass(float mass);
  bool IsKinematic() const { return isKinematic_; }
  /// A kinematic body ignores forces and gravity and goes where its transform is put.
  void SetKinematic(bool kinematic);
  bool UseGravity() const { return useGravity_; }
  void SetUseGravity(bool use);

  Vec3 Velocity() const;
  void SetVelocity(const Vec3& v);
  /// Radians per second about each world axis.
  Vec3 AngularVelocity() const;
  void SetAngularVelocity(const Vec3& w);

  /// Stops rotation about the chosen world axes.
  void SetFreezeRotation(bool x, bool y, bool z);
  bool FreezeRotationX() const { return freeze_[0]; }
  bool FreezeRotationY() const { return freeze_[1]; }
  bool FreezeRotationZ() const { return freeze_[2]; }

  /// Pushes the body at its centre of mass; ignored while kinematic.
  void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  /// A push away from `center`, fading to nothing at `radius` (0 = no fade); the apparent
  /// centre sits `upwardsModifier` lower, which lifts what it throws.
  void AddExplosionForce(float force, const Vec3& center, float radius, float upwardsModifier = 0,
                         ForceMode mode = ForceMode::Force);
  /// Moves the body there at the next physics step (kinematic bodies sweep, others jump).
  void MovePosition(const Vec3& position);
  void MoveRotation(const Quat& rotation);
  void WakeUp();
  bool IsSleeping() const;
  /// World position of the centre of mass.
  Vec3 WorldCenterOfMass() const;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  PhysicsInternal::BodyState* state_ = nullptr;
  float mass_;
  bool isKinematic_ = false;
  bool useGravity_ = true;
  bool freeze_[3] = {false, false, false};
  Vec3 velocity_{0};         // kept while the body is out of the world
  Vec3 angularVelocity_{0};
};

}  // namespace Platform
