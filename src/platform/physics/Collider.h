#pragma once
// Colliders: solid or trigger shapes on objects. A solid collider on an object with a
// RigidBody, or below one, is part of that body; every other collider is fixed in the world
// and follows its object's transform. Triggers report first contacts to OnTriggerEnter.
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/physics/Bounds.h"

namespace Platform {

class RigidBody;
class PhysicsWorld;
namespace PhysicsInternal {
struct ColliderState;
}

enum class ShapeKind { Box, Sphere, Capsule };

/// A collider's shape placed in the world, with the object's scale applied.
struct WorldShape {
  ShapeKind kind = ShapeKind::Box;
  Vec3 center{0};
  Quat rotation{1, 0, 0, 0};
  Vec3 halfExtents{0};  // box
  float radius = 0;     // sphere, capsule
  float halfSegment = 0;  // capsule: half the distance between the two cap centres
  int axis = 1;           // capsule: 0 = x, 1 = y, 2 = z (local)
};

class Collider : public Component {
 public:
  ~Collider() override;

  bool IsTrigger() const { return isTrigger_; }
  /// Triggers report contacts and never push anything.
  void SetTrigger(bool trigger);
  const Vec3& Center() const { return center_; }
  /// Offset of the shape from the object's origin, in the object's local space.
  void SetCenter(const Vec3& center);

  /// World-space axis-aligned box around the collider.
  Platform::Bounds Bounds() const;
  /// Point of the collider nearest to `point`; the point itself when it is inside.
  Vec3 ClosestPoint(const Vec3& point) const;
  /// The body this collider belongs to, or null for a fixed collider.
  RigidBody* GetAttachedBody() const;
  /// The shape as it stands in the world now.
  virtual WorldShape GetWorldShape() const = 0;
  /// Process-wide unique number, rising in the order colliders joined the engine.
  uint32_t Id() const { return JoinOrder(); }

 protected:
  Collider();
  void OnEnable() override;
  void OnDisable() override;
  /// Tells the world the shape changed.
  void ShapeChanged();

 private:
  friend class PhysicsWorld;
  PhysicsInternal::ColliderState* state_ = nullptr;
  Vec3 center_{0};
  bool isTrigger_ = false;
};

class BoxCollider final : public Collider {
 public:
  explicit BoxCollider(const Vec3& size = Vec3(1)) : size_(size) {}
  const Vec3& Size() const { return size_; }
  void SetSize(const Vec3& size);
  WorldShape GetWorldShape() const override;

 private:
  Vec3 size_;
};

class SphereCollider final : public Collider {
 public:
  explicit SphereCollider(float radius = 0.5f) : radius_(radius) {}
  float Radius() const { return radius_; }
  void SetRadius(float radius);
  WorldShape GetWorldShape() const override;

 private:
  float radius_;
};

/// A capsule along one local axis; `height` includes both caps.
class CapsuleCollider final : public Collider {
 public:
  explicit CapsuleCollider(float radius = 0.5f, float height = 2.0f, int axis = 1)
      : radius_(radius), height_(height), axis_(axis) {}
  float Radius() const { return radius_; }
  float Height() const { return height_; }
  int Axis() const { return axis_; }
  void SetRadius(float radius);
  void SetHeight(float height);
  WorldShape GetWorldShape() const override;

 private:
  float radius_;
  float height_;
  int axis_;
};

}  // namespace Platform
