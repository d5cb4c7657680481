#pragma once
// The frame driver. One frame, in this order:
//   1. input poll
//   2. fixed steps while the accumulator holds a step (0.02 s of scaled time each):
//      OnFixedUpdate, physics step with trigger callbacks, FixedStep() resumptions
//   3. OnStart for new components, then OnUpdate
//   4. sequences waiting for a frame, for seconds or for a condition
//   5. OnLateUpdate (cameras)
//   6. render (world, then canvases)
//   7. EndOfFrame() resumptions
//   8. deferred destroys and scene switches, main-thread queue, settings flush
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/MainThreadQueue.h"
#include "platform/core/Ref.h"
#include "platform/core/Scene.h"
#include "platform/core/SequenceScheduler.h"
#include "platform/core/Settings.h"
#include "platform/core/Time.h"

namespace Platform {

class Component;
class Collider;
class Object;

/// A back end that takes part in the frame (input, physics, renderer, audio ...).
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual void PollInput() {}
  /// One physics step of `dt` seconds; trigger contacts are handed out after it.
  virtual void FixedStep(float /*dt*/) {}
  virtual void Render() {}
  /// After the deferred destroys of phase 8 (drop what pointed at dead objects).
  virtual void FrameEnd() {}
};

struct EngineOptions {
  bool headless = true;
  uint64_t seed = 1;
  std::filesystem::path dataDir;      // empty: keep Paths' current value
  std::filesystem::path packagedDir;  // empty: keep Paths' current value
  bool useRealClock = false;          // pace frames in real time (windowed play)
  bool fixedStep = false;             // with the real clock: still exactly 1/60 s per frame
  bool virtualDeviceClock = false;    // the device clock starts at a fixed date and runs with the frames
};

