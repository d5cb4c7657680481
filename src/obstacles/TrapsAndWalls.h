#pragma once
// Two bridge hazards. A punch trap is a glowing plate that, when a racer steps on it, blasts
// every racer near it into the air and makes them drop what they carry. A bricking wall is
// smashed by a racer stronger than the wall, who pays twice the wall's strength for it.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/render/Mesh.h"
#include "world/BrickingWall.h"

namespace Platform {
namespace Ui {
class Text;
}
class Animator;
class Collider;
class MeshRenderer;
class Object;
class SoundSource;
}  // namespace Platform

namespace Selvarin::Game::Obstacles {

/// |(a.r + a.g + a.b) - (b.r + b.g + b.b)|; alpha is ignored.
float ColorDistance(const Platform::Color& a, const Platform::Color& b);

class PunchTrap final : public Platform::Component {
 public:
  /// Throws every racer within the trap's depth upwards and makes each drop everything.
  void ExplodePlayersAround();
  bool IsExploding() const { return _isExploding; }

  Platform::Ref<Platform::Object> particleSystemParent;
  Platform::Ref<Platform::MeshRenderer> insideMesh;
  Platform::Ref<Platform::SoundSource> explodeAudio;

 protected:
  void OnCreate() override;
  void OnTriggerEnter(Platform::Collider& other) override;

 private:
  Platform::Sequence Loop();

  Platform::Ref<Platform::Animator> _animator;
  bool _isExploding = false;
};

class BrickingWall final : public World::BrickingWall {
 public:
  bool IsDestroying() const { return _isDestroying; }

  Platform::Ref<Platform::Ui::Text> label;  // shows the strength to beat
  float explosionForce = 400;
  float explosionRadius = 4;

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnTriggerEnter(Platform::Collider& other) override;

 private:
  Platform::Sequence FallApart();

  bool _isDestroying = false;
  Platform::Ref<Platform::Object> _mainCollider;
  std::vector<Platform::Ref<Platform::Object>> _bricks;
};

}  // namespace Selvarin::Game::Obstacles
