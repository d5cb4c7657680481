/*
 * Keeps a Bullet world in step with the engine's transforms, runs the fixed step and answers
 * overlap and ray queries. Component hooks add and remove records, while later shape, layer and
 * transform changes mostly leave marks that Sync turns into Bullet calls before a step or an
 * up-to-date query. FixedStep syncs, steps Bullet, writes poses back, moves carried triggers,
 * finds touches and last of all calls game code. Records point at each other and carry their list
 * index, so lists, indices and marks must change together. The static Physics functions forward to
 * the single current world.
 */
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <new>
#include <stdexcept>
#include <unordered_map>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Object.h"
#include "platform/physics/BulletPool.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/PhysicsTuning.h"

namespace Platform {

using namespace PhysicsInternal;

namespace {

PhysicsWorld* g_world = nullptr;
// Contacts with a gap up to this still count as touching, which absorbs rounding between shapes
// that just meet.
constexpr float kTouchTolerance = 1e-4f;

// A body is its own owner, and a trigger hanging on a body has that body as owner, so the first
// test also keeps a trigger from meeting the body that carries it. No owner means fixed in the
// world.
bool PairAllowed(const Entry& a, const Entry& b) {
  if (a.owner && a.owner == b.owner) return false;  // parts of one body never meet
  const bool aFixed = !a.owner, bFixed = !b.owner;
  if (aFixed && bFixed) return false;
  // Triggers ignore fixed geometry: a dumbbell on the floor must not cost a contact test.
  if ((a.isTrigger && bFixed && !b.isTrigger) || (b.isTrigger && aFixed && !a.isTrigger)) return false;
  // Both sides must agree. A body's bits and mask are the union over its children, so a body with
  // parts on layers 3 and 5 meets layer 7 as soon as one of the two may.
  return (a.collideMask & b.layerBits) && (b.collideMask & a.layerBits);
}

// Bullet asks this when a pair is about to enter its cache, not again while the pair stays there.
// A changed layer or mask therefore takes effect by removing the object and adding it back. Both
// casts rely on the user pointer being set before an object joins the world.
struct PairFilter final : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    return PairAllowed(*EntryOf(static_cast<btCollisionObject*>(p0->m_clientObject)),
                       *EntryOf(static_cast<btCollisionObject*>(p1->m_clientObject)));
  }
};

// Trigger pairs are tested after the step; the solver never needs their manifolds.
struct Dispatcher final : btCollisionDispatcher {
  using btCollisionDispatcher::btCollisionDispatcher;
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
    if (!a->hasContactResponse() || !b->hasContactResponse()) return false;
    return btCollisionDispatcher::needsCollision(a, b);
  }
};

// Fixed colliders and kinematic bodies stay where Sync put them, and their boxes are updated
// when they are added or moved; Bullet's own pass would recompute every object's box, twice a
// step. Only the bodies Bullet moves (asleep or not, as Bullet did) need it.
struct DynamicsWorld final : btDiscreteDynamicsWorld {
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  void updateAabbs() override {
    for (int i = 0; i < m_collisionObjects.size(); ++i)
      if (!m_collisionObjects[i]->isStaticOrKinematicObject()) updateSingleAabb(m_collisionObjects[i]);
  }
};

btTransform PoseOf(const Vec3& p, const Quat& q) { return btTransform(ToBt(q), ToBt(p)); }

// For a compound, Bullet's index is the child's place, which equals the place in `children`
// because RebuildCompound adds them in that order. An empty body still holds its placeholder at
// index 0, and the range check turns that into null. The query object has no entry and gives null
// as well.
Collider* ColliderFromWrapper(const btCollisionObjectWrapper* w, int index) {
  Entry* e = EntryOf(w->getCollisionObject());
  if (!e) return nullptr;
  if (!e->isBody) return static_cast<ColliderState*>(e)->collider;
  auto* b = static_cast<BodyState*>(e);
  if (index < 0 || index >= static_cast<int>(b->children.size())) return nullptr;
  return b->children[index]->collider;
}

Collider* ColliderFromObject(const btCollisionObject* o, int childIndex) {
  Entry* e = EntryOf(o);
  if (!e) return nullptr;
  if (!e->isBody) return static_cast<ColliderState*>(e)->collider;
  auto* b = static_cast<BodyState*>(e);
  if (childIndex < 0 || childIndex >= static_cast<int>(b->children.size())) return nullptr;
  return b->children[childIndex]->collider;
}

// Reads the collider's own layer. The callbacks' needsCollision sees just the union of a body's
// layers, so a hit on one child must be checked again here.
bool InMask(const Collider* c, uint32_t mask) { return (mask >> c->GetObject().Layer()) & 1u; }

// Sizes are floored at 1e-4 so that a flattened or zero-scaled collider still gives Bullet a shape
// with some volume.
std::unique_ptr<btCollisionShape> MakeShape(const WorldShape& s) {
  switch (s.kind) {
    case ShapeKind::Box: return std::make_unique<btBoxShape>(ToBt(glm::max(s.halfExtents, Vec3(1e-4f))));
    case ShapeKind::Sphere: return std::make_unique<btSphereShape>(std::max(s.radius, 1e-4f));
    case ShapeKind::Capsule: {
      // Bullet measures a capsule's height between the cap centres: radius 0.5 and halfSegment 0.5
      // give h = 1, for a full height of 2.
      const float r = std::max(s.radius, 1e-4f), h = 2 * s.halfSegment;
      if (s.axis == 0) return std::make_unique<btCapsuleShapeX>(r, h);
      if (s.axis == 2) return std::make_unique<btCapsuleShapeZ>(r, h);
      return std::make_unique<btCapsuleShape>(r, h);
    }
  }
  return nullptr;
}

// Compares only what the Bullet shape is made from. Centre and rotation are left out on purpose: a
// moved collider keeps its shape and just gets a new transform.
bool SameSize(const WorldShape& a, const WorldShape& b) {
  return a.kind == b.kind && a.halfExtents == b.halfExtents && a.radius == b.radius &&
         a.halfSegment == b.halfSegment && a.axis == b.axis;
}

bool NearlyEqual(const Mat4& a, const Mat4& b) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      if (std::abs(a[c][r] - b[c][r]) > 1e-5f) return false;
  return true;
}

