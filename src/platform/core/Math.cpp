/*
 * Converts between Euler angles, quaternions and headings, and steps or blends values towards a
 * target. EulerFromQuat takes apart the y * x * z product that QuatFromEuler builds, so the two
 * must change together.
 */
#include "platform/core/Math.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

namespace Platform {

namespace {
float Wrap360(float degrees) {
  float d = std::fmod(degrees, 360.0f);
  if (d < 0) d += 360.0f;
  // A tiny negative such as -1e-6 plus 360 rounds to 360.0f, which has to come out as 0.
  if (d >= 360.0f) d -= 360.0f;
  return d;
}
}  // namespace

Quat QuatFromEuler(const Vec3& degrees) {
  const Vec3 r = glm::radians(degrees);
  const Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
  const Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
  const Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
  return qy * qx * qz;
}

Vec3 EulerFromQuat(const Quat& qIn) {
  // Decompose R = Ry * Rx * Rz.
  const glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
  // m[col][row]; element (row 1, col 2) = -sin(x).
  const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  if (std::abs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Near x = 90 or -90 the y and z turns share an axis, so y takes the whole turn and z is 0.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

Quat LookRotation(const Vec3& forwardIn, const Vec3& upIn) {
  const float len = glm::length(forwardIn);
  if (len < 1e-6f) return Quat(1, 0, 0, 0);
  const Vec3 f = forwardIn / len;
  Vec3 r = glm::cross(upIn, f);
  // An up parallel to f gives a zero cross product: f = (0, 1, 0) with the default up gets r =
  // (-1, 0, 0) here.
  if (glm::length(r) < 1e-6f) r = glm::cross(Vec3(0, 0, 1), f);
  if (glm::length(r) < 1e-6f) r = Vec3(1, 0, 0);
  r = glm::normalize(r);
  const Vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);  // columns: local x, y, z in world space
  return glm::normalize(glm::quat_cast(m));
}

Quat HeadingRotation(float degrees) { return glm::angleAxis(glm::radians(degrees), Vec3(0, 1, 0)); }

// (1, 0, 0) gives 90 and (-1, 0, 0) gives -90, wrapped to 270; the y part is ignored.
float HeadingOf(const Vec3& d) { return Wrap360(glm::degrees(std::atan2(d.x, d.z))); }

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
  const Vec3 delta = target - current;
  const float dist = glm::length(delta);
  // Returning the target itself prevents overshoot and a division by a zero distance.
  if (dist <= maxDelta || dist < 1e-9f) return target;
  return current + delta / dist * maxDelta;
}

float Lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }
Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

}  // namespace Platform
