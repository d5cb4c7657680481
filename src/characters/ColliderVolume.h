#pragma once
// A collider seen as a box volume by the placement helpers.
#include "platform/physics/Collider.h"
#include "util/GameUtility.h"

namespace Selvarin::Game::Character {

class ColliderVolume final : public SelvarinKit::Utility::BoxVolume {
 public:
  explicit ColliderVolume(const Platform::Collider& collider) : collider_(collider) {}
  SelvarinKit::Utility::WorldBounds Bounds() const override {
    const Platform::Bounds b = collider_.Bounds();
    return {b.Min(), b.Max()};
  }
  Platform::Vec3 ClosestPoint(const Platform::Vec3& point) const override { return collider_.ClosestPoint(point); }

 private:
  const Platform::Collider& collider_;
};

}  // namespace Selvarin::Game::Character
