#pragma once
// The simulation behind the physics components (Bullet inside). Create one per engine before
// the scenes that hold bodies and colliders; it joins the frame as an EngineSystem. Each fixed
// step it copies moved transforms in, steps once, writes dynamic bodies back and then hands
// out the trigger contacts that began in that step. StepTime() tells how much steady-clock time
// the steps took so far (the game's trigger callbacks left out), so tools can split a frame into
// physics and the game's own work.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/physics/Physics.h"

namespace Platform {

class Collider;
class RigidBody;

/// Time spent in the simulation's steps since the world was made.
struct PhysicsStepTime {
  double seconds = 0;  // steady clock
  uint64_t steps = 0;
};

class PhysicsWorld final : public EngineSystem {
 public:
  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /// The world of this process, or null.
  static PhysicsWorld* Current();

  /// Copies transforms in, steps the simulation by dt, writes bodies back, delivers triggers.
  void FixedStep(float dt) override;

  /// The world's side of Physics::OverlapSphere and the other Physics calls.
  int OverlapSphere(const Vec3& center, float radius, Collider** out, int capacity, uint32_t layerMask,
                    QueryView view = QueryView::Now);
  /// See Physics::RaycastAll.
  int RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t layerMask,
                 std::vector<RaycastHit>& hits, QueryView view = QueryView::Now);
  /// Gravity of every body that uses it (metres per second squared).
  void SetGravity(const Vec3& gravity);
  Vec3 Gravity() const;
  /// One cell of the symmetric 32 x 32 layer matrix; every pair collides by default.
  void IgnoreLayerCollision(int a, int b, bool ignore);
  bool GetIgnoreLayerCollision(int a, int b) const;
  /// Bodies and colliders in the simulation now.
  size_t BodyCount() const;
  size_t ColliderCount() const;
  /// Steps taken and their steady-clock time, trigger-enter callbacks excluded.
  PhysicsStepTime StepTime() const { return stepTime_; }
  /// Steps Bullet's world alone by dt, without the sync or the triggers, then puts every body
  /// back where it was (contact caches aside): what a frame costs against bare simulation.
  void StepSimulationAlone(float dt);

  struct Impl;

 private:
  friend class Collider;
  friend class RigidBody;

  Engine& engine_;
  std::unique_ptr<Impl> impl_;
  PhysicsStepTime stepTime_;
};

}  // namespace Platform
