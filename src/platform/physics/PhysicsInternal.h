#pragma once
// Bullet-side bookkeeping shared by the physics sources; never included outside this folder.
#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "platform/core/Math.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace Platform::PhysicsInternal {

inline btVector3 ToBt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Quat FromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

struct BodyState;

/// Places in the world's collider or body list that need a look at the next sync, visited in
/// list order; it follows the list as items are added and erased.
class DirtyMarks {
 public:
  /// Room for one more item, unmarked.
  void Grow(size_t count) {
    if (words_.size() * 64 < count) words_.push_back(0);
  }
  void Mark(uint32_t i) { words_[i >> 6] |= uint64_t{1} << (i & 63); }
  /// Drops place i; the places after it move down by one, as the list's items do.
  void Erase(uint32_t i) {
    size_t w = i >> 6;
    const uint64_t below = (uint64_t{1} << (i & 63)) - 1;
    uint64_t shifted = (words_[w] & below) | ((words_[w] >> 1) & ~below);
    for (; w < words_.size(); ++w) {
      const uint64_t next = w + 1 < words_.size() ? words_[w + 1] : 0;
      words_[w] = shifted | (next << 63);
      shifted = next >> 1;
    }
  }
  /// Calls visit(i) for each marked place in rising order, marks made meanwhile above i
  /// included; the mark stays when visit returns true. Marks made at or below i wait.
  template <class Fn>
  void Visit(Fn&& visit) {
    for (size_t w = 0; w < words_.size(); ++w) {
      uint64_t passed = 0;
      while (const uint64_t bits = words_[w] & ~passed) {
        const int b = std::countr_zero(bits);
        const uint64_t bit = uint64_t{1} << b;
        passed |= bit | (bit - 1);
        if (!visit(static_cast<uint32_t>(w * 64 + static_cast<size_t>(b)))) words_[w] &= ~bit;
      }
    }
  }

 private:
  std::vector<uint64_t> words_;
};

/// What each sync must look at, by place in the world's lists.
struct DirtySets {
  DirtyMarks moved;     // colliders whose transform's version moved, or to refilter
  DirtyMarks relinked;  // colliders whose parent or layer may differ from the last seen
  DirtyMarks rebuilds;  // colliders to reattach
  DirtyMarks bodies;    // bodies moved, to move or to rebuild, or whose compound children moved
};

/// What the pair filter needs to know about a Bullet object (its user pointer).
struct Entry {
  bool isBody = false;
  bool isTrigger = false;
  BodyState* owner = nullptr;  // the body it moves with; null when fixed in the world
  uint32_t layerBits = 0;
  uint32_t collideMask = 0;
  uint64_t shapeStamp = 0;  // new whenever the Bullet object or its shape is replaced or rebuilt
  DirtySets* marks = nullptr;
  uint32_t index = 0;  // place in the world's collider or body list
};

inline Entry* EntryOf(const btCollisionObject* o) { return static_cast<Entry*>(o->getUserPointer()); }

struct ColliderState final : Entry, TransformWatcher {
  void WorldChanged() override;
  void LinksChanged() override { marks->relinked.Mark(index); }

  Collider* collider = nullptr;
  const Object* gameObject = nullptr;  // the collider's, read when its layer may have changed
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

struct BodyState final : Entry, TransformWatcher {
  void WorldChanged() override { marks->bodies.Mark(index); }
  void LinksChanged() override {}  // a body's own parent and layer enter none of its checks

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

// A compound child that moved may have moved on its body.
inline void ColliderState::WorldChanged() {
  marks->moved.Mark(index);
  if (childIndex != -1) marks->bodies.Mark(owner->index);
}

}  // namespace Platform::PhysicsInternal
