/*
 * Keeps a tree of local poses and works out world matrices only when something reads them. A
 * setter that changes a value moves the version on, tells the watchers and marks the whole subtree
 * through MarkDirty; LocalToWorld later rebuilds the matrix from the parent's and caches it. World
 * setters convert into the parent's space and go through the local setters, while world rotation
 * and lossy scale are gathered up the parent chain instead of being taken from the matrix.
 */
#include "platform/core/Transform.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Object.h"

namespace Platform {

void Transform::MarkDirty() {
  // Children of a dirty transform are dirty already, and their versions moved on when they got
  // dirty: nobody has read their matrices since.
  if (dirty_) return;
  dirty_ = true;
  ++version_;
  if (watchers_) TellMoved();
  for (Transform* c : children_) c->MarkDirty();
}

void Transform::TellMoved() {
  // The link is read after the call, so a watcher that removed itself inside WorldChanged would
  // end the walk early.
  for (TransformWatcher* w = watchers_; w; w = w->nextWatcher_) w->WorldChanged();
}

void Transform::TellLinksChanged() {
  for (TransformWatcher* w = watchers_; w; w = w->nextWatcher_) w->LinksChanged();
}

void Transform::AddWatcher(TransformWatcher& w) const {
  // A watcher holds a single link, so it can be in one transform's list at a time, and only once.
  w.nextWatcher_ = watchers_;
  watchers_ = &w;
}

void Transform::RemoveWatcher(TransformWatcher& w) const {
  for (TransformWatcher** p = &watchers_; *p; p = &(*p)->nextWatcher_)
    if (*p == &w) {
      *p = w.nextWatcher_;
      w.nextWatcher_ = nullptr;
      return;
    }
}

namespace {
// Bit for bit, so even the sign of a zero is kept as it was set.
template <class T>
bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}
}  // namespace

// Setting what is there already leaves the matrices, and whoever watches them, alone.
void Transform::SetLocalPosition(const Vec3& p) {
  if (SameBits(p, localPosition_)) return;
  localPosition_ = p;
  // An unread earlier change would make MarkDirty return early; clearing the flag makes each set
  // move the version on.
  dirty_ = false;
  MarkDirty();
}
void Transform::SetLocalRotation(const Quat& q) {
  const Quat n = glm::normalize(q);
  // Reading through LocalRotation() also settles pending angles, which would otherwise overwrite
  // the new rotation at the next read.
  if (SameBits(n, LocalRotation())) return;
  localRotation_ = n;
  fromEuler_ = false;
  dirty_ = false;
  MarkDirty();
}
// Angles that differ but round to the same rotation still move the version on: watchers compare
// the matrices they read, so that costs them a look and nothing more.
void Transform::SetLocalEulerAnglesLazily(const Vec3& degrees) {
  // After SetLocalRotation the stored angles are stale, so equal ones count as no change only
  // while fromEuler_ holds.
  if (fromEuler_ && SameBits(degrees, euler_)) return;
  euler_ = degrees;
  // Neither the rotation nor the matrix was read since the last angles: the version moved on
  // then, and the children and watchers heard of it.
  if (eulerPending_ && dirty_) return;
  fromEuler_ = true;
  eulerPending_ = true;
  dirty_ = false;
  MarkDirty();
}

void Transform::ResolveEuler() const {
  // The version stays put: the set that left the angles pending has already moved it on.
  localRotation_ = glm::normalize(QuatFromEuler(euler_));
  eulerPending_ = false;
}

void Transform::SetLocalScale(const Vec3& s) {
  if (SameBits(s, localScale_)) return;
  localScale_ = s;
  dirty_ = false;
  MarkDirty();
}

const Mat4& Transform::LocalToWorld() const {
  if (dirty_) {
    Mat4 local = glm::translate(Mat4(1), localPosition_) * glm::mat4_cast(LocalRotation()) *
                 glm::scale(Mat4(1), localScale_);
    // The recursion refreshes the ancestors first, so a clean transform never sits below a dirty
    // one, which MarkDirty relies on. With a parent at x = 1 scaled by 2, a child at local x = 3
    // lands at 1 + 2 * 3 = 7.
    world_ = parent_ ? parent_->LocalToWorld() * local : local;
    dirty_ = false;
  }
  return world_;
}

