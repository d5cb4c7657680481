#pragma once
// Bullet-side bookkeeping shared by the physics sources; never included outside this folder.
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "platform/core/Math.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace Platform::PhysicsInternal {

inline btVector3 ToBt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Quat FromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

struct BodyState;

/// What the pair filter needs to know about a Bullet object (its user pointer).
struct Entry {
  bool isBody = false;
  bool isTrigger = false;
  BodyState* owner = nullptr;  // the body it moves with; null when fixed in the world
  uint32_t layerBits = 0;
  uint32_t collideMask = 0;
  uint64_t shapeStamp = 0;  // new whenever the Bullet object or its shape is replaced or rebuilt
};

inline Entry* EntryOf(const btCollisionObject* o) { return static_cast<Entry*>(o->getUserPointer()); }

struct ColliderState : Entry {
  Collider* collider = nullptr;
  const Object* gameObject = nullptr;  // the collider's, read at every sync
  const Transform* transform = nullptr;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;  // when not part of a body's compound
  int childIndex = -1;                        // index in the owner's compound, or -1
  WorldShape lastShape;
  Mat4 lastMatrix{0};
  uint64_t lastVersion = 0;  // of the transform, when lastMatrix was read
  Mat4 lastRelative{0};  // compound children: pose relative to the body's object
  const Transform* lastParent = nullptr;
  int layer = 0;
  bool rebuild = false;
  bool refilter = false;
};

struct BodyState : Entry {
  RigidBody* rigidBody = nullptr;
  btCompoundShape compound{false};
  btSphereShape placeholder{0.01f};
  btDefaultMotionState motion;
  std::unique_ptr<btRigidBody> rb;
  std::vector<ColliderState*> children;
  Vec3 com{0};  // centre of mass in the object's rotated frame
  Mat4 lastMatrix{0};
  uint64_t lastVersion = 0;
  bool compoundDirty = true;
  bool hasMove = false;
  bool hasTurn = false;
  Vec3 movePosition{0};
  Quat moveRotation{1, 0, 0, 0};
};

}  // namespace Platform::PhysicsInternal
