#pragma once
// The game's vector types. World axes: +x right, +y up, +z forward (screen up);
// a positive turn about +y takes +z towards +x, so heading 90 points along +x.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace Platform {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

/// Rotation from Euler angles in degrees, applied z, then x, then y.
Quat QuatFromEuler(const Vec3& degrees);
/// Euler angles in degrees (each in [0, 360)) of a rotation, inverse of QuatFromEuler.
Vec3 EulerFromQuat(const Quat& q);
/// Rotation that looks along `forward` with `up` as the up direction.
Quat LookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));
/// Rotation about +y by `degrees` (a heading).
Quat HeadingRotation(float degrees);
/// Heading in degrees of a direction on the ground plane.
float HeadingOf(const Vec3& direction);
/// Moves `current` towards `target` by at most `maxDelta`.
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta);
/// Linear interpolation with t clamped to [0, 1].
float Lerp(float a, float b, float t);
Vec3 Lerp(const Vec3& a, const Vec3& b, float t);

inline const Vec3 kForward{0, 0, 1};
inline const Vec3 kRight{1, 0, 0};
inline const Vec3 kUp{0, 1, 0};

}  // namespace Platform