Mat4 Transform::WorldToLocal() const { return glm::inverse(LocalToWorld()); }

Vec3 Transform::Position() const { return Vec3(LocalToWorld()[3]); }

Quat Transform::Rotation() const {
  Quat q = LocalRotation();
  for (const Transform* p = parent_; p; p = p->parent_) q = p->LocalRotation() * q;
  return q;
}

Vec3 Transform::LossyScale() const {
  Vec3 s = localScale_;
  // Multiplies axis by axis and ignores rotations, so below a rotated, unevenly scaled parent it
  // is only an approximation.
  for (const Transform* p = parent_; p; p = p->parent_) s *= p->localScale_;
  return s;
}

void Transform::SetPosition(const Vec3& p) {
  SetLocalPosition(parent_ ? Vec3(parent_->WorldToLocal() * Vec4(p, 1)) : p);
}

void Transform::SetRotation(const Quat& q) {
  SetLocalRotation(parent_ ? glm::inverse(parent_->Rotation()) * q : q);
}

void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
  SetRotation(q);
  SetPosition(p);
}

Vec3 Transform::Forward() const { return Rotation() * Vec3(0, 0, 1); }
Vec3 Transform::Right() const { return Rotation() * Vec3(1, 0, 0); }
Vec3 Transform::Up() const { return Rotation() * Vec3(0, 1, 0); }

void Transform::LookAt(const Vec3& target, const Vec3& up) { SetRotation(LookRotation(target - Position(), up)); }

void Transform::Rotate(const Vec3& eulerDegrees) { SetLocalRotation(LocalRotation() * QuatFromEuler(eulerDegrees)); }

Vec3 Transform::TransformPoint(const Vec3& local) const { return Vec3(LocalToWorld() * Vec4(local, 1)); }
Vec3 Transform::InverseTransformPoint(const Vec3& world) const { return Vec3(WorldToLocal() * Vec4(world, 1)); }
// Only the rotation applies, so scale does not change the length.
Vec3 Transform::TransformDirection(const Vec3& local) const { return Rotation() * local; }
Vec3 Transform::InverseTransformDirection(const Vec3& world) const { return glm::inverse(Rotation()) * world; }

void Transform::DetachFromParent() {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  siblings.erase(std::find(siblings.begin(), siblings.end(), this));
  parent_ = nullptr;
  if (watchers_) TellLinksChanged();
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  // Checked before anything is unlinked, so a throw leaves the tree as it was; the walk starts at
  // the new parent itself, which also refuses this transform as its own parent.
  for (Transform* p = parent; p; p = p->parent_)
    if (p == this) throw std::invalid_argument("SetParent would make " + object_->Name() + " its own ancestor");
  // The world pose depends on the old parent chain, so it must be read before detaching.
  const Vec3 worldPos = Position();
  const Quat worldRot = Rotation();
  const Vec3 worldScale = LossyScale();
  DetachFromParent();
  parent_ = parent;
  if (parent) parent->children_.push_back(this);
  // A move between two parents tells watchers twice: DetachFromParent did so first, with no parent
  // set.
  if (watchers_) TellLinksChanged();
  if (worldPositionStays) {
    // World scale 6 under a parent of scale 2 becomes local scale 3.
    localScale_ = parent ? worldScale / parent->LossyScale() : worldScale;
    SetRotation(worldRot);
    SetPosition(worldPos);
  } else {
    // The local values stay, but the parent's matrix they are multiplied by is another one now.
    dirty_ = false;
    MarkDirty();
  }
  object_->RefreshActiveInHierarchy(parent ? parent->object_->ActiveInHierarchy() : true);
}

size_t Transform::SiblingIndex() const {
  if (!parent_) return 0;
  const auto& s = parent_->children_;
  return static_cast<size_t>(std::find(s.begin(), s.end(), this) - s.begin());
}

Transform* Transform::Root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  // Starts at this transform, so it counts as a child of itself.
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

Transform* Transform::Find(std::string_view childName) const {
  for (Transform* c : children_)
    if (c->object_->Name() == childName) return c;
  return nullptr;
}

}  // namespace Platform