class Engine {
 public:
  explicit Engine(const EngineOptions& options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  /// The engine of this process; there is one at a time.
  static Engine& Current();
  static bool Exists();

  /// Runs one frame in the documented order.
  void Frame();
  /// Runs frames until quit is asked, or `maxFrames` / `maxSeconds` of game time (0 = no limit).
  void Run(uint64_t maxFrames = 0, double maxSeconds = 0);
  void RequestQuit() { quitRequested_ = true; }
  bool QuitRequested() const { return quitRequested_; }
  /// Sends the quit notification, flushes the settings; called once at the end.
  void Shutdown();
  /// Pause and resume notifications to every component.
  void NotifyApplicationPause(bool paused);

  void AddSystem(EngineSystem& system);
  void RemoveSystem(EngineSystem& system);

  SceneManager& Scenes() { return scenes_; }
  SettingsStore& GetSettings() { return settings_; }
  MainThreadQueue& MainThread() { return mainThread_; }
  SequenceScheduler& Sequences() { return scheduler_; }
  const EngineOptions& Options() const { return options_; }
  bool IsHeadless() const { return options_.headless; }

  /// Runs OnTriggerEnter of every active, enabled component of `target`.
  void DeliverTriggerEnter(Object& target, Collider& other);

  /// Builds without OnCreate until the outermost batch ends (templates, scene builders).
  void BeginConstruction() { ++constructionDepth_; }
  void EndConstruction();
  /// Components added until EndAsleep stay unknown to the engine: no hooks, no updates.
  void BeginAsleep();
  /// Closes the batch begun by BeginAsleep; its components wait for Wake(root) (never, for null).
  void EndAsleep(Object* root);
  /// The components of `root`'s asleep batch join the engine in the order they were added,
  /// as if they had been added now; false if root holds no asleep batch.
  bool Wake(Object& root);
  /// Root of an asleep batch that waits for Wake.
  bool IsAsleep(const Object& root) const { return asleep_.count(&root) > 0; }

  /// First active object with the tag in any open scene, or null.
  Object* FindWithTag(std::string_view tag) const;
  void FindAllWithTag(std::string_view tag, std::vector<Object*>& out) const;

  void SetClock(std::unique_ptr<FrameClock> clock) { clock_ = std::move(clock); }

  // Time state, read through Platform::Time.
  using Clock = Platform::TimeState;
  Clock& TimeState() { return time_; }

 private:
  friend class Object;
  friend class Component;
  friend class SceneManager;

  void Register(Component& c);
  void CreateComponent(Component& c);     // OnCreate (+ OnEnable) now or after construction
  void ActivateComponent(Component& c);   // OnCreate if needed, then OnEnable
  void DeactivateComponent(Component& c); // OnDisable
  void SetUpdating(Component& c, bool on);  // OnUpdate calls paused or resumed
  void RefreshRunnable(Component& c);     // the kRunnable bit and the running_ lists from the flags
  void AddRunning(unsigned char hook, Component& c);
  static bool EarlierInUpdateOrder(const Component* c, size_t index);
  /// Component::IsActiveAndEnabled of a component in a running list (every pass asks it).
  static bool Runs(const Component& c);
  static constexpr size_t kPasses = 3;  // update, fixed update, late update
  static unsigned char HookOfPass(size_t pass);
  static size_t PassOf(unsigned char hook);
  void RemoveRunning(unsigned char hook, Component& c);
  void ForgetAsleep(const Object& o);  // o is destroyed: no batch may wake it
  void QueueDestroy(Object& o);
  void QueueDestroy(Component& c);
  void DestroyNow(Object& o);
  void DestroyComponentNow(Component& c);
  void ProcessDestroys();
  void RunFixedSteps();
  void RunStarts();
  template <class Fn>
  void ForEachLive(unsigned char hook, Fn&& fn);

  EngineOptions options_;
  Clock time_;
  std::unique_ptr<FrameClock> clock_;
  SettingsStore settings_;
  MainThreadQueue mainThread_;
  SequenceScheduler scheduler_;
  SceneManager scenes_;
  std::vector<EngineSystem*> systems_;
  std::vector<Component*> components_;   // update order; null where destroyed
  // Per component: the per-frame hooks it may implement, and kRunnable while it is started,
  // enabled and active. running_ holds, per hook, the runnable components that may implement
  // it in update order, so a pass never walks the many that are asleep.
  std::vector<unsigned char> liveHooks_;
  static constexpr unsigned char kRunnable = 0x80;
  std::vector<Component*> running_[kPasses];
  uint64_t runningChanges_ = 0;
  std::vector<Component*> pendingStart_;
  // The first startsWaiting_ of pendingStart_ were not ready at the last pass, and none can
  // have become ready while readyChanges_ still equals startsCheckedAt_: it counts the
  // activations of components found waiting, and the destroys of waiting ones.
  size_t startsWaiting_ = 0;
  uint64_t readyChanges_ = 0;
  uint64_t startsCheckedAt_ = 0;
  static constexpr size_t kNone = static_cast<size_t>(-1);
  bool startsRunning_ = false;
  size_t registeredInStartsAt_ = kNone;  // where the first component registered in the pass went
  std::vector<Component*> startSnapshot_;
  std::vector<Component*> pendingCreate_;
  std::deque<std::vector<Component*>> createBatches_;  // by depth of EndConstruction in hooks
  size_t createLevel_ = 0;
  int asleepDepth_ = 0;
  std::vector<Component*> asleepBatch_;
  std::unordered_map<const Object*, std::vector<Component*>> asleep_;  // by the batch's root
  std::vector<Ref<Object>> destroyObjects_;
  std::vector<Ref<Component>> destroyComponents_;
  size_t deadComponents_ = 0;
  int constructionDepth_ = 0;
  bool quitRequested_ = false;
  bool shutDown_ = false;
};

/// Calls a protected hook with the engine's error boundary.
struct ComponentHooks {
  static void TriggerEnter(Component& c, Collider& other);
};

}  // namespace Platform
