#pragma once
// Behaviour attached to an object. Override the hooks you need.
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Sequence.h"

namespace Platform {

class Object;
class Transform;
class Collider;

class Component : public Handled {
 public:
  ~Component() override;

  Object& GetObject() const { return *object_; }
  Transform& GetTransform() const;
  bool Enabled() const { return enabled_; }
  /// Disabled components get no updates; OnEnable / OnDisable follow the change.
  void SetEnabled(bool enabled);
  bool IsActiveAndEnabled() const;

  /// Starts a sequence owned by this component; it runs to its first wait at once.
  SequenceHandle StartSequence(Sequence sequence);
  void StopSequence(SequenceHandle& handle);
  void StopAllSequences();
  size_t RunningSequenceCount() const { return sequenceCount_; }
  /// Process-wide unique number, rising in the order components joined the engine.
  uint32_t JoinOrder() const { return joinOrder_; }

  /// Destroys just this component at the end of the frame.
  void Destroy();

 protected:
  Component() = default;

  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnStart() {}
  /// Pauses OnUpdate while the component has nothing to do (enabled, it is called again after
  /// ResumeUpdates); for a component of which many sit idle, like effects waiting to play.
  void PauseUpdates();
  void ResumeUpdates();
  // The empty per-frame hooks tell the engine they are empty, so it stops calling them.
  virtual void OnUpdate() { unusedHooks_ |= kUpdateHook; }
  virtual void OnFixedUpdate() { unusedHooks_ |= kFixedUpdateHook; }
  virtual void OnLateUpdate() { unusedHooks_ |= kLateUpdateHook; }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}

 private:
  friend class Object;
  friend class Engine;
  friend class SequenceScheduler;
  friend struct ComponentHooks;

  Object* object_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable ran and OnDisable did not yet
  bool destroyed_ = false;
  bool createQueued_ = false;
  bool waitsToStart_ = false;  // found not ready by a start pass, and not started since
  bool asleep_ = false;        // built ahead, not yet known to the engine (Templates::InstantiateAsleep)
  uint32_t joinOrder_ = 0;
  size_t engineIndex_ = 0;
  static constexpr unsigned char kUpdateHook = 1, kFixedUpdateHook = 2, kLateUpdateHook = 4;
  unsigned char unusedHooks_ = 0;
  SequenceState* sequences_ = nullptr;  // a list through the states, so starting one never allocates
  size_t sequenceCount_ = 0;
};

}  // namespace Platform
