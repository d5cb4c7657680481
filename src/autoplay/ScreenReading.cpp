/*
 * Finds visible objects by name in a scene's hierarchy and gives the screen point at their centre,
 * with null or an empty optional passed along when something is absent.
 */
#include "autoplay/ScreenReading.h"

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/ui/RectTransform.h"

namespace Autoplay {

Platform::Scene* OpenScene(std::string_view name) { return Platform::Engine::Current().Scenes().Find(name); }

// Searches depth first, a parent before its children, and returns the first match. An inactive
// object ends its whole branch, so a hidden dialog's buttons are not found.
Platform::Object* FindShown(Platform::Transform& root, std::string_view name) {
  Platform::Object& o = root.GetObject();
  if (!o.ActiveInHierarchy()) return nullptr;
  if (o.Name() == name) return &o;
  for (Platform::Transform* child : root.Children())
    if (Platform::Object* found = FindShown(*child, name)) return found;
  return nullptr;
}

Platform::Object* FindShownIn(const Platform::Scene& scene, std::string_view name) {
  // The roots in the scene's order, as Roots() lists them, without making the list at every look.
  for (const auto& o : scene.Objects())
    if (!o->GetTransform().Parent())
      if (Platform::Object* found = FindShown(o->GetTransform(), name)) return found;
  return nullptr;
}

// Accepts null, so a failed search can be passed straight in; an object without a rectangle also
// gives no point.
std::optional<Platform::Vec2> CentreOf(const Platform::Object* o) {
  const auto* rect = o ? o->GetComponent<Platform::Ui::RectTransform>() : nullptr;
  if (!rect) return std::nullopt;
  return rect->ScreenRect().Center();
}

}  // namespace Autoplay