// Pose of a collider's object on its body's object, from the local values in between. Taken
// from world matrices, a body far along the track would lose so much to rounding that its own
// collider seemed to move on it at every step, and the body was rebuilt (and woken) each time.
Mat4 PoseOnBody(const Transform& t, const Transform& body) {
  Mat4 m(1);
  // Each ancestor is multiplied on the left, so a collider two levels below gives local(parent) *
  // local(collider). The body's own local values stay out, and a collider on the body's object
  // gives the identity.
  for (const Transform* c = &t; c && c != &body; c = c->Parent())
    m = glm::translate(Mat4(1), c->LocalPosition()) * glm::mat4_cast(c->LocalRotation()) *
        glm::scale(Mat4(1), c->LocalScale()) * m;
  return m;
}

// Object pose without scale.
void ObjectPose(const Transform& t, Vec3& position, Quat& rotation) {
  position = Vec3(t.LocalToWorld()[3]);
  rotation = t.Rotation();
}

// Holds Refs rather than plain pointers because a callback may destroy a collider that a later
// touch names; DeliverEnters asks each Ref again before use. Ordering looks at the key alone.
struct Touch {
  uint64_t key;
  Ref<Collider> a;
  Ref<Collider> b;
  bool operator<(const Touch& o) const { return key < o.key; }
};

// The smaller id goes into the high half, so ids 7 and 3 give (3 << 32) | 7 in either order.
// Sorting by key then puts touches in an order that depends on ids and not on addresses.
uint64_t PairKey(const Collider* a, const Collider* b) {
  uint64_t x = a->Id(), y = b->Id();
  if (x > y) std::swap(x, y);
  return (x << 32) | y;
}

}  // namespace

// Member order matters: the world is built from pointers to the config, dispatcher, broadphase and
// solver above it, and members are destroyed in reverse, so it goes before them.
struct PhysicsWorld::Impl {
  btDefaultCollisionConfiguration config;
  Dispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  DynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  PairFilter filter;
  // Bit b of rows[a] is set when layers a and b may meet. The table is kept symmetric and starts
  // with every bit set.
  uint32_t rows[32];
  // Owned records. A record's index is its place here and also its bit in the moved, relinked and
  // rebuilds marks.
  std::vector<ColliderState*> colliders;
  std::vector<BodyState*> bodies;
  // The body on each transform that carries one, so finding a collider's body costs a look-up
  // per ancestor instead of a search of its components.
  std::unordered_map<const Transform*, BodyState*> bodyOn;
  DirtySets marks;  // all a sync has to visit; everything else would pass its checks untouched
  // Set when a body comes or goes or a collider's parent changes; the next Sync then looks up the
  // body of every collider again.
  bool attachDirty = false;
  bool refilterAll = false;

  btSphereShape queryShape{1.0f};
  btCollisionObject queryObject;

  std::vector<Touch> touching;
  // Sorted pair keys of the step before, searched to tell a new touch from a lasting one.
  std::vector<uint64_t> previous;
  std::vector<Touch> entered;
  // Rises with every new object or shape, so an object that lands at the address of a freed one
  // cannot match an old memo.
  uint64_t lastStamp = 0;

  // A trigger pair whose two objects kept their pose and shape touches as it did the step
  // before; a wall of resting bricks inside their wall's trigger then costs no contact tests.
  struct PairMemo {
    const btCollisionObject* a;
    const btCollisionObject* b;
    btTransform poseA, poseB;
    uint64_t stampA, stampB;
    size_t first, count;  // its touches in memoTouches
    bool Unchanged(const PairMemo& o) const {
      return a == o.a && b == o.b && stampA == o.stampA && stampB == o.stampB && poseA == o.poseA && poseB == o.poseB;
    }
    // std::less gives unrelated pointers a total order, which the plain operator does not promise.
    bool operator<(const PairMemo& o) const { return a != o.a ? std::less<>()(a, o.a) : std::less<>()(b, o.b); }
  };
  std::vector<PairMemo> memos, nextMemos;
  std::vector<Touch> memoTouches, nextMemoTouches;

  Impl() {
    std::fill(std::begin(rows), std::end(rows), 0xffffffffu);
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    world.setGravity(ToBt(PhysicsTuning::kDefaultGravity));
    queryObject.setCollisionShape(&queryShape);
  }

  ~Impl() {
    for (ColliderState* s : colliders) {
      // Watchers go before the records they point to. Clearing state_ matters just as much:
      // components may outlive the world, and their setters and destructors test that pointer
      // before they reach for it.
      s->transform->RemoveWatcher(*s);
      if (s->object) world.removeCollisionObject(s->object.get());
      s->collider->state_ = nullptr;
      delete s;
    }
    // FreeColliderState has already run the destructors of these, so just their memory is given
    // back.
    for (void* spare : spareColliders) ::operator delete(spare);
    for (BodyState* b : bodies) {
      b->rigidBody->GetTransform().RemoveWatcher(*b);
      world.removeRigidBody(b->rb.get());
      b->rigidBody->state_ = nullptr;
      delete b;
    }
  }

  uint32_t MaskOfLayer(int layer) const { return rows[layer]; }

