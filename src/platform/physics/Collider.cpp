/*
 * Turns each collider's local size, offset and scaled transform into a WorldShape and answers
 * geometry questions from it without asking Bullet. Bounds and ClosestPoint start from
 * GetWorldShape, which the box, sphere and capsule build on PlacedShape and finish with their own
 * scaled sizes. Setters that change a shape store the value and call ShapeChanged, so the Bullet
 * side follows at a later sync.
 */
#include "platform/physics/Collider.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/core/Object.h"
#include "platform/physics/PhysicsInternal.h"

namespace Platform {

namespace {

float MaxAbs(const Vec3& v) { return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)}); }

Vec3 AxisOf(const WorldShape& s) {
  Vec3 a(0);
  a[s.axis] = 1;
  return s.rotation * a;
}

Vec3 ClosestOnSegment(const Vec3& a, const Vec3& b, const Vec3& p) {
  const Vec3 ab = b - a;
  const float len2 = glm::dot(ab, ab);
  // A capsule no longer than its caps has both ends in one place; returning here avoids a division
  // by zero.
  if (len2 <= 0) return a;
  return a + ab * std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
}

Vec3 ClosestOnBall(const Vec3& c, float r, const Vec3& p) {
  const Vec3 d = p - c;
  const float len = glm::length(d);
  return len <= r ? p : c + d * (r / len);
}

WorldShape PlacedShape(const Collider& c, ShapeKind kind) {
  const Transform& t = c.GetTransform();
  WorldShape s;
  s.kind = kind;
  s.center = t.TransformPoint(c.Center());
  s.rotation = t.Rotation();
  return s;
}
}  // namespace

Collider::Collider() = default;

void Collider::SetTrigger(bool trigger) {
  if (isTrigger_ == trigger) return;
  isTrigger_ = trigger;
  ShapeChanged();
}

void Collider::SetCenter(const Vec3& center) {
  center_ = center;
  ShapeChanged();
}

RigidBody* Collider::GetAttachedBody() const {
  // Inside a world this is the owner found at the last attachment, null before the first one;
  // outside it the hierarchy is searched.
  if (state_) return state_->owner ? state_->owner->rigidBody : nullptr;
  return GetObject().GetComponentInParent<RigidBody>();
}

Platform::Bounds Collider::Bounds() const {
  const WorldShape s = GetWorldShape();
  switch (s.kind) {
    case ShapeKind::Box: {
      const glm::mat3 r = glm::mat3_cast(s.rotation);
      Vec3 e(0);
      // Sums how far each turned half axis reaches: half extents of 1 turned 45 degrees about z
      // reach 0.707 + 0.707 = 1.414 in x.
      for (int i = 0; i < 3; ++i) e += glm::abs(r[i]) * s.halfExtents[i];
      return {s.center, e};
    }
    case ShapeKind::Sphere: return {s.center, Vec3(s.radius)};
    case ShapeKind::Capsule: return {s.center, glm::abs(AxisOf(s)) * s.halfSegment + Vec3(s.radius)};
  }
  return {};
}

Vec3 Collider::ClosestPoint(const Vec3& point) const {
  const WorldShape s = GetWorldShape();
  switch (s.kind) {
    case ShapeKind::Box: {
      const Vec3 local = glm::inverse(s.rotation) * (point - s.center);
      return s.center + s.rotation * glm::clamp(local, -s.halfExtents, s.halfExtents);
    }
    case ShapeKind::Sphere: return ClosestOnBall(s.center, s.radius, point);
    case ShapeKind::Capsule: {
      const Vec3 axis = AxisOf(s) * s.halfSegment;
      return ClosestOnBall(ClosestOnSegment(s.center - axis, s.center + axis, point), s.radius, point);
    }
  }
  return point;
}

// ---------------------------------------------------------------------------------------------

void BoxCollider::SetSize(const Vec3& size) {
  size_ = size;
  ShapeChanged();
}

WorldShape BoxCollider::GetWorldShape() const {
  WorldShape s = PlacedShape(*this, ShapeKind::Box);
  s.halfExtents = glm::abs(size_ * GetTransform().LossyScale()) * 0.5f;
  return s;
}

void SphereCollider::SetRadius(float radius) {
  radius_ = radius;
  ShapeChanged();
}

WorldShape SphereCollider::GetWorldShape() const {
  WorldShape s = PlacedShape(*this, ShapeKind::Sphere);
  // The largest axis scale counts, so the shape stays a sphere: radius 0.5 under scale (1, 2, 3)
  // gives 1.5.
  s.radius = std::abs(radius_) * MaxAbs(GetTransform().LossyScale());
  return s;
}

void CapsuleCollider::SetRadius(float radius) {
  radius_ = radius;
  ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
  height_ = height;
  ShapeChanged();
}

WorldShape CapsuleCollider::GetWorldShape() const {
  WorldShape s = PlacedShape(*this, ShapeKind::Capsule);
  const Vec3 scale = glm::abs(GetTransform().LossyScale());
  // The axis subscripts vectors here and in AxisOf, so it is held to 0..2.
  const int a = std::clamp(axis_, 0, 2);
  float across = 0;
  for (int i = 0; i < 3; ++i)
    if (i != a) across = std::max(across, scale[i]);
  s.axis = a;
  s.radius = std::abs(radius_) * across;
  // Height includes the caps: height 2 and radius 0.5 leave 1 - 0.5 = 0.5; a height below the
  // diameter gives 0, a ball.
  s.halfSegment = std::max(0.0f, std::abs(height_) * scale[a] * 0.5f - s.radius);
  return s;
}

}  // namespace Platform
