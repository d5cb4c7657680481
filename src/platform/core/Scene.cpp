/*
 * Scenes own their objects in a flat vector, and the manager owns the scenes, the persistent one
 * first. Load, LoadAsync and Unload only queue requests, which ProcessRequests later carries out
 * through Open and Close. Open needs a builder registered under the name and runs it on a fresh
 * scene between BeginConstruction and EndConstruction. An object records its index in its scene's
 * vector, so creation, removal and moves between scenes must keep that index right.
 */
#include "platform/core/Scene.h"

#include <map>
#include <stdexcept>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"

namespace Platform {

namespace {
// Built on first use, so a Register call made during static initialisation finds the map ready.
std::map<std::string, SceneManager::Builder, std::less<>>& Builders() {
  static std::map<std::string, SceneManager::Builder, std::less<>> builders;
  return builders;
}

// One count for every scene, so a scene made where a closed one was does not repeat its revision.
uint64_t NextRevision() {
  static uint64_t next = 0;
  return ++next;
}
}  // namespace

Scene::Scene(std::string name) : name_(std::move(name)), revision_(NextRevision()) {}

void Scene::Touch() { revision_ = NextRevision(); }
Scene::~Scene() = default;

Object& Scene::CreateObject(std::string name, Transform* parent) {
  // The parent's scene wins over the one this was called on, so a child starts in the same scene
  // as its parent.
  Scene& home = parent ? parent->GetObject().GetScene() : *this;
  auto owned = std::unique_ptr<Object>(new Object(home, std::move(name)));
  Object& obj = *owned;
  obj.sceneIndex_ = home.objects_.size();
  home.objects_.push_back(std::move(owned));
  home.Touch();
  if (parent) obj.GetTransform().SetParent(parent, false);
  return obj;
}

// Removes in constant time by moving the last object into the gap, so the order of objects is not
// kept. Taking index 1 of 4 puts the object from index 3 at 1 and updates its sceneIndex_ to 1.
std::unique_ptr<Object> Scene::Take(Object& o) {
  std::unique_ptr<Object> owned = std::move(objects_[o.sceneIndex_]);
  // When the object is itself the last, its slot is already empty and the reindexing below would
  // dereference null.
  if (o.sceneIndex_ != objects_.size() - 1) {
    objects_[o.sceneIndex_] = std::move(objects_.back());
    objects_[o.sceneIndex_]->sceneIndex_ = o.sceneIndex_;
  }
  objects_.pop_back();
  Touch();
  return owned;
}

std::vector<Object*> Scene::Roots() const {
  std::vector<Object*> roots;
  for (const auto& o : objects_)
    if (!o->GetTransform().Parent()) roots.push_back(o.get());
  return roots;
}

Object* Scene::FindWithTag(std::string_view tag) const {
  for (const auto& o : objects_)
    if (o->ActiveInHierarchy() && !o->IsDestroyed() && o->CompareTag(tag)) return o.get();
  return nullptr;
}

Object* Scene::FindByName(std::string_view name) const {
  for (const auto& o : objects_)
    if (o->Name() == name && !o->IsDestroyed()) return o.get();
  return nullptr;
}

void SceneManager::Register(std::string name, Builder builder) { Builders()[std::move(name)] = std::move(builder); }

bool SceneManager::IsRegistered(std::string_view name) { return Builders().find(name) != Builders().end(); }

SceneManager::SceneManager() {
  scenes_.push_back(std::unique_ptr<Scene>(new Scene("DontDestroyOnLoad")));
  persistent_ = scenes_.back().get();
  active_ = persistent_;
}

SceneManager::~SceneManager() = default;

void SceneManager::Load(std::string_view name, LoadMode mode) {
  auto request = LoadAsync(name, mode);
  // ProcessRequests opens a scene once progress is at least 0.9, so setting it here skips the wait
  // for a later frame.
  request->progress_ = 0.9f;  // nothing to wait for: opens at this frame's end
  request->requestedFrame_ = 0;
}

std::shared_ptr<SceneLoad> SceneManager::LoadAsync(std::string_view name, LoadMode mode) {
  if (!IsRegistered(name)) throw std::invalid_argument("Scene \"" + std::string(name) + "\" is not registered");
  auto request = std::make_shared<SceneLoad>();
  request->name_ = std::string(name);
  request->mode_ = mode;
  // A load requested in frame 10 becomes ready when ProcessRequests is called with frame 11 or
  // later.
  request->requestedFrame_ = Engine::Exists() ? Engine::Current().TimeState().frame : 0;
  requests_.push_back(request);
  return request;
}

// An unknown name is not refused as in LoadAsync: the request simply completes without closing
// anything.
std::shared_ptr<SceneLoad> SceneManager::Unload(std::string_view name) {
  auto request = std::make_shared<SceneLoad>();
  request->name_ = std::string(name);
  request->unload_ = true;
  requests_.push_back(request);
  return request;
}

Scene* SceneManager::Find(std::string_view name) const {
  for (const auto& s : scenes_)
    if (s->name_ == name && s.get() != persistent_) return s.get();
  return nullptr;
}

Scene& SceneManager::Active() const { return *active_; }

Scene& SceneManager::CreateEmpty(std::string name, LoadMode mode) {
  if (mode == LoadMode::Replace) {
    while (scenes_.size() > 1) Close(*scenes_.back());
  }
  scenes_.push_back(std::unique_ptr<Scene>(new Scene(std::move(name))));
  Scene& scene = *scenes_.back();
  // An added scene becomes active only if no ordinary scene was; otherwise the active one stays.
  if (mode == LoadMode::Replace || active_ == persistent_) active_ = &scene;
  return scene;
}

void SceneManager::KeepAcrossScenes(Object& object) {
  Object& root = object.GetTransform().Root()->GetObject();
  Scene& from = root.GetScene();
  if (&from == persistent_) return;
  // The whole subtree is listed before anything moves, parents ahead of their children.
  std::vector<Object*> subtree{&root};
  for (size_t i = 0; i < subtree.size(); ++i)
    for (Transform* c : subtree[i]->GetTransform().Children()) subtree.push_back(&c->GetObject());
  for (Object* o : subtree) {
    // Take may renumber objects still waiting in the list, which is fine because it reads each
    // one's current sceneIndex_.
    std::unique_ptr<Object> owned = from.Take(*o);
    o->scene_ = persistent_;
    o->sceneIndex_ = persistent_->objects_.size();
    persistent_->objects_.push_back(std::move(owned));
  }
  persistent_->Touch();
}

void SceneManager::Open(std::string_view name, LoadMode mode) {
  auto it = Builders().find(name);
  // Checked before CreateEmpty, so an unknown name in Replace mode does not close the scenes
  // already open.
  if (it == Builders().end()) throw std::invalid_argument("Scene \"" + std::string(name) + "\" is not registered");
  Scene& scene = CreateEmpty(std::string(name), mode);
  auto& engine = Engine::Current();
  engine.BeginConstruction();
  try {
    it->second(scene);
  } catch (const std::exception& e) {
    // The scene stays open with whatever the builder had made, and construction is still ended
    // below.
    Debug::LogError("Building scene \"" + std::string(name) + "\" failed: " + e.what());
  }
  engine.EndConstruction();
}

void SceneManager::Close(Scene& scene) {
  auto& engine = Engine::Current();
  // Tear down from the roots so OnDestroy sees whole subtrees.
  for (Object* root : scene.Roots()) engine.DestroyNow(*root);
  scene.loaded_ = false;
  for (size_t i = 0; i < scenes_.size(); ++i)
    if (scenes_[i].get() == &scene) {
      // Cleared before the erase frees the scene; the last remaining scene takes over below, or
      // the persistent one if no other is left.
      if (active_ == &scene) active_ = nullptr;
      scenes_.erase(scenes_.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  if (!active_) active_ = scenes_.size() > 1 ? scenes_.back().get() : persistent_;
}

void SceneManager::ProcessRequests(uint64_t frame) {
  // Requests made by scene builders land in requests_ while we go; take them next frame.
  std::vector<std::shared_ptr<SceneLoad>> current;
  current.swap(requests_);
  for (auto& r : current) {
    if (r->unload_) {
      if (Scene* s = Find(r->name_)) Close(*s);
      r->progress_ = 1;
      r->done_ = true;
    } else {
      if (r->progress_ < 0.9f && frame > r->requestedFrame_) r->progress_ = 0.9f;
      if (r->progress_ >= 0.9f && r->allowActivation) {
        try {
          Open(r->name_, r->mode_);
        } catch (const std::exception& e) {
          // A failed load is still marked done, so its callback runs and it is not tried again.
          Debug::LogError(std::string("Scene load failed: ") + e.what());
        }
        r->progress_ = 1;
        r->done_ = true;
      }
    }
    if (r->done_) {
      if (r->onCompleted) {
        try {
          r->onCompleted();
        } catch (const std::exception& e) {
          Debug::LogError(std::string("Scene load callback failed: ") + e.what());
        }
      }
    } else {
      // Still waiting for a later frame or for allowActivation, so it is queued again, behind
      // requests made during this pass so far.
      requests_.push_back(r);
    }
  }
}

}  // namespace Platform
