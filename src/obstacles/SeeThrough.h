#pragma once
// Scenery between the camera and the player turns see-through for a while: ClearSight on the
// camera looks at the player every frame; AutoTransparent on a piece of scenery swaps in the transparent
// material and swaps its own back 3 s after it was last in the way. A piece is its object's
// renderer with those of its children (a wall and its cap fade together).
// A strong racer is drawn wider than it collides, so the look covers the drawn body, not its
// centre alone: scenery the body sinks into fades too.
#include <array>
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/physics/Physics.h"

namespace Platform {
class Collider;
class Material;
class MeshRenderer;
class Object;
struct Aabb;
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
  /// The world box around the followed character's drawn parts; false when it is no character.
  bool DrawnBody(Platform::Object& target, Platform::Aabb& box);
  /// Fades what the line from `from` towards `to` meets, up to `to` or the look's reach.
  void LookAlong(const Platform::Vec3& from, const Platform::Vec3& to);
  /// Fades each collider's see-through piece.
  void FadeAll(Platform::Collider* const* colliders, int count);

  std::vector<Platform::RaycastHit> _hits;
  // The drawn parts of the character last followed, gathered when the target changes or loses a part.
  Platform::Ref<Platform::Object> _bodyOf;
  std::vector<Platform::Ref<Platform::MeshRenderer>> _bodyParts;
  std::vector<Platform::MeshRenderer*> _gathered;
  std::array<Platform::Collider*, 16> _touching{};
  static constexpr int kBodyLookEvery = 10;  // frames
  int _bodyLookIn = 0;
};

}  // namespace Selvarin::Game::Obstacles
