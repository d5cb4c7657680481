#pragma once
// The flying-coins effect: a pool of small pictures that leave the effect's place one every
// 0.1 s and glide, growing and slowing down, to a destination element (a coin counter's icon),
// vanishing when they get there. The pool grows to the count a play asks for and is reused
// afterwards, and the flights run in the effect's own update, so a play allocates nothing once
// the pool holds its count.
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace Platform {
class Object;
namespace Ui {
class Picture;
class RectTransform;
}  // namespace Ui
}  // namespace Platform

namespace SelvarinKit::Menu {

class UIParticleSystem final : public Platform::Component {
 public:
  /// Seconds between two launches.
  static constexpr double kLaunchInterval = 0.1;
  /// A particle this close to the destination (canvas units) has arrived.
  static constexpr float kArrivalDistance = 10;

  std::shared_ptr<Platform::Ui::Picture> Particle;
  Platform::Ref<Platform::Object> Destination;
  int LerpParticleCount = 0;
  float Speed = 5;  // fraction of the remaining way per second
  float Size = 1;   // final scale, relative to the destination's
  bool PlayOnAwake = false;

  /// Launches LerpParticleCount particles; ignored while a play is under way or the effect is
  /// hidden.
  void Play();
  /// Ends the play and hides every particle.
  void Stop();
  /// Coins are still being launched.
  bool IsPlaying() const { return _isPlaying; }
  /// Particles launched in the current (or last) play.
  int Launched() const { return _launched; }
  /// Particles on their way now.
  int Flying() const;
  /// The pool's particles, for looking at them.
  int PoolSize() const { return static_cast<int>(_pool.size()); }
  /// Where pool entry `index` is, in canvas units from the effect's centre.
  Platform::Vec2 ParticlePosition(int index) const;
  bool IsParticleVisible(int index) const;

 protected:
  void OnCreate() override;
  void OnUpdate() override;

 private:
  struct Flight {
    Platform::Ref<Platform::Ui::RectTransform> rect;
    bool flying = false;
  };
  void AddToPool();
  Flight& Next();
  void Launch(Flight& particle);
  /// The destination's centre in this effect's canvas units, from its centre.
  Platform::Vec2 Target() const;

  std::vector<Flight> _pool;
  Platform::Ref<Platform::Ui::RectTransform> _destination;
  bool _isPlaying = false;
  int _launched = 0;
  double _sinceLaunch = 0;
  float _endScale = 1;
  Platform::Vec2 _particleSize{0};
  Platform::Vec2 _target{0};
};

}  // namespace SelvarinKit::Menu