  // Colliders come and go with every ragdoll switch and every copy woken or hidden: their
  // records are reused rather than allocated each time.
  std::vector<void*> spareColliders;
  // Spare records are released through the plain operator delete, which matches plain new only
  // while the type needs no extra alignment.
  static_assert(alignof(ColliderState) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
  ColliderState* NewColliderState() {
    if (spareColliders.empty()) return new ColliderState;
    void* at = spareColliders.back();
    spareColliders.pop_back();
    return new (at) ColliderState;
  }
  void FreeColliderState(ColliderState* s) {
    s->~ColliderState();
    spareColliders.push_back(s);
  }

  void Rebuild(ColliderState& s) {
    // The flag is kept beside the mark because the attachment pass may reattach the collider
    // first; the later visit then finds the flag cleared and skips it.
    s.rebuild = true;
    marks.rebuilds.Mark(s.index);
  }

  void DirtyCompound(BodyState& b) {
    b.compoundDirty = true;
    marks.bodies.Mark(b.index);
  }

  // A fixed collider gets a new Bullet object; a body's child makes its compound rebuilt.
  void Refilter(ColliderState& s) {
    // childIndex is -1 outside a compound, -2 when joined but not yet placed, and 0 or more once
    // placed. Membership tests must therefore compare with -1 and not with 0.
    if (s.childIndex != -1) {
      DirtyCompound(*s.owner);
    } else {
      s.refilter = true;
      marks.moved.Mark(s.index);
    }
  }

  // Bullet's add leaves the contact margin out of the new box, and a fixed object gets no other
  // until it moves.
  void AddToWorld(btCollisionObject& o) {
    // Bullet's own group and mask are left wide open, so PairFilter alone decides which pairs
    // exist.
    world.addCollisionObject(&o, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    world.updateSingleAabb(&o);
  }
  void AddToWorld(btRigidBody& rb) {
    world.addRigidBody(&rb, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    world.updateSingleAabb(&rb);
  }

  // ---- colliders ------------------------------------------------------------------------------

  void AddCollider(Collider& c) {
    ColliderState* s = NewColliderState();
    s->collider = &c;
    s->gameObject = &c.GetObject();
    s->transform = &c.GetTransform();
    s->marks = &marks;
    // The index has to equal the record's place after the push below, since marks are set through
    // it.
    s->index = static_cast<uint32_t>(colliders.size());
    c.state_ = s;
    colliders.push_back(s);  // attached at the next sync
    // Room must exist before a mark is made: 64 colliders share one word, and the 65th adds a
    // second.
    marks.moved.Grow(colliders.size());
    marks.relinked.Grow(colliders.size());
    marks.rebuilds.Grow(colliders.size());
    marks.relinked.Mark(s->index);  // its layer and parent are not known yet
    Rebuild(*s);
    // Added last, as a transform change calls straight back into code that uses marks and index.
    s->transform->AddWatcher(*s);
  }

  void RemoveCollider(Collider& c) {
    ColliderState* s = c.state_;
    s->transform->RemoveWatcher(*s);
    // Runs while the index is still valid, since it may mark the owning body and needs the
    // record's shape and object.
    Detach(*s);
    const uint32_t i = s->index;
    colliders.erase(colliders.begin() + i);
    // The marks shift just as the list does: erasing place 2 of 5 moves places 3 and 4 to 2 and 3,
    // and each mark set drops the same bit. Skipping one of them would leave marks pointing at the
    // neighbour.
    for (size_t j = i; j < colliders.size(); ++j) colliders[j]->index = static_cast<uint32_t>(j);
    marks.moved.Erase(i);
    marks.relinked.Erase(i);
    marks.rebuilds.Erase(i);
    c.state_ = nullptr;
    FreeColliderState(s);
  }

  BodyState* FindBody(const Collider& c) const {
    // The walk starts at the collider's own transform, so the nearest body wins. Just bodies now
    // in the world are in the map; a disabled one is passed over and a body higher up may take its
    // colliders.
    if (bodyOn.empty()) return nullptr;
    for (const Transform* t = &c.GetTransform(); t; t = t->Parent())
      if (const auto found = bodyOn.find(t); found != bodyOn.end()) return found->second;
    return nullptr;
  }

  void Detach(ColliderState& s) {
    // Does nothing on a record that is not attached, so Reattach can use it for a collider that
    // has just joined.
    if (s.childIndex != -1) {
      BodyState& b = *s.owner;
      b.compound.removeChildShape(s.shape.get());
      b.children.erase(std::find(b.children.begin(), b.children.end(), &s));
      DirtyCompound(b);
      // The compound is never left empty: the placeholder comes back when the last child leaves.
      if (b.children.empty()) b.compound.addChildShape(btTransform::getIdentity(), &b.placeholder);
    }
    // The object leaves the world before it is destroyed, and the shape is freed after it, so
    // Bullet never holds a pointer to either once it is gone.
    if (s.object) {
      world.removeCollisionObject(s.object.get());
      s.object.reset();
    }
    s.shape.reset();
    s.owner = nullptr;
    s.childIndex = -1;
  }

  void Attach(ColliderState& s) {
    Collider& c = *s.collider;
    const Transform& t = c.GetTransform();
    // Three outcomes follow: a solid collider under a body joins its compound, a trigger under a
    // body becomes a kinematic object of its own that follows it, and everything else becomes a
    // static object.
    BodyState* body = FindBody(c);
    s.owner = body;
    s.isTrigger = c.IsTrigger();
    s.layer = c.GetObject().Layer();
    s.layerBits = 1u << s.layer;
    s.collideMask = MaskOfLayer(s.layer);
    s.lastParent = t.Parent();
    s.lastMatrix = t.LocalToWorld();
    s.lastVersion = t.WorldVersion();
    s.lastShape = c.GetWorldShape();
    s.shape = MakeShape(s.lastShape);
    s.rebuild = false;
    s.refilter = false;
    if (body && !s.isTrigger) {
      // Joins the body's compound; the compound is rebuilt before the next step or query.
      if (body->children.empty()) body->compound.removeChildShape(&body->placeholder);
      body->children.push_back(&s);
      // Not -1, so other code already treats it as a member, while the real index is given when
      // the compound is built.
      s.childIndex = -2;  // placed by RebuildCompound
      DirtyCompound(*body);
      return;
    }
    s.object = std::make_unique<btCollisionObject>();
    s.object->setCollisionShape(s.shape.get());
    int flags = body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (s.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    s.object->setCollisionFlags(flags);
    s.object->setActivationState(DISABLE_DEACTIVATION);
    s.object->setFriction(PhysicsTuning::kFriction);
    // The cast to Entry comes before the pointer turns into void*, because EntryOf casts back to
    // Entry and a record has a second base.
    s.object->setUserPointer(static_cast<Entry*>(&s));
    s.shapeStamp = ++lastStamp;
    // Set before the object is added, so its first broadphase box is at the right place.
    s.object->setWorldTransform(PoseOf(s.lastShape.center, s.lastShape.rotation));
    AddToWorld(*s.object);
  }

  void Reattach(ColliderState& s) {
    Detach(s);
    Attach(s);
  }

  // ---- bodies ---------------------------------------------------------------------------------

  void AddBody(RigidBody& r) {
    auto* b = new BodyState;
    b->isBody = true;
    b->owner = b;
    b->rigidBody = &r;
    // Colliders attach at the next sync, so the body starts on the placeholder; Bullet needs some
    // shape from the beginning.
    b->compound.addChildShape(btTransform::getIdentity(), &b->placeholder);
    Vec3 p;
    Quat q;
    ObjectPose(r.GetTransform(), p, q);
    b->motion.setWorldTransform(PoseOf(p, q));
    btRigidBody::btRigidBodyConstructionInfo info(r.mass_, &b->motion, &b->compound);
    info.m_friction = PhysicsTuning::kFriction;
    info.m_rollingFriction = PhysicsTuning::kRollingFriction;
    info.m_spinningFriction = PhysicsTuning::kRollingFriction;
    info.m_linearDamping = PhysicsTuning::kLinearDamping;
    info.m_angularDamping = PhysicsTuning::kAngularDamping;
    b->rb = std::make_unique<btRigidBody>(info);
    b->rb->setUserPointer(static_cast<Entry*>(b));
    b->shapeStamp = ++lastStamp;
    b->lastMatrix = r.GetTransform().LocalToWorld();
    b->lastVersion = r.GetTransform().WorldVersion();
    b->marks = &marks;
    b->index = static_cast<uint32_t>(bodies.size());
    r.state_ = b;
    bodies.push_back(b);
    bodyOn.try_emplace(&r.GetTransform(), b);  // a second body on one object stays second
    marks.bodies.Grow(bodies.size());
    marks.bodies.Mark(b->index);  // its compound is built at the next sync
    r.GetTransform().AddWatcher(*b);
    ApplyBodyType(*b);
    // RemoveBody stores both velocities in the component, so a body that is disabled and enabled
    // again goes on with the motion it had.
    b->rb->setLinearVelocity(ToBt(r.velocity_));
    b->rb->setAngularVelocity(ToBt(r.angularVelocity_));
    ApplyFreeze(*b);
    AddToWorld(*b->rb);
    ApplyGravity(*b);
    attachDirty = true;  // colliders below may now belong to this body
  }

  void RemoveBody(RigidBody& r) {
    BodyState* b = r.state_;
    r.velocity_ = FromBt(b->rb->getLinearVelocity());
    r.angularVelocity_ = FromBt(b->rb->getAngularVelocity());
    // Triggers carried by the body are included, as they have it as owner too. Each is detached
    // while the body still exists and marked, so the next sync gives it another body or fixes it
    // in the world.
    for (ColliderState* s : colliders)
      if (s->owner == b) {
        Detach(*s);
        Rebuild(*s);
      }
    r.GetTransform().RemoveWatcher(*b);
    world.removeRigidBody(b->rb.get());
    const uint32_t i = b->index;
    bodies.erase(bodies.begin() + i);
    for (size_t j = i; j < bodies.size(); ++j) bodies[j]->index = static_cast<uint32_t>(j);
    // When the leaving body was the one registered for its transform, another body on the same
    // object takes its place; otherwise the colliders there would find none.
    if (const auto on = bodyOn.find(&r.GetTransform()); on != bodyOn.end() && on->second == b) {
      bodyOn.erase(on);
      for (BodyState* other : bodies)
        if (&other->rigidBody->GetTransform() == &r.GetTransform()) {
          bodyOn.emplace(&r.GetTransform(), other);
          break;
        }
    }
    // Comes after the detaching above, which may have marked this very place; the mark must not
    // pass to the body that moves into it.
    marks.bodies.Erase(i);
    r.state_ = nullptr;
    delete b;
    attachDirty = true;
  }

  void ApplyBodyType(BodyState& b) {
    btRigidBody& rb = *b.rb;
    RigidBody& r = *b.rigidBody;
    int flags = rb.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (r.isKinematic_) {
      rb.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
      // Bullet expects a kinematic body to have no mass, and it is kept awake so that moves from
      // the game are always noticed.
      rb.setMassProps(0, btVector3(0, 0, 0));
      rb.setActivationState(DISABLE_DEACTIVATION);
    } else {
      // Read before the flags change, since the answer comes from those flags.
      const bool wasKinematic = rb.isKinematicObject();
      rb.setCollisionFlags(flags);
      btVector3 inertia(0, 0, 0);
      // Bullet takes a mass of 0 to mean static, so a dynamic body keeps at least a tiny one.
      const float mass = std::max(r.mass_, 1e-4f);
      b.compound.calculateLocalInertia(mass, inertia);
      rb.setMassProps(mass, inertia);
      if (wasKinematic) {
        rb.setLinearVelocity(btVector3(0, 0, 0));
        rb.setAngularVelocity(btVector3(0, 0, 0));
        // Must be the forced call: the plain setter refuses to leave DISABLE_DEACTIVATION, and the
        // body could then never fall asleep.
        rb.forceActivationState(ACTIVE_TAG);
      }
    }
    rb.updateInertiaTensor();
    ApplyGravity(b);
  }

  void ApplyGravity(BodyState& b) {
    btRigidBody& rb = *b.rb;
    if (b.rigidBody->useGravity_) {
      rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
      rb.setGravity(world.getGravity());
    } else {
      // Setting zero gravity is not enough. Without this flag Bullet hands the body the world's
      // gravity whenever it is added or that gravity changes.
      rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
      rb.setGravity(btVector3(0, 0, 0));
    }
  }

  void ApplyFreeze(BodyState& b) {
    const bool* f = b.rigidBody->freeze_;
    // A factor of 0 cancels turning about that axis, 1 leaves it free.
    b.rb->setAngularFactor(btVector3(f[0] ? 0 : 1, f[1] ? 0 : 1, f[2] ? 0 : 1));
  }

  void RebuildCompound(BodyState& b) {
    b.compoundDirty = false;
    const Transform& bt = b.rigidBody->GetTransform();
    Vec3 p;
    Quat q;
    ObjectPose(bt, p, q);
    const Quat inv = glm::inverse(q);
    while (b.compound.getNumChildShapes() > 0) b.compound.removeChildShapeByIndex(b.compound.getNumChildShapes() - 1);
    // The offset, bits and mask are summed afresh from the children, so a child that left takes
    // its layers with it.
    b.com = Vec3(0);
    b.layerBits = 0;
    b.collideMask = 0;
    float smallest = 1e9f;
    for (ColliderState* s : b.children) {
      s->lastShape = s->collider->GetWorldShape();
      // Replaces and frees the old shape, which is allowed only because the compound was emptied
      // above.
      s->shape = MakeShape(s->lastShape);
      s->lastMatrix = s->collider->GetTransform().LocalToWorld();
      s->lastVersion = s->collider->GetTransform().WorldVersion();
      s->lastRelative = PoseOnBody(s->collider->GetTransform(), bt);
      // Just the rotation is undone. Scale stays in the offset, since Bullet's transforms cannot
      // carry it.
      b.com += inv * (s->lastShape.center - p);
      b.layerBits |= s->layerBits;
      b.collideMask |= s->collideMask;
      const WorldShape& w = s->lastShape;
      const float size = w.kind == ShapeKind::Box ? std::min({w.halfExtents.x, w.halfExtents.y, w.halfExtents.z}) : w.radius;
      smallest = std::min(smallest, size);
    }
    if (b.children.empty()) {
      b.compound.addChildShape(btTransform::getIdentity(), &b.placeholder);
    } else {
      // The mean of the shape centres, unweighted by size: children at heights 0 and 2 give 1, and
      // they are then placed at -1 and +1 around it.
      b.com /= static_cast<float>(b.children.size());
      for (size_t i = 0; i < b.children.size(); ++i) {
        ColliderState* s = b.children[i];
        const Vec3 local = inv * (s->lastShape.center - p) - b.com;
        b.compound.addChildShape(PoseOf(local, inv * s->lastShape.rotation), s->shape.get());
        s->childIndex = static_cast<int>(i);
      }
      // Fast throws must not pass through floors.
      b.rb->setCcdMotionThreshold(smallest * 0.5f);
      // With a smallest half size of 0.25, the sweep sets in once a step moves the body more than
      // 0.125, using a sphere of radius 0.2 that fits inside the thinnest part.
      b.rb->setCcdSweptSphereRadius(smallest * 0.8f);
    }
    b.compound.recalculateLocalAabb();
    b.shapeStamp = ++lastStamp;
    // The order counts: inertia is computed from the finished compound, the pose from the new
    // centre of mass, and re-adding last puts the new layer bits before the pair filter.
    ApplyBodyType(b);
    Teleport(b, p, q);
    Readd(b);
  }

  void Readd(BodyState& b) {
    // Removing and adding drops the body's cached pairs, so the filter is asked again. Adding may
    // also hand the body world gravity, so its own setting follows, and both velocities are put
    // back as they were.
    const btVector3 v = b.rb->getLinearVelocity(), w = b.rb->getAngularVelocity();
    world.removeRigidBody(b.rb.get());
    AddToWorld(*b.rb);
    ApplyGravity(b);
    b.rb->setLinearVelocity(v);
    b.rb->setAngularVelocity(w);
  }

  void Teleport(BodyState& b, const Vec3& p, const Quat& q) {
    // Bullet's origin for a body is its centre of mass, so the offset is added here and taken off
    // again in WriteBack.
    const btTransform t = PoseOf(p + q * b.com, q);
    // The motion state needs the pose too, because Bullet reads a kinematic body's position from
    // there at each step.
    b.motion.setWorldTransform(t);
    b.rb->setWorldTransform(t);
    // A kinematic body keeps its old interpolation pose, from which Bullet derives the speed it
    // pushes others with. A dynamic one is moved outright, without that difference, and woken so
    // that it reacts to its new surroundings.
    if (!b.rigidBody->isKinematic_) {
      b.rb->setInterpolationWorldTransform(t);
      b.rb->activate(true);
    }
    if (b.rb->getBroadphaseHandle()) world.updateSingleAabb(b.rb.get());
  }

  // ---- keeping Bullet in step with the transforms ---------------------------------------------

  // Each pass visits only the marked items, in list order: the others would pass its checks
  // without a call, so Bullet gets the same calls in the same order as from a walk over all.
  void Sync() {
    // A collider whose parent differs from the one it was attached under keeps asking for the
    // attachment pass until it is reattached or put back.
    marks.relinked.Visit([&](uint32_t i) {
      ColliderState* s = colliders[i];
      const Object& o = *s->gameObject;
      // Returned below, so the mark stays for as long as the parent differs; Attach records the
      // new parent and ends it.
      const bool reparented = s->transform->Parent() != s->lastParent;
      if (reparented) attachDirty = true;
      if (o.Layer() != s->layer) {
        s->layer = o.Layer();
        s->layerBits = 1u << s->layer;
        s->collideMask = MaskOfLayer(s->layer);
        Refilter(*s);
      }
      return reparented;
    });
    // A changed layer table touches every mask, and cached pairs were judged by the old one, so
    // everything is filtered anew.
    if (refilterAll) {
      refilterAll = false;
      for (ColliderState* s : colliders) {
        s->collideMask = MaskOfLayer(s->layer);
        Refilter(*s);
      }
      for (BodyState* b : bodies) DirtyCompound(*b);
    }
    if (attachDirty) {
      attachDirty = false;
      for (ColliderState* s : colliders) {
        BodyState* want = FindBody(*s->collider);
        const bool inCompound = s->childIndex != -1;
        const bool wantCompound = want && !s->collider->IsTrigger();
        // Colliders whose body and role are unchanged are left alone, which spares resting bodies
        // a rebuild when some other body appears.
        if (s->rebuild || want != s->owner || inCompound != wantCompound) Reattach(*s);
      }
    }
    marks.rebuilds.Visit([&](uint32_t i) {
      if (colliders[i]->rebuild) Reattach(*colliders[i]);
      return false;
    });
    // Bodies come first: a queued move shifts the transforms below the body, and the collider pass
    // then carries the triggers among them along in the same sync.
    SyncBodies();
    SyncColliders();
  }

  // A body moved here moves what hangs below it: marks above this one are seen in this pass,
  // as the walk over all saw them, and those below wait for the next.
  void SyncBodies() {
    marks.bodies.Visit([&](uint32_t i) {
      BodyState* b = bodies[i];
      RigidBody& r = *b->rigidBody;
      Transform& t = r.GetTransform();
      // A queued move or turn goes into the transform first and reaches Bullet through the
      // ordinary change check below. When just one of them is queued, the other half keeps its
      // present value.
      if (b->hasMove || b->hasTurn) {
        Vec3 p;
        Quat q;
        ObjectPose(t, p, q);
        t.SetPositionAndRotation(b->hasMove ? b->movePosition : p, b->hasTurn ? b->moveRotation : q);
        b->hasMove = b->hasTurn = false;
      }
      const Mat4& m = t.LocalToWorld();
      if (!b->compoundDirty) {
        for (ColliderState* s : b->children) {
          const Transform& ct = *s->transform;
          // Checks run from cheap to dear: version, then matrix, then pose on the body. If the
          // whole body moves by 10 units, a child's matrix changes but its pose on the body does
          // not, and nothing is rebuilt.
          if (ct.WorldVersion() == s->lastVersion) continue;
          const Mat4& cm = ct.LocalToWorld();
          s->lastVersion = ct.WorldVersion();
          if (cm == s->lastMatrix) continue;
          s->lastMatrix = cm;
          if (!NearlyEqual(PoseOnBody(ct, t), s->lastRelative) || !SameSize(s->collider->GetWorldShape(), s->lastShape)) {
            b->compoundDirty = true;
            break;
          }
        }
      }
      // A rebuild already places the body at its transform, so the plain teleport is needed only
      // without one.
      if (b->compoundDirty) RebuildCompound(*b);
      else if (t.WorldVersion() != b->lastVersion && m != b->lastMatrix) {
        Vec3 p;
        Quat q;
        ObjectPose(t, p, q);
        Teleport(*b, p, q);
      }
      b->lastMatrix = m;
      b->lastVersion = t.WorldVersion();
      return false;  // what this visit moved itself, it has seen
    });
  }

  void SyncColliders() {
    marks.moved.Visit([&](uint32_t i) {
      ColliderState* s = colliders[i];
      // Compound children have no object of their own; SyncBodies has dealt with them.
      if (!s->object) return false;
      const Transform& t = *s->transform;
      if (t.WorldVersion() == s->lastVersion && !s->refilter) return false;
      const Mat4& m = t.LocalToWorld();
      s->lastVersion = t.WorldVersion();
      if (m == s->lastMatrix && !s->refilter) return false;
      s->lastMatrix = m;
      const WorldShape ws = s->collider->GetWorldShape();
      if (!SameSize(ws, s->lastShape) || s->refilter) {
        s->refilter = false;
        // The object is taken out before its shape is swapped, and adding it back gives it fresh
        // pairs, which a refilter depends on. The new stamp also keeps FindTouches from reusing
        // old touches.
        world.removeCollisionObject(s->object.get());
        s->shape = MakeShape(ws);
        s->object->setCollisionShape(s->shape.get());
        s->shapeStamp = ++lastStamp;
        s->object->setWorldTransform(PoseOf(ws.center, ws.rotation));
        AddToWorld(*s->object);
      } else {
        s->object->setWorldTransform(PoseOf(ws.center, ws.rotation));
        // The box must be updated by hand, as updateAabbs passes over static and kinematic
        // objects.
        world.updateSingleAabb(s->object.get());
      }
      s->lastShape = ws;
      return false;
    });
  }

  void WriteBack() {
    for (BodyState* b : bodies) {
      // Kinematic bodies are led by their transform, and sleeping ones have not moved since they
      // were last written.
      if (b->rigidBody->isKinematic_ || !b->rb->isActive()) continue;
      const btTransform& bt = b->rb->getWorldTransform();
      const Quat q = FromBt(bt.getRotation());
      Transform& t = b->rigidBody->GetTransform();
      t.SetPositionAndRotation(FromBt(bt.getOrigin()) - q * b->com, q);
      // Recorded so that the next sync does not take the step's own result for a move by the game,
      // which would teleport and wake the body every time.
      b->lastMatrix = t.LocalToWorld();
      b->lastVersion = t.WorldVersion();
    }
  }

  // ---- triggers -------------------------------------------------------------------------------

  struct PairTest final : btCollisionWorld::ContactResultCallback {
    std::vector<Touch>* out = nullptr;
    // FindTouches has applied the pair rules before it asks for contacts, so no second filter is
    // needed.
    bool needsCollision(btBroadphaseProxy*) const override { return true; }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1) override {
      if (cp.getDistance() > kTouchTolerance) return 0;
      Collider* a = ColliderFromWrapper(w0, i0);
      Collider* b = ColliderFromWrapper(w1, i1);
      // One body may bring many children into the test; a touch counts if at least one of the two
      // colliders is a trigger.
      if (a && b && a != b && (a->IsTrigger() || b->IsTrigger())) out->push_back({PairKey(a, b), a, b});
      return 0;
    }
  };

  void FindTouches() {
    touching.clear();
    PairTest test;
    test.out = &touching;
    btBroadphasePairArray& pairs = broadphase.getOverlappingPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) {
      auto* a = static_cast<btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject);
      auto* b = static_cast<btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject);
      const Entry& ea = *EntryOf(a);
      const Entry& eb = *EntryOf(b);
      if (!ea.isTrigger && !eb.isTrigger) continue;
      if (!PairAllowed(ea, eb)) continue;
      // Describes the pair as it stands now. If the stored memo matches in poses and stamps, its
      // touches are copied; otherwise Bullet computes the contacts.
      const PairMemo now{a, b, a->getWorldTransform(), b->getWorldTransform(), ea.shapeStamp, eb.shapeStamp, 0, 0};
      const auto known = std::lower_bound(memos.begin(), memos.end(), now);
      const size_t before = touching.size();
      if (known != memos.end() && known->Unchanged(now)) {
        const auto first = memoTouches.begin() + static_cast<std::ptrdiff_t>(known->first);
        touching.insert(touching.end(), first, first + static_cast<std::ptrdiff_t>(known->count));
      } else {
        world.contactPairTest(a, b, test);
      }
      // Pairs without touches are remembered too, with a count of 0, so a resting pair whose boxes
      // overlap but whose shapes do not is not tested again either.
      PairMemo& memo = nextMemos.emplace_back(now);
      memo.first = nextMemoTouches.size();
      memo.count = touching.size() - before;
      nextMemoTouches.insert(nextMemoTouches.end(), touching.begin() + static_cast<std::ptrdiff_t>(before), touching.end());
    }
    std::sort(nextMemos.begin(), nextMemos.end());  // by objects, for the next step's look-ups
    std::swap(memos, nextMemos);
    // The lists change places instead of being copied, and the clearing below keeps their storage
    // for the next step.
    std::swap(memoTouches, nextMemoTouches);
    nextMemos.clear();
    nextMemoTouches.clear();
    std::sort(touching.begin(), touching.end());
    // Several contact points or children can report the same two colliders; after sorting, equal
    // keys are neighbours and one of them stays.
    touching.erase(std::unique(touching.begin(), touching.end(),
                               [](const Touch& x, const Touch& y) { return x.key == y.key; }),
                   touching.end());
  }

