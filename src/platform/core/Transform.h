#pragma once
// Position, rotation and scale of an object, relative to its parent.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace Platform {

class Object;

/// Told about changes to the transforms it watches; the physics keeps its work to what moved.
class TransformWatcher {
 public:
  /// The world matrix may have changed: the transform's version moved on.
  virtual void WorldChanged() = 0;
  /// The parent, or the layer of the transform's object, was set.
  virtual void LinksChanged() = 0;

 protected:
  ~TransformWatcher() = default;

 private:
  friend class Transform;
  TransformWatcher* nextWatcher_ = nullptr;
};

class Transform {
 public:
  /// Local values, relative to the parent.
  const Vec3& LocalPosition() const { return localPosition_; }
  const Quat& LocalRotation() const {
    if (eulerPending_) ResolveEuler();
    return localRotation_;
  }
  const Vec3& LocalScale() const { return localScale_; }
  void SetLocalPosition(const Vec3& p);
  void SetLocalRotation(const Quat& q);
  void SetLocalScale(const Vec3& s);
  void SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(QuatFromEuler(degrees)); }
  /// The same rotation as SetLocalEulerAngles, worked out only when something reads it: for a
  /// pose set every frame and seldom read. The same angles again change nothing.
  void SetLocalEulerAnglesLazily(const Vec3& degrees);
  Vec3 LocalEulerAngles() const { return EulerFromQuat(LocalRotation()); }

  /// World values.
  Vec3 Position() const;
  Quat Rotation() const;
  Vec3 LossyScale() const;
  Vec3 EulerAngles() const { return EulerFromQuat(Rotation()); }
  void SetPosition(const Vec3& p);
  void SetRotation(const Quat& q);
  void SetEulerAngles(const Vec3& degrees) { SetRotation(QuatFromEuler(degrees)); }
  void SetPositionAndRotation(const Vec3& p, const Quat& q);

  /// World directions of the local axes.
  Vec3 Forward() const;
  Vec3 Right() const;
  Vec3 Up() const;
  /// Turns so the forward axis points at `target`.
  void LookAt(const Vec3& target, const Vec3& up = Vec3(0, 1, 0));
  /// Rotates by Euler angles in degrees about the local axes.
  void Rotate(const Vec3& eulerDegrees);
  void Translate(const Vec3& worldDelta) { SetPosition(Position() + worldDelta); }

  const Mat4& LocalToWorld() const;
  /// Changes whenever the world matrix may have: read with LocalToWorld(), the same value later
  /// means the same matrix, so a watcher can skip reading and comparing it.
  uint64_t WorldVersion() const { return version_; }
  Mat4 WorldToLocal() const;
  Vec3 TransformPoint(const Vec3& local) const;
  Vec3 InverseTransformPoint(const Vec3& world) const;
  Vec3 TransformDirection(const Vec3& local) const;
  Vec3 InverseTransformDirection(const Vec3& world) const;

  /// Hierarchy. With worldPositionStays the world pose is kept, else the local one.
  Transform* Parent() const { return parent_; }
  void SetParent(Transform* parent, bool worldPositionStays = true);
  size_t ChildCount() const { return children_.size(); }
  Transform* Child(size_t i) const { return children_[i]; }
  const std::vector<Transform*>& Children() const { return children_; }
  size_t SiblingIndex() const;
  Transform* Root();
  bool IsChildOf(const Transform& ancestor) const;
  /// First direct child with this name, or null.
  Transform* Find(std::string_view childName) const;

  Object& GetObject() const { return *object_; }

  /// Watchers hear of every version change and parent or layer change until removed.
  void AddWatcher(TransformWatcher& w) const;
  void RemoveWatcher(TransformWatcher& w) const;

 private:
  friend class Object;
  friend class Engine;
  explicit Transform(Object& owner) : object_(&owner) {}
  void MarkDirty();
  void DetachFromParent();
  void TellMoved();
  void TellLinksChanged();
  void ResolveEuler() const;

  Object* object_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPosition_{0};
  mutable Quat localRotation_{1, 0, 0, 0};  // filled in from euler_ on reading while eulerPending_
  Vec3 localScale_{1};
  Vec3 euler_{0};  // the angles of the last lazy set, while the rotation still comes from them
  mutable Mat4 world_{1};
  mutable bool dirty_ = true;
  mutable bool eulerPending_ = false;
  bool fromEuler_ = false;
  uint64_t version_ = 1;
  mutable TransformWatcher* watchers_ = nullptr;  // watching leaves the pose alone
};

}  // namespace Platform
