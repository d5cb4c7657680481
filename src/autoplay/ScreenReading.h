#pragma once
// What the bot and the tour read off the screen: the scenes that are open, the objects a player
// can see in them, and where a button lies.
#include <optional>
#include <string_view>

#include "platform/core/Math.h"

namespace Platform {
class Object;
class Scene;
class Transform;
}  // namespace Platform

namespace Autoplay {

/// The open scene called `name`, or null.
Platform::Scene* OpenScene(std::string_view name);
/// The first shown object called `name` at or under `root` (depth first), or null.
Platform::Object* FindShown(Platform::Transform& root, std::string_view name);
/// The first shown object called `name` among the roots of `scene`, or null.
Platform::Object* FindShownIn(const Platform::Scene& scene, std::string_view name);
/// The middle of a UI element on the screen, in pixels; none for an object without a rectangle.
std::optional<Platform::Vec2> CentreOf(const Platform::Object* o);

}  // namespace Autoplay
