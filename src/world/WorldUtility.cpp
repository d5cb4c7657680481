/*
 * Measures an object by its first renderer and turns a wanted width into a local scale.
 */
#include "world/WorldUtility.h"

#include <stdexcept>

#include "platform/core/Object.h"
#include "platform/render/MeshRenderer.h"

namespace SelvarinKit::Utility::GameUtility {

Platform::Aabb FirstRendererBounds(const Platform::Object& object) {
  const auto* renderer = object.GetComponentInChildren<Platform::MeshRenderer>();
  if (!renderer) throw std::invalid_argument("\"" + object.Name() + "\" has no renderer to measure");
  return renderer->WorldBounds();
}

Platform::Vec3 DistanceToScale(const Platform::Object& object, float newSize, bool scaleAll) {
  const Platform::Vec3 s = FirstRendererBounds(object).Size();
  const Platform::Vec3 l = object.GetTransform().LocalScale();
  if (s.x <= 0) throw std::invalid_argument("\"" + object.Name() + "\" has no width to scale by");
  // This factor multiplies the present scale: a rendered width of 2 at x scale 0.5, asked to
  // become 6, gives 3 and a new x scale of 1.5.
  const float f = newSize / s.x;
  return scaleAll ? l * f : Platform::Vec3(l.x * f, l.y, l.z);
}

}  // namespace SelvarinKit::Utility::GameUtility