  void DeliverEnters(Engine& engine) {
    entered.clear();
    // With A and B touching before and B and C now, only C is entered. A pair that parts for one
    // step and meets again enters again.
    for (const Touch& t : touching)
      if (!std::binary_search(previous.begin(), previous.end(), t.key)) entered.push_back(t);
    // Replaced before any callback runs. Keys are copied in sorted order, which the binary search
    // above needs next time.
    previous.clear();
    for (const Touch& t : touching) previous.push_back(t.key);
    // The world is not touched while game code reacts; a callback may disable or destroy anything.
    for (const Touch& t : entered) {
      Collider* a = t.a.Get();
      Collider* b = t.b.Get();
      if (!a || !b || a->GetObject().IsDestroyed() || b->GetObject().IsDestroyed()) continue;
      engine.DeliverTriggerEnter(a->GetObject(), *b);
      // Both are asked for again, because the first delivery may have destroyed either of them
      // before the second collider's side is told.
      a = t.a.Get();
      b = t.b.Get();
      if (!a || !b || a->GetObject().IsDestroyed() || b->GetObject().IsDestroyed()) continue;
      engine.DeliverTriggerEnter(b->GetObject(), *a);
    }
  }

  // ---- queries --------------------------------------------------------------------------------

  struct OverlapTest final : btCollisionWorld::ContactResultCallback {
    Collider** out = nullptr;
    int capacity = 0;
    int count = 0;
    uint32_t mask = 0;
    const btCollisionObject* query = nullptr;
    bool needsCollision(btBroadphaseProxy* p) const override {
      return (EntryOf(static_cast<btCollisionObject*>(p->m_clientObject))->layerBits & mask) != 0;
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1) override {
      // Once the array is full, further contacts are ignored, so which colliders are reported then
      // depends on Bullet's order.
      if (cp.getDistance() > kTouchTolerance || count >= capacity) return 0;
      // Bullet may pass the query sphere as either of the two objects, so the collider is looked
      // for on the other side.
      Collider* c = w0->getCollisionObject() == query ? ColliderFromWrapper(w1, i1) : ColliderFromWrapper(w0, i0);
      if (!c || !InMask(c, mask)) return 0;
      // One collider can yield several contact points but takes just one slot.
      for (int i = 0; i < count; ++i)
        if (out[i] == c) return 0;
      out[count++] = c;
      return 0;
    }
  };

