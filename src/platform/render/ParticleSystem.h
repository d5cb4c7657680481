#pragma once
// Camera-facing particles simulated on the CPU (the same with or without a GPU): play, stop,
// a start colour, bursts, gravity, speed, and size and colour over their life.
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/render/Material.h"

namespace Platform {

struct Particle {
  Vec3 position{0};
  Vec3 velocity{0};
  Color color{1};
  float size = 1;
  float age = 0;
  float lifetime = 1;
  float spin = 0;
};

struct ParticleBurst {
  float time = 0;  // seconds after Play
  int count = 10;
};

class ParticleSystem : public Component {
 public:
  /// Starts (or restarts) the cycle: bursts fire again, emission runs.
  void Play();
  /// Ends emission; with `clear` the living particles vanish too.
  void Stop(bool clear = false);
  void Clear() { particles_.clear(); }
  /// Emits `count` particles now, playing or not.
  void Emit(int count);
  /// True from Play until emission has ended and the last particle died.
  bool IsPlaying() const { return playing_; }
  bool IsEmitting() const { return emitting_; }
  size_t ParticleCount() const { return particles_.size(); }
  const std::vector<Particle>& Particles() const { return particles_; }

  // The settings, as an effect designer would set them.
  Color startColor{1};
  Color endColor{1, 1, 1, 0};  // multiplied in over the life (alpha fades out by default)
  float startSize = 0.3f;
  float endSizeFactor = 0.2f;
  float startLifetime = 1.0f;
  float startSpeed = 4.0f;
  float speedSpread = 0.5f;     // each particle's speed varies by up to this fraction
  float coneAngle = 35;         // degrees around the object's up axis; 180 = every direction
  float shapeRadius = 0.1f;     // particles start inside a sphere of this radius
  Vec3 gravity{0, -9.8f, 0};
  float drag = 0.5f;
  float emissionRate = 0;       // particles per second while emitting
  std::vector<ParticleBurst> bursts;
  float duration = 1.0f;
  bool loop = false;
  bool playOnAwake = false;
  int maxParticles = 500;
  bool additive = false;
  std::shared_ptr<Material> material;  // "_MainTex" picks the picture (emoji ...)

  int renderSlot = -1;

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnStart() override;
  void OnUpdate() override;

 private:
  void Spawn();
  float Random01();

  std::vector<Particle> particles_;
  bool playing_ = false;
  bool emitting_ = false;
  float cycleTime_ = 0;
  float emitDebt_ = 0;
  size_t nextBurst_ = 0;
  uint32_t rng_ = 0x9e3779b9u;
};

}  // namespace Platform
