#pragma once
// Measures of rendered objects that the map layout scales and places things by.
#include "platform/core/Math.h"
#include "platform/render/Mesh.h"

namespace Platform {
class Object;
}

namespace SelvarinKit::Utility::GameUtility {

/// World bounds of the first active renderer on the object or its children; throws when there is none.
Platform::Aabb FirstRendererBounds(const Platform::Object& object);
/// The local scale that makes the object's rendered x extent `newSize` (y and z too when scaleAll).
Platform::Vec3 DistanceToScale(const Platform::Object& object, float newSize, bool scaleAll);

}  // namespace SelvarinKit::Utility::GameUtility