  struct RayTest final : btCollisionWorld::RayResultCallback {
    std::vector<RaycastHit>* hits = nullptr;
    uint32_t mask = 0;
    btVector3 from, to;
    float length = 0;
    bool needsCollision(btBroadphaseProxy* p) const override {
      return (EntryOf(static_cast<btCollisionObject*>(p->m_clientObject))->layerBits & mask) != 0;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
      // For a compound, Bullet puts the child's index into the triangle index; a single shape has
      // no such info and needs none.
      const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
      Collider* c = ColliderFromObject(r.m_collisionObject, child);
      if (!c || !InMask(c, mask)) return m_closestHitFraction;
      btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                       : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      for (RaycastHit& h : *hits)
        if (h.collider == c) {
          // Each collider keeps its nearest hit. Distance is the fraction times the ray's length:
          // 0.25 on a ray of 40 gives 10.
          if (r.m_hitFraction * length < h.distance) h = {c, FromBt(from.lerp(to, r.m_hitFraction)), FromBt(n), r.m_hitFraction * length};
          return m_closestHitFraction;
        }
      hits->push_back({c, FromBt(from.lerp(to, r.m_hitFraction)), FromBt(n), r.m_hitFraction * length});
      return m_closestHitFraction;  // stays 1: keep collecting
    }
  };
};

