#pragma once
// Scenes: named builders that fill a scene with objects, loaded and unloaded by name.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace Platform {

class Object;
class Transform;

class Scene {
 public:
  const std::string& Name() const { return name_; }
  bool IsLoaded() const { return loaded_; }

  /// Creates an active object in this scene, under `parent` when given.
  Object& CreateObject(std::string name, Transform* parent = nullptr);
  /// Objects without a parent.
  std::vector<Object*> Roots() const;
  const std::vector<std::unique_ptr<Object>>& Objects() const { return objects_; }
  /// First active object of this scene with the tag, or null.
  Object* FindWithTag(std::string_view tag) const;
  /// First object (active or not) with this name, or null.
  Object* FindByName(std::string_view name) const;
  /// Changes whenever an object joins or leaves this scene, or one of its objects gains a
  /// component, a name or a tag, and is never the same for two scenes: a list of objects
  /// picked from this scene by those holds while its revision does.
  uint64_t Revision() const { return revision_; }

  ~Scene();

 private:
  friend class SceneManager;
  friend class Object;
  friend class Engine;
  explicit Scene(std::string name);
  std::unique_ptr<Object> Take(Object& o);  // removes o from this scene in O(1)
  void Touch();

  std::string name_;
  bool loaded_ = true;
  std::vector<std::unique_ptr<Object>> objects_;
  uint64_t revision_;
};

enum class LoadMode { Replace, Additive };

/// Progress of a background scene load; activation can be held back.
class SceneLoad {
 public:
  float Progress() const { return progress_; }
  bool IsDone() const { return done_; }
  /// While false the load stops at 0.9 and the scene does not open.
  bool allowActivation = true;
  /// Called once when the scene has opened.
  std::function<void()> onCompleted;

 private:
  friend class SceneManager;
  std::string name_;
  LoadMode mode_ = LoadMode::Replace;
  float progress_ = 0;
  bool done_ = false;
  bool unload_ = false;
  uint64_t requestedFrame_ = 0;
};

class SceneManager {
 public:
  using Builder = std::function<void(Scene&)>;

  /// Registers a scene builder under the game's scene name (replaces an earlier one).
  static void Register(std::string name, Builder builder);
  static bool IsRegistered(std::string_view name);

  /// Opens the scene at the end of this frame. Replace closes every other open scene.
  void Load(std::string_view name, LoadMode mode = LoadMode::Replace);
  /// Prepares the scene in the background; opens it once allowActivation is true.
  std::shared_ptr<SceneLoad> LoadAsync(std::string_view name, LoadMode mode = LoadMode::Replace);
  /// Closes the scene at the end of this frame; the result is done once it is gone.
  std::shared_ptr<SceneLoad> Unload(std::string_view name);

  /// Open scene with this name, or null.
  Scene* Find(std::string_view name) const;
  /// The scene new objects go into: the last one opened with Replace.
  Scene& Active() const;
  void SetActive(Scene& scene) { active_ = &scene; }
  /// The scene of objects kept across scene changes.
  Scene& Persistent() const { return *persistent_; }
  const std::vector<std::unique_ptr<Scene>>& Open() const { return scenes_; }
  /// Moves a root object (and its children) into the persistent scene.
  void KeepAcrossScenes(Object& object);
  /// An empty scene opened at once, for tests and tools.
  Scene& CreateEmpty(std::string name, LoadMode mode = LoadMode::Additive);
  /// True while a load, unload or scene switch is waiting for the end of the frame.
  bool HasPendingWork() const { return !requests_.empty(); }

  SceneManager();
  ~SceneManager();

 private:
  friend class Engine;
  void ProcessRequests(uint64_t frame);
  void Open(std::string_view name, LoadMode mode);
  void Close(Scene& scene);

  std::vector<std::unique_ptr<Scene>> scenes_;
  Scene* persistent_ = nullptr;
  Scene* active_ = nullptr;
  std::vector<std::shared_ptr<SceneLoad>> requests_;
};

}  // namespace Platform
