#pragma once
// World-wide physics queries and settings. They act on the current PhysicsWorld and throw
// std::logic_error when none exists.
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "platform/core/Math.h"

namespace Platform {

class Collider;

enum class ForceMode {
  Force,           // game force units over one step (mass matters)
  Impulse,         // game force units at once (mass matters)
  VelocityChange,  // metres per second at once
  Acceleration,    // metres per second squared over one step
};

/// What a query looks at: the world as the game has it now (whatever moved since the last step
/// is synced first), or as the last step left it, where what moved or came since is seen where
/// that step saw it, or not at all. Looks that may lag a step spare that sync.
enum class QueryView { Now, LastStep };

struct RaycastHit {
  Collider* collider = nullptr;
  Vec3 point{0};
  Vec3 normal{0};
  float distance = 0;
};

namespace LayerMask {
inline constexpr uint32_t kAll = 0xffffffffu;
/// Mask with the given layers (0-31) set.
constexpr uint32_t Of(std::initializer_list<int> layers) {
  uint32_t m = 0;
  for (int l : layers) m |= 1u << l;
  return m;
}
}  // namespace LayerMask

class Physics {
 public:
  /// Colliders touching or inside the sphere, written to out[0..capacity); returns the count.
  static int OverlapSphere(const Vec3& center, float radius, Collider** out, int capacity,
                           uint32_t layerMask = LayerMask::kAll, QueryView view = QueryView::Now);
  /// Every collider the ray meets within maxDistance, nearest first; returns hits.size().
  static int RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t layerMask,
                        std::vector<RaycastHit>& hits, QueryView view = QueryView::Now);
  static void SetGravity(const Vec3& gravity);
  static Vec3 Gravity();
  /// Whether colliders on layers a and b pass through each other (and never trigger).
  static void IgnoreLayerCollision(int a, int b, bool ignore = true);
  static bool GetIgnoreLayerCollision(int a, int b);
};

}  // namespace Platform
