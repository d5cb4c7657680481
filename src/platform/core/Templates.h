#pragma once
// Templates: named builders that make a fresh object tree on demand.
#include <functional>
#include <string>
#include <string_view>

#include "platform/core/Math.h"

namespace Platform {

class Object;
class Scene;
class Transform;

using TemplateBuilder = std::function<void(Object& root)>;

/// Resolved once, then instantiated without any lookup by name.
struct TemplateId {
  int index = -1;
  bool IsValid() const { return index >= 0; }
};

class Templates {
 public:
  /// Registers (or replaces) a template; the builder fills the given root object.
  static TemplateId Register(std::string name, TemplateBuilder builder);
  /// The id of a registered template; throws std::out_of_range for an unknown name.
  static TemplateId Find(std::string_view name);
  static bool Exists(std::string_view name);
  static const std::string& NameOf(TemplateId id);

  /// Builds a copy under `parent` (or at the active scene's top level) at a world pose.
  static Object& Instantiate(TemplateId id, Transform* parent, const Vec3& position = Vec3(0),
                             const Quat& rotation = Quat(1, 0, 0, 0));
  /// Builds a copy at the top level of the given scene.
  static Object& Instantiate(TemplateId id, Scene& scene, const Vec3& position = Vec3(0),
                             const Quat& rotation = Quat(1, 0, 0, 0));
  /// Builds an inactive copy under `parent` ahead of its use, its components unknown to the
  /// engine; Wake makes it what Instantiate would make at that moment, less any part
  /// destroyed meanwhile.
  static Object& InstantiateAsleep(TemplateId id, Transform& parent);
  /// The same at the top level of a scene.
  static Object& InstantiateAsleep(TemplateId id, Scene& scene);
  /// Places a copy made by InstantiateAsleep at a world pose and activates it; its components
  /// join the engine now, in the order the builder added them. False (and nothing done) for
  /// any other object.
  static bool Wake(Object& copy, const Vec3& position = Vec3(0), const Quat& rotation = Quat(1, 0, 0, 0));
};

}  // namespace Platform
