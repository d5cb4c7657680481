#pragma once
// The numbers that make throws look right. The game's push values were tuned on an engine
// with a jointed ragdoll; here a knocked-over character is one body, so the game's force
// numbers are scaled down before they reach the solver.
#include "platform/core/Math.h"

namespace Platform::PhysicsTuning {

/// Default masses per kind of body (kilograms).
inline constexpr float kCharacterMass = 1.0f;
inline constexpr float kDumbbellMass = 0.25f;
inline constexpr float kBoxMass = 0.5f;
inline constexpr float kBodyguardPartMass = 0.5f;

/// Multiplies the amount of ForceMode::Force and ForceMode::Impulse pushes (and explosions).
/// A punch of 5000 x (0, 0.75 .. 1.65, 1) on a character then throws it 4 to 8 units.
inline constexpr float kForceScale = 0.05f;

inline constexpr float kFriction = 0.6f;
inline constexpr float kRollingFriction = 0.05f;
inline constexpr float kLinearDamping = 0.0f;
inline constexpr float kAngularDamping = 0.05f;

inline const Vec3 kDefaultGravity{0.0f, -9.81f, 0.0f};

}  // namespace Platform::PhysicsTuning
