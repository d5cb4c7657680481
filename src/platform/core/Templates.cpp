/*
 * Keeps a process-wide list of named builders and runs one each time a copy is asked for. Both
 * Instantiate overloads go straight to Build, which makes the root, poses it and hands it to the
 * builder. The asleep variants wrap the same Build between BeginAsleep and EndAsleep, and Wake
 * later poses and activates such a copy. Engine::Current() is needed for all building and waking,
 * but not for registering or looking up.
 */
#include "platform/core/Templates.h"

#include <map>
#include <stdexcept>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"

namespace Platform {

namespace {
// A TemplateId is a position in entries, and byName maps a name to that position. Entries are only
// appended or overwritten in place, so an id stays good once given out.
struct Registry {
  std::vector<std::pair<std::string, TemplateBuilder>> entries;
  std::map<std::string, int, std::less<>> byName;
};
// Built on the first call, so registering from another file's static initialiser does not depend
// on initialisation order.
Registry& Templates_() {
  static Registry registry;
  return registry;
}

// Ends the construction batch even when a builder throws.
struct ConstructionScope {
  Engine& engine;
  explicit ConstructionScope(Engine& e) : engine(e) { engine.BeginConstruction(); }
  ~ConstructionScope() { engine.EndConstruction(); }
};

// The root takes the template's name and its final pose before the builder runs, so a builder can
// already read where the copy stands.
Object& Build(TemplateId id, Scene& scene, Transform* parent, const Vec3& position, const Quat& rotation) {
  auto& r = Templates_();
  // Also catches a default TemplateId, whose index is -1.
  if (id.index < 0 || id.index >= static_cast<int>(r.entries.size()))
    throw std::out_of_range("Instantiate with an unknown template id");
  auto& entry = r.entries[static_cast<size_t>(id.index)];
  ConstructionScope scope(Engine::Current());
  Object& root = scene.CreateObject(entry.first, parent);
  root.GetTransform().SetPositionAndRotation(position, rotation);
  entry.second(root);
  return root;
}
}  // namespace

TemplateId Templates::Register(std::string name, TemplateBuilder builder) {
  auto& r = Templates_();
  if (auto it = r.byName.find(name); it != r.byName.end()) {
    // The position is kept, so ids handed out earlier build with the new builder from now on.
    r.entries[static_cast<size_t>(it->second)].second = std::move(builder);
    return {it->second};
  }
  const int index = static_cast<int>(r.entries.size());
  // The map copies the name here, because the next line moves it away.
  r.byName.emplace(name, index);
  r.entries.emplace_back(std::move(name), std::move(builder));
  return {index};
}

TemplateId Templates::Find(std::string_view name) {
  auto& r = Templates_();
  auto it = r.byName.find(name);
  if (it == r.byName.end()) throw std::out_of_range("No template named \"" + std::string(name) + "\"");
  return {it->second};
}

bool Templates::Exists(std::string_view name) { return Templates_().byName.count(name) > 0; }

// An index of -1 becomes a huge size_t, so at() throws std::out_of_range for it.
const std::string& Templates::NameOf(TemplateId id) { return Templates_().entries.at(static_cast<size_t>(id.index)).first; }

Object& Templates::Instantiate(TemplateId id, Transform* parent, const Vec3& position, const Quat& rotation) {
  Scene& scene = parent ? parent->GetObject().GetScene() : Engine::Current().Scenes().Active();
  return Build(id, scene, parent, position, rotation);
}

namespace {
Object& BuildAsleep(TemplateId id, Scene& scene, Transform* parent) {
  Engine& engine = Engine::Current();
  engine.BeginAsleep();
  Object* root = nullptr;
  try {
    // The pose is a placeholder; Wake sets the real one.
    root = &Build(id, scene, parent, Vec3(0), Quat(1, 0, 0, 0));
  } catch (...) {
    engine.EndAsleep(nullptr);  // what was built stays asleep and goes with its objects
    throw;
  }
  // Deactivated before EndAsleep, while the engine is still in its asleep mode.
  root->SetActive(false);
  engine.EndAsleep(root);
  return *root;
}
}  // namespace

Object& Templates::InstantiateAsleep(TemplateId id, Transform& parent) {
  return BuildAsleep(id, parent.GetObject().GetScene(), &parent);
}

Object& Templates::InstantiateAsleep(TemplateId id, Scene& scene) { return BuildAsleep(id, scene, nullptr); }

bool Templates::Wake(Object& copy, const Vec3& position, const Quat& rotation) {
  Engine& engine = Engine::Current();
  if (!engine.IsAsleep(copy)) return false;
  // Posed while still inactive, so nothing that starts on activation sees the placeholder pose.
  copy.GetTransform().SetPositionAndRotation(position, rotation);
  // Active first: each component then joins as an active object's would.
  copy.SetActive(true);
  return engine.Wake(copy);
}

Object& Templates::Instantiate(TemplateId id, Scene& scene, const Vec3& position, const Quat& rotation) {
  return Build(id, scene, nullptr, position, rotation);
}

}  // namespace Platform
