/*
 * Passes velocity, force and move requests to the Bullet body behind state_, which is null while
 * the body is out of the world. Without it, velocities are kept in fields, moves go straight to
 * the transform and forces are dropped. With it, velocities and forces act on Bullet at once,
 * while moves are stored and marked for the next physics step.
 */
#include "platform/physics/RigidBody.h"

#include <algorithm>

#include "platform/core/Object.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/PhysicsTuning.h"

namespace Platform {

using namespace PhysicsInternal;

Vec3 RigidBody::Velocity() const { return state_ ? FromBt(state_->rb->getLinearVelocity()) : velocity_; }

void RigidBody::SetVelocity(const Vec3& v) {
  velocity_ = v;
  if (state_ && !isKinematic_) {
    state_->rb->setLinearVelocity(ToBt(v));
    state_->rb->activate(true);
  }
}

Vec3 RigidBody::AngularVelocity() const {
  return state_ ? FromBt(state_->rb->getAngularVelocity()) : angularVelocity_;
}

void RigidBody::SetAngularVelocity(const Vec3& w) {
  angularVelocity_ = w;
  if (state_ && !isKinematic_) {
    state_->rb->setAngularVelocity(ToBt(w));
    state_->rb->activate(true);
  }
}

void RigidBody::AddForce(const Vec3& force, ForceMode mode) {
  if (!state_ || isKinematic_) return;
  btRigidBody& rb = *state_->rb;
  // Bullet divides an impulse by mass, so multiplying first cancels it: at mass 2, a
  // VelocityChange of 3 becomes impulse 6. The floor keeps a zero mass from wiping out the push.
  const float mass = std::max(mass_, 1e-4f);
  switch (mode) {
    case ForceMode::Force: rb.applyCentralForce(ToBt(force * PhysicsTuning::kForceScale)); break;
    case ForceMode::Impulse: rb.applyCentralImpulse(ToBt(force * PhysicsTuning::kForceScale)); break;
    case ForceMode::VelocityChange: rb.applyCentralImpulse(ToBt(force * mass)); break;
    case ForceMode::Acceleration: rb.applyCentralForce(ToBt(force * mass)); break;
  }
  // Bullet doesn't wake a sleeping body when a force is applied.
  rb.activate(true);
}

void RigidBody::AddExplosionForce(float force, const Vec3& center, float radius, float upwardsModifier,
                                  ForceMode mode) {
  if (!state_ || isKinematic_) return;
  const Vec3 body = WorldCenterOfMass();
  const float distance = glm::length(body - center);
  if (radius > 0 && distance > radius) return;
  // Distance is measured from the real centre, so upwardsModifier changes only direction. At
  // radius 10 and distance 4, 0.6 of the force remains.
  const float fade = radius > 0 ? 1.0f - distance / radius : 1.0f;
  Vec3 dir = body - (center - Vec3(0, upwardsModifier, 0));
  const float len = glm::length(dir);
  // A blast centred on the body itself has no direction: it throws straight up.
  dir = len > 1e-5f ? dir / len : Vec3(0, 1, 0);
  AddForce(dir * (force * fade), mode);
}

void RigidBody::MovePosition(const Vec3& position) {
  if (!state_) {
    GetTransform().SetPosition(position);
    return;
  }
  // A later call before the step overwrites this target.
  state_->hasMove = true;
  state_->movePosition = position;
  state_->marks->bodies.Mark(state_->index);
}

void RigidBody::MoveRotation(const Quat& rotation) {
  if (!state_) {
    GetTransform().SetRotation(rotation);
    return;
  }
  state_->hasTurn = true;
  state_->moveRotation = rotation;
  state_->marks->bodies.Mark(state_->index);
}

void RigidBody::WakeUp() {
  if (state_) state_->rb->activate(true);
}

bool RigidBody::IsSleeping() const { return state_ && state_->rb->getActivationState() == ISLAND_SLEEPING; }

Vec3 RigidBody::WorldCenterOfMass() const {
  if (!state_) return GetTransform().Position();
  return FromBt(state_->rb->getCenterOfMassPosition());
}

}  // namespace Platform
