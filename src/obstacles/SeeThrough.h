#pragma once
// Scenery between the camera and the player turns see-through for a while: ClearSight on the
// camera looks at the player every frame; AutoTransparent on a piece of scenery swaps in the transparent
// material and swaps its own back 3 s after it was last in the way. A piece is its object's
// renderer with those of its children (a wall and its cap fade together).
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/physics/Physics.h"

namespace Platform {
class Material;
class MeshRenderer;
}  // namespace Platform

namespace Selvarin::Game::Obstacles {

/// The layer of the volumes the camera's look-ahead meets; nothing collides with it.
inline constexpr int kSeeThroughLayer = 12;

class AutoTransparent final : public Platform::Component {
 public:
  /// Transparent now, and opaque again 3 s after the last call.
  void BeTransparent();
  bool IsTransparent() const { return _resetTimer.IsRunning(); }

 protected:
  void OnStart() override;

 private:
  Platform::Sequence ResetAfter();

  struct Part {
    Platform::Ref<Platform::MeshRenderer> renderer;
    std::vector<std::shared_ptr<Platform::Material>> oldMaterial;
    std::vector<std::shared_ptr<Platform::Material>> transparentMaterial;
  };
  static constexpr double kStayTransparent = 3;
  std::vector<Part> _parts;
  double _opaqueAt = 0;
  Platform::SequenceHandle _resetTimer;
};

class ClearSight final : public Platform::Component {
 public:
  float distanceToPlayer = 5;

 protected:
  void OnUpdate() override;

 private:
  std::vector<Platform::RaycastHit> _hits;
};

}  // namespace Selvarin::Game::Obstacles
