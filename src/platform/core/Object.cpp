/*
 * Changes to a scene object are applied here and passed on, to the scene through Touch or to the
 * engine through component activation. The effective active state joins an object's own flag with
 * its parent's effective state; it is cached and pushed down the tree. Destruction is only queued
 * with the engine.
 */
#include "platform/core/Object.h"

#include <stdexcept>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"

namespace Platform {

Object::Object(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)), transform_(*this) {}

Object::~Object() = default;

void Object::SetLayer(int layer) {
  if (layer < 0 || layer > 31) throw std::out_of_range("Layer " + std::to_string(layer) + " is not in 0..31");
  layer_ = layer;
  if (transform_.watchers_) transform_.TellLinksChanged();
}

void Object::Attach(std::unique_ptr<Component> component) {
  if (destroyed_) throw std::logic_error("AddComponent on destroyed object " + name_);
  Component& c = *component;
  // Owner and list entry are set before Register, so code run from there can already reach the
  // object.
  c.object_ = this;
  components_.push_back(std::move(component));
  scene_->Touch();
  Engine::Current().Register(c);
}

void Object::SetName(std::string name) {
  if (name == name_) return;
  name_ = std::move(name);
  scene_->Touch();
}

void Object::SetTag(std::string tag) {
  if (tag == tag_) return;
  tag_ = std::move(tag);
  scene_->Touch();
}

void Object::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  const Transform* parent = transform_.Parent();
  RefreshActiveInHierarchy(parent ? parent->GetObject().ActiveInHierarchy() : true);
}

void Object::RefreshActiveInHierarchy(bool parentActive) {
  const bool now = parentActive && activeSelf_;
  // Nothing changed here, so nothing below changes either: a child switched on under an inactive
  // parent stops at this line.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  auto& engine = Engine::Current();
  // Copy the list: a hook may add a component to this object.
  for (size_t i = 0; i < components_.size(); ++i) {
    // The reference is to the component, not its slot, so it survives the vector growing; a
    // component appended meanwhile is visited too.
    Component& c = *components_[i];
    if (now) engine.ActivateComponent(c);
    else engine.DeactivateComponent(c);
  }
  for (Transform* child : transform_.Children()) child->GetObject().RefreshActiveInHierarchy(now);
}

void Object::Destroy() {
  if (destroyed_) return;
  Engine::Current().QueueDestroy(*this);
}

void Destroy(Object* object) {
  if (object) object->Destroy();
}

}  // namespace Platform
