#pragma once
// An axis-aligned box in world space.
#include <glm/common.hpp>

#include "platform/core/Math.h"

namespace Platform {

struct Bounds {
  Vec3 center{0};
  Vec3 extents{0};  // half the size on each axis

  Vec3 Min() const { return center - extents; }
  Vec3 Max() const { return center + extents; }
  Vec3 Size() const { return extents * 2.0f; }
  /// True when the point lies inside or on the box.
  bool Contains(const Vec3& p) const {
    return glm::all(glm::lessThanEqual(glm::abs(p - center), extents));
  }
  /// True when the two boxes overlap or touch.
  bool Intersects(const Bounds& o) const {
    return glm::all(glm::lessThanEqual(glm::abs(o.center - center), extents + o.extents));
  }
  static Bounds FromMinMax(const Vec3& min, const Vec3& max) { return {(min + max) * 0.5f, (max - min) * 0.5f}; }
};

}  // namespace Platform
