#pragma once
// Bullet's heap goes through free lists by size: its broadphase makes and drops tree nodes at
// every step, and a running race must not touch the system heap for them.

namespace Platform::PhysicsInternal {

/// Routes every later Bullet allocation through the pool; once per process, before the first world.
void UsePooledBulletAllocator();

}  // namespace Platform::PhysicsInternal