// ---------------------------------------------------------------------------------------------

namespace {
// Before any Bullet object of the first world exists.
std::unique_ptr<PhysicsWorld::Impl> MakeImpl() {
  UsePooledBulletAllocator();
  return std::make_unique<PhysicsWorld::Impl>();
}
}  // namespace

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine), impl_(MakeImpl()) {
  // Thrown before g_world or the engine is touched. The destructor does not run for an object
  // whose constructor threw, so the first world stays current.
  if (g_world) throw std::logic_error("Only one PhysicsWorld may exist at a time");
  g_world = this;
  engine_.AddSystem(*this);
}

PhysicsWorld::~PhysicsWorld() {
  engine_.RemoveSystem(*this);
  // Clears state_ on the components while Current still answers; after that none of their hooks
  // looks for a world.
  impl_.reset();
  g_world = nullptr;
}

PhysicsWorld* PhysicsWorld::Current() { return g_world; }

void PhysicsWorld::FixedStep(float dt) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  Impl& w = *impl_;
  w.Sync();
  w.world.stepSimulation(dt, 0, dt);  // exactly one step of dt
  // Must come before the trigger pass: moving the transforms is what marks the carried triggers as
  // moved.
  w.WriteBack();
  w.SyncColliders();  // triggers carried by bodies follow them before contacts are decided
  w.world.updateAabbs();
  // The pairs Bullet found inside the step belong to the poses before it, so they are worked out
  // again for where everything ended up.
  w.broadphase.calculateOverlappingPairs(&w.dispatcher);
  w.FindTouches();
  // The clock stops before the callbacks, so game code is not counted as physics time.
  stepTime_.seconds += std::chrono::duration<double>(Clock::now() - start).count();
  ++stepTime_.steps;
  w.DeliverEnters(engine_);
}

