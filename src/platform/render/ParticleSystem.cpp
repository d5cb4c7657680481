/*
 * Moves particles on the CPU, one step per OnUpdate. Play resets the cycle; OnUpdate then turns
 * due bursts and the emission rate into Emit calls, and Emit spawns particles up to maxParticles.
 * emitting_ means new particles are still scheduled, while playing_ lasts until the living ones
 * are gone too. When both have ended the component pauses its own updates, so Play and Emit must
 * resume them before anything can move.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "platform/core/Object.h"
#include "platform/core/Time.h"
#include "platform/render/RenderWorld.h"

namespace Platform {

// A private generator: effects must not shift the game's shared random draws.
float ParticleSystem::Random01() {
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  // The top 24 bits fit a float exactly, so the result is at least 0 and stays below 1.
  return static_cast<float>(rng_ >> 8) / static_cast<float>(1u << 24);
}

void ParticleSystem::Play() {
  ResumeUpdates();
  playing_ = true;
  emitting_ = true;
  cycleTime_ = 0;
  emitDebt_ = 0;
  nextBurst_ = 0;
  // nextBurst_ walks the list once per cycle, which needs ascending times.
  std::sort(bursts.begin(), bursts.end(), [](const ParticleBurst& a, const ParticleBurst& b) { return a.time < b.time; });
  // Bursts at time 0 appear on the frame Play is called.
  while (nextBurst_ < bursts.size() && bursts[nextBurst_].time <= 0) Emit(bursts[nextBurst_++].count);
}

void ParticleSystem::Stop(bool clear) {
  emitting_ = false;
  if (clear) particles_.clear();
  if (particles_.empty()) playing_ = false;
}

void ParticleSystem::Emit(int count) {
  if (count > 0) ResumeUpdates();
  if (particles_.capacity() < static_cast<size_t>(maxParticles)) particles_.reserve(maxParticles);  // raised later
  for (int i = 0; i < count && particles_.size() < static_cast<size_t>(maxParticles); ++i) Spawn();
  if (count > 0 && !particles_.empty()) playing_ = true;
}

void ParticleSystem::Spawn() {
  const Transform& t = GetTransform();
  const float twoPi = glm::two_pi<float>();
  const float cosMax = std::cos(glm::radians(std::clamp(coneAngle, 0.0f, 180.0f)));
  // Drawing the height evenly between cosMax and 1 spreads directions evenly over the cone's cap,
  // where an even angle would crowd the axis. For coneAngle 90, cosMax is 0 and z runs from 1 down
  // to 0.
  const float z = 1 - Random01() * (1 - cosMax);
  const float phi = Random01() * twoPi;
  const float s = std::sqrt(std::max(0.0f, 1 - z * z));
  const Vec3 local(s * std::cos(phi), z, s * std::sin(phi));
  const Vec3 dir = glm::normalize(t.TransformDirection(local));
  const Vec3 jitter = Vec3(Random01() - 0.5f, Random01() - 0.5f, Random01() - 0.5f) * (2 * shapeRadius);
  Particle p;
  p.position = t.Position() + jitter;
  p.velocity = dir * startSpeed * (1 + speedSpread * (Random01() * 2 - 1));
  p.color = startColor;
  p.size = startSize * (0.75f + 0.5f * Random01());
  p.lifetime = startLifetime * (0.8f + 0.4f * Random01());
  p.spin = Random01() * twoPi;
  particles_.push_back(p);
}

// The buffer is made with the system, so a burst in the middle of a race allocates nothing.
void ParticleSystem::OnCreate() { particles_.reserve(static_cast<size_t>(std::max(maxParticles, 0))); }

void ParticleSystem::OnEnable() { RenderWorld::Current().particles.Add(*this, renderSlot); }
void ParticleSystem::OnDisable() { RenderWorld::Current().particles.Remove(renderSlot); }

void ParticleSystem::OnStart() {
  rng_ ^= GetObject().HandleIndex() * 2654435761u;
  if (playOnAwake) Play();
}

void ParticleSystem::OnUpdate() {
  const float dt = Time::DeltaTime();
  if (emitting_) {
    cycleTime_ += dt;
    while (nextBurst_ < bursts.size() && bursts[nextBurst_].time <= cycleTime_) Emit(bursts[nextBurst_++].count);
    // The fraction is carried over: at 30 per second and frames of 0.02 s the debt goes to 0.6,
    // then 1.2, which emits one particle and keeps 0.2.
    emitDebt_ += emissionRate * dt;
    const int n = static_cast<int>(emitDebt_);
    emitDebt_ -= static_cast<float>(n);
    Emit(n);
    if (cycleTime_ >= duration) {
      if (loop) {
        // Subtracting keeps the overshoot, so loops do not drift with the frame rate.
        cycleTime_ -= duration;
        nextBurst_ = 0;
      } else {
        emitting_ = false;
      }
    }
  }
  // Clamped at 0 so that a long frame stops a particle instead of reversing it.
  const float damping = std::max(0.0f, 1 - drag * dt);
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity = (p.velocity + gravity * dt) * damping;
    p.position += p.velocity * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  if (!emitting_ && particles_.empty()) {
    playing_ = false;
    // Nothing to move until the next Play or Emit: most systems wait for their moment all race.
    PauseUpdates();
  }
}

}  // namespace Platform
