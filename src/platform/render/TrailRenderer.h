#pragma once
// A ribbon left behind a moving object, fading over `time` seconds. Headless it keeps no points.
#include <vector>

#include "platform/core/Component.h"
#include "platform/render/Mesh.h"

namespace Platform {

struct TrailPoint {
  Vec3 position{0};
  double time = 0;
};

class TrailRenderer : public Component {
 public:
  /// Forgets every point (after a jump, so no ribbon spans it).
  void Clear() { points_.clear(); }
  const std::vector<TrailPoint>& Points() const { return points_; }
  size_t PositionCount() const { return points_.size(); }

  bool emitting = true;
  float time = 0.5f;  // seconds a point lives
  float startWidth = 0.3f;
  float endWidth = 0.0f;
  Color startColor{1, 1, 1, 0.9f};
  Color endColor{1, 1, 1, 0};
  float minVertexDistance = 0.08f;

  int renderSlot = -1;

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnLateUpdate() override;

 private:
  std::vector<TrailPoint> points_;
};

}  // namespace Platform