void PhysicsWorld::StepSimulationAlone(float dt) {
  // Runs one Bullet step and then puts every body back, with no sync before it and no transform
  // written after it. Pose, motion state, velocities, interpolation values and sleep state all
  // have to be restored, or the next real step would start from different values.
  Impl& w = *impl_;
  struct Saved {
    btTransform pose, interpolation, motion;
    btVector3 velocity, spin, interpolationVelocity, interpolationSpin;
    int activation;
    btScalar deactivationTime;
  };
  thread_local std::vector<Saved> saved;
  saved.clear();
  for (BodyState* b : w.bodies) {
    const btRigidBody& rb = *b->rb;
    btTransform motion;
    b->motion.getWorldTransform(motion);
    saved.push_back({rb.getWorldTransform(), rb.getInterpolationWorldTransform(), motion, rb.getLinearVelocity(),
                     rb.getAngularVelocity(), rb.getInterpolationLinearVelocity(), rb.getInterpolationAngularVelocity(),
                     rb.getActivationState(), rb.getDeactivationTime()});
  }
  w.world.stepSimulation(dt, 0, dt);
  for (size_t i = 0; i < w.bodies.size(); ++i) {
    btRigidBody& rb = *w.bodies[i]->rb;
    const Saved& s = saved[i];
    rb.setWorldTransform(s.pose);
    rb.setInterpolationWorldTransform(s.interpolation);
    w.bodies[i]->motion.setWorldTransform(s.motion);
    rb.setLinearVelocity(s.velocity);
    rb.setAngularVelocity(s.spin);
    rb.setInterpolationLinearVelocity(s.interpolationVelocity);
    rb.setInterpolationAngularVelocity(s.interpolationSpin);
    // Forced because the plain setter would leave a body in DISABLE_DEACTIVATION where it is.
    rb.forceActivationState(s.activation);
    rb.setDeactivationTime(s.deactivationTime);
    if (rb.getBroadphaseHandle()) w.world.updateSingleAabb(&rb);
  }
}

int PhysicsWorld::OverlapSphere(const Vec3& center, float radius, Collider** out, int capacity, uint32_t layerMask,
                                QueryView view) {
  // Written as a negated test so that NaN, which fails every comparison, throws as well.
  if (!(radius >= 0)) throw std::invalid_argument("OverlapSphere radius must be 0 or more");
  if (capacity <= 0) return 0;
  if (!out) throw std::invalid_argument("OverlapSphere needs a result array");
  Impl& w = *impl_;
  if (view == QueryView::Now) w.Sync();
  // One sphere serves every query and is resized each time, so a radius of 0 becomes 1e-4 and acts
  // as a point.
  w.queryShape.setUnscaledRadius(std::max(radius, 1e-4f));
  w.queryObject.setWorldTransform(PoseOf(center, Quat(1, 0, 0, 0)));
  Impl::OverlapTest test;
  test.out = out;
  test.capacity = capacity;
  test.mask = layerMask;
  test.query = &w.queryObject;
  w.world.contactTest(&w.queryObject, test);
  return test.count;
}

int PhysicsWorld::RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t layerMask,
                             std::vector<RaycastHit>& hits, QueryView view) {
  // Emptied before the checks, so old hits do not survive a throw or an early return.
  hits.clear();
  const float len = glm::length(direction);
  if (!(len > 1e-8f)) throw std::invalid_argument("RaycastAll needs a direction that is not zero");
  if (!(maxDistance > 0)) return 0;
  const float reach = std::min(maxDistance, 1e5f);
  Impl& w = *impl_;
  if (view == QueryView::Now) w.Sync();
  Impl::RayTest test;
  test.hits = &hits;
  test.mask = layerMask;
  test.from = ToBt(origin);
  // The direction is normalised, so its length has no effect on the reach: (0, 0, 5) with a reach
  // of 10 ends 10 units along z.
  test.to = ToBt(origin + direction / len * reach);
  test.length = reach;
  w.world.rayTest(test.from, test.to, test);
  std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
    // Equal distances fall back to the id, so the order does not depend on how Bullet walks its
    // tree.
    return a.distance != b.distance ? a.distance < b.distance : a.collider->Id() < b.collider->Id();
  });
  return static_cast<int>(hits.size());
}

void PhysicsWorld::SetGravity(const Vec3& gravity) { impl_->world.setGravity(ToBt(gravity)); }

Vec3 PhysicsWorld::Gravity() const { return FromBt(impl_->world.getGravity()); }

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a > 31 || b < 0 || b > 31)
    throw std::out_of_range("Layers " + std::to_string(a) + " and " + std::to_string(b) + " must be in 0..31");
  uint32_t* rows = impl_->rows;
  if (ignore) {
    // Both rows change together: ignoring 3 and 5 clears bit 5 of row 3 and bit 3 of row 5.
    // Existing pairs follow at the next sync through refilterAll.
    rows[a] &= ~(1u << b);
    rows[b] &= ~(1u << a);
  } else {
    rows[a] |= 1u << b;
    rows[b] |= 1u << a;
  }
  impl_->refilterAll = true;
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
  if (a < 0 || a > 31 || b < 0 || b > 31)
    throw std::out_of_range("Layers " + std::to_string(a) + " and " + std::to_string(b) + " must be in 0..31");
  // One row is enough, as the table is symmetric.
  return !((impl_->rows[a] >> b) & 1u);
}

size_t PhysicsWorld::BodyCount() const { return impl_->bodies.size(); }
size_t PhysicsWorld::ColliderCount() const { return impl_->colliders.size(); }

// ---------------------------------------------------------------------------------------------
// Component hooks that reach the world

Collider::~Collider() {
  // A set state_ means the world still exists, because Impl's destructor clears it on every
  // component it knows. Current is therefore not null here.
  if (state_) PhysicsWorld::Current()->impl_->RemoveCollider(*this);
}

void Collider::OnEnable() {
  // Without a world the collider simply stays without state, and its setters then change just the
  // stored values.
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->impl_->AddCollider(*this);
}

void Collider::OnDisable() {
  if (state_) PhysicsWorld::Current()->impl_->RemoveCollider(*this);
}

void Collider::ShapeChanged() {
  // Just marks the collider, so several setters in a row cost a single reattachment at the next
  // sync.
  if (state_) PhysicsWorld::Current()->impl_->Rebuild(*state_);
}

RigidBody::~RigidBody() {
  if (state_) PhysicsWorld::Current()->impl_->RemoveBody(*this);
}

void RigidBody::OnEnable() {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->impl_->AddBody(*this);
}

void RigidBody::OnDisable() {
  if (state_) PhysicsWorld::Current()->impl_->RemoveBody(*this);
}

void RigidBody::SetMass(float mass) {
  mass_ = mass;
  if (state_) PhysicsWorld::Current()->impl_->ApplyBodyType(*state_);
}

void RigidBody::SetKinematic(bool kinematic) {
  if (isKinematic_ == kinematic) return;
  isKinematic_ = kinematic;
  if (state_) {
    auto& w = *PhysicsWorld::Current()->impl_;
    // Readd carries over the velocities it finds, and ApplyBodyType has already zeroed those of a
    // body that stops being kinematic.
    w.ApplyBodyType(*state_);
    w.Readd(*state_);
  }
}

void RigidBody::SetUseGravity(bool use) {
  useGravity_ = use;
  if (state_) PhysicsWorld::Current()->impl_->ApplyGravity(*state_);
}

void RigidBody::SetFreezeRotation(bool x, bool y, bool z) {
  freeze_[0] = x;
  freeze_[1] = y;
  freeze_[2] = z;
  if (state_) PhysicsWorld::Current()->impl_->ApplyFreeze(*state_);
}

// ---------------------------------------------------------------------------------------------
// Physics: the current world

namespace {
PhysicsWorld& World() {
  PhysicsWorld* w = PhysicsWorld::Current();
  if (!w) throw std::logic_error("No PhysicsWorld exists: create one for the engine first");
  return *w;
}
}  // namespace

int Physics::OverlapSphere(const Vec3& center, float radius, Collider** out, int capacity, uint32_t layerMask,
                           QueryView view) {
  return World().OverlapSphere(center, radius, out, capacity, layerMask, view);
}
int Physics::RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t layerMask,
                        std::vector<RaycastHit>& hits, QueryView view) {
  return World().RaycastAll(origin, direction, maxDistance, layerMask, hits, view);
}
void Physics::SetGravity(const Vec3& gravity) { World().SetGravity(gravity); }
Vec3 Physics::Gravity() { return World().Gravity(); }
void Physics::IgnoreLayerCollision(int a, int b, bool ignore) { World().IgnoreLayerCollision(a, b, ignore); }
bool Physics::GetIgnoreLayerCollision(int a, int b) { return World().GetIgnoreLayerCollision(a, b); }

}  // namespace Platform
