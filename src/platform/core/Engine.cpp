#include "platform/core/Engine.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "platform/core/Component.h"
#include "platform/core/Device.h"
#include "platform/core/DiskWriter.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Paths.h"
#include "platform/core/Random.h"

namespace Platform {

namespace {
Engine* g_current = nullptr;

[[gnu::noinline, gnu::cold]] void ReportHookError(Component& c, const char* hook, std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    Debug::LogError(std::string("Error in ") + hook + " of \"" + c.GetObject().Name() + "\": " + e.what());
  } catch (...) {
    Debug::LogError(std::string("Unknown error in ") + hook + " of \"" + c.GetObject().Name() + "\"");
  }
}

// The engine, not game code, is the boundary that keeps a frame going. The report stays out of
// line, so a pass over the components costs a call each and no more.
template <class Fn>
inline void Guarded(Component& c, const char* hook, Fn&& fn) {
  try {
    fn();
  } catch (...) {
    ReportHookError(c, hook, std::current_exception());
  }
}
}  // namespace

Engine::Engine(const EngineOptions& options) : options_(options) {
  if (g_current) throw std::logic_error("Only one Engine may exist at a time");
  g_current = this;
  Time::SetCurrent(&time_);
  if (!options_.dataDir.empty()) Paths::SetDataDir(options_.dataDir);
  if (!options_.packagedDir.empty()) Paths::SetPackagedDir(options_.packagedDir);
  Random::Seed(options_.seed);
  ShuffleRandom::Seed(options_.seed ^ 0x5eed5eedULL);
  if (options_.useRealClock && options_.fixedStep) clock_ = std::make_unique<PacedClock>();
  else if (options_.useRealClock) clock_ = std::make_unique<RealClock>();
  else clock_ = std::make_unique<VirtualClock>();
  Device::UseVirtualClock(options_.virtualDeviceClock);
  scheduler_.SetTimeSource({&time_.time, &time_.realTime, &time_.frame});
  settings_.Open(Paths::DataDir() / "settings.json");
  components_.reserve(1024);
  liveHooks_.reserve(1024);
}

Engine::~Engine() {
  scheduler_.StopEverything();
  // Free every object without hooks; Shutdown() is where the game says goodbye.
  for (auto& c : components_)
    if (c) {
      c->sequences_ = nullptr;
      c->sequenceCount_ = 0;
    }
  scenes_.scenes_.clear();
  Device::UseVirtualClock(false);
  // What the session wrote is on the disk when it is over.
  DiskWriter::Shared().Drain();
  g_current = nullptr;
  Time::SetCurrent(nullptr);
}

Engine& Engine::Current() {
  if (!g_current) throw std::logic_error("No Engine exists");
  return *g_current;
}

bool Engine::Exists() { return g_current != nullptr; }

void Engine::AddSystem(EngineSystem& system) { systems_.push_back(&system); }

void Engine::RemoveSystem(EngineSystem& system) {
  systems_.erase(std::remove(systems_.begin(), systems_.end(), &system), systems_.end());
}

// ---------------------------------------------------------------------------------------------
// Component life

namespace {
uint32_t g_nextJoinOrder = 1;
}

void Engine::Register(Component& c) {
  if (asleepDepth_ > 0) {
    c.asleep_ = true;
    c.engineIndex_ = kNone;
    asleepBatch_.push_back(&c);
    return;
  }
  c.joinOrder_ = g_nextJoinOrder++;
  c.engineIndex_ = components_.size();
  components_.push_back(&c);
  liveHooks_.push_back(Component::kUpdateHook | Component::kFixedUpdateHook | Component::kLateUpdateHook);
  // A start pass takes it up with the rest of the list's tail, however it stands then.
  if (startsRunning_ && registeredInStartsAt_ == kNone) registeredInStartsAt_ = pendingStart_.size();
  pendingStart_.push_back(&c);
  if (c.object_->ActiveInHierarchy()) ActivateComponent(c);
}

unsigned char Engine::HookOfPass(size_t pass) {
  return pass == 0 ? Component::kUpdateHook : pass == 1 ? Component::kFixedUpdateHook : Component::kLateUpdateHook;
}

size_t Engine::PassOf(unsigned char hook) {
  return hook == Component::kUpdateHook ? 0 : hook == Component::kFixedUpdateHook ? 1 : 2;
}

void Engine::BeginAsleep() {
  if (asleepDepth_++ == 0) asleepBatch_.clear();
}

void Engine::EndAsleep(Object* root) {
  if (--asleepDepth_ > 0) return;
  if (root) asleep_[root] = std::move(asleepBatch_);
  asleepBatch_.clear();
}

bool Engine::Wake(Object& root) {
  const auto found = asleep_.find(&root);
  if (found == asleep_.end()) return false;
  const std::vector<Component*> batch = std::move(found->second);
  asleep_.erase(found);
  BeginConstruction();
  for (Component* c : batch) {
    if (c->destroyed_) continue;  // destroyed on its own while asleep: it never joins
    c->asleep_ = false;
    Register(*c);
  }
  EndConstruction();
  return true;
}

void Engine::ForgetAsleep(const Object& o) {
  if (asleep_.erase(&o)) return;  // the whole batch goes
  bool asleep = false;
  for (const auto& c : o.components_) asleep |= c->asleep_;
  if (!asleep) return;
  // A part of a copy still asleep: its batch wakes without it.
  for (const Transform* t = o.GetTransform().Parent(); t; t = t->Parent())
    if (const auto found = asleep_.find(&t->GetObject()); found != asleep_.end()) {
      std::erase_if(found->second, [&](const Component* c) { return c->object_ == &o; });
      return;
    }
}

bool Engine::EarlierInUpdateOrder(const Component* c, size_t index) { return c->engineIndex_ < index; }

void Engine::RefreshRunnable(Component& c) {
  if (c.engineIndex_ >= components_.size() || components_[c.engineIndex_] != &c) return;
  unsigned char& hooks = liveHooks_[c.engineIndex_];
  const bool now = c.started_ && c.IsActiveAndEnabled();
  if (now == ((hooks & kRunnable) != 0)) return;
  hooks = now ? hooks | kRunnable : hooks & static_cast<unsigned char>(~kRunnable);
  for (size_t pass = 0; pass < kPasses; ++pass)
    if (const unsigned char hook = HookOfPass(pass); hooks & hook) now ? AddRunning(hook, c) : RemoveRunning(hook, c);
}

void Engine::AddRunning(unsigned char hook, Component& c) {
  auto& list = running_[PassOf(hook)];
  // Inserts by engineIndex_, so a woken component returns to its old place in the order: with 2, 5
  // and 9 in the list, 7 goes between 5 and 9.
  list.insert(std::lower_bound(list.begin(), list.end(), c.engineIndex_, EarlierInUpdateOrder), &c);
  ++runningChanges_;
}

void Engine::RemoveRunning(unsigned char hook, Component& c) {
  auto& list = running_[PassOf(hook)];
  const auto at = std::lower_bound(list.begin(), list.end(), c.engineIndex_, EarlierInUpdateOrder);
  if (at != list.end() && *at == &c) list.erase(at);
  ++runningChanges_;
}

void Engine::SetUpdating(Component& c, bool on) {
  // An unregistered component still has engineIndex_ 0, which may be another's slot, hence the
  // comparison with &c.
  if (c.engineIndex_ >= components_.size() || components_[c.engineIndex_] != &c || (c.unusedHooks_ & Component::kUpdateHook)) return;
  unsigned char& hooks = liveHooks_[c.engineIndex_];
  if (on == ((hooks & Component::kUpdateHook) != 0)) return;
  if (on) {
    // The bit outlives disabling: while it is off, RefreshRunnable keeps the component out of the
    // update list even when it is enabled again.
    hooks |= Component::kUpdateHook;
    if (hooks & kRunnable) AddRunning(Component::kUpdateHook, c);
  } else {
    if (hooks & kRunnable) RemoveRunning(Component::kUpdateHook, c);
    hooks &= static_cast<unsigned char>(~Component::kUpdateHook);
  }
}

void Engine::ActivateComponent(Component& c) {
  if (c.destroyed_ || c.asleep_) return;
  // Of the components found not ready to start, only this one can have become ready here.
  if (c.waitsToStart_ && !c.started_) ++readyChanges_;
  if (!c.created_) {
    if (constructionDepth_ > 0) {
      if (!c.createQueued_) {
        c.createQueued_ = true;
        pendingCreate_.push_back(&c);
      }
      return;
    }
    c.created_ = true;
    c.createQueued_ = false;
    Guarded(c, "OnCreate", [&] { c.OnCreate(); });
  }
  if (c.enabled_ && !c.enabledCalled_ && c.object_->ActiveInHierarchy() && !c.destroyed_) {
    c.enabledCalled_ = true;
    Guarded(c, "OnEnable", [&] { c.OnEnable(); });
  }
  RefreshRunnable(c);
}

void Engine::DeactivateComponent(Component& c) {
  if (c.asleep_) return;
  RefreshRunnable(c);
  if (!c.enabledCalled_) return;
  c.enabledCalled_ = false;
  Guarded(c, "OnDisable", [&] { c.OnDisable(); });
}

void Engine::EndConstruction() {
  if (--constructionDepth_ > 0) return;
  if (pendingCreate_.empty()) return;
  // A hook may build more, and that batch is created inside it: each depth keeps its own list,
  // which swaps its room with the pending list, so building allocates nothing once warm.
  struct Depth {
    size_t& level;
    ~Depth() { --level; }
  } depth{++createLevel_};
  if (createBatches_.size() < createLevel_) createBatches_.emplace_back();
  std::vector<Component*>& batch = createBatches_[createLevel_ - 1];
  while (!pendingCreate_.empty()) {
    batch.clear();
    batch.swap(pendingCreate_);
    for (size_t i = 0; i < batch.size(); ++i) {
      Component* c = batch[i];
      c->createQueued_ = false;
      if (c->object_->ActiveInHierarchy()) ActivateComponent(*c);
    }
  }
  batch.clear();
}

void Engine::QueueDestroy(Object& o) {
  o.destroyed_ = true;
  destroyObjects_.emplace_back(&o);
}

void Engine::QueueDestroy(Component& c) {
  // Takes effect at once: passes skip the component, RunStarts drops it and ActivateComponent
  // refuses it. Its memory stays until ProcessDestroys.
  c.destroyed_ = true;
  destroyComponents_.emplace_back(&c);
}

// Undoes just what happened: OnDisable if OnEnable is still open, OnDestroy if OnCreate ran. The
// owner's list still holds the component afterwards, and the caller frees it.
void Engine::DestroyComponentNow(Component& c) {
  c.destroyed_ = true;
  if (c.enabledCalled_) {
    c.enabledCalled_ = false;
    Guarded(c, "OnDisable", [&] { c.OnDisable(); });
  }
  if (c.created_) Guarded(c, "OnDestroy", [&] { c.OnDestroy(); });
  scheduler_.StopAll(c);
  if (liveHooks_[c.engineIndex_] & kRunnable)
    for (size_t pass = 0; pass < kPasses; ++pass)
      if (const unsigned char hook = HookOfPass(pass); liveHooks_[c.engineIndex_] & hook) RemoveRunning(hook, c);
  // The slot is emptied, not erased, so the engineIndex_ of the others stays right. Frame closes
  // the gaps later.
  components_[c.engineIndex_] = nullptr;
  liveHooks_[c.engineIndex_] = 0;
  ++deadComponents_;
  if (!c.started_) {
    pendingStart_.erase(std::remove(pendingStart_.begin(), pendingStart_.end(), &c), pendingStart_.end());
    // The erase may have shortened the front part that startsWaiting_ counts. If 3 of 5 were set
    // aside and one of those goes, a count of 3 would cover one not yet looked at; the new counter
    // value makes RunStarts check the whole list.
    ++readyChanges_;
  }
  if (c.createQueued_) pendingCreate_.erase(std::remove(pendingCreate_.begin(), pendingCreate_.end(), &c), pendingCreate_.end());
}

void Engine::DestroyNow(Object& root) {
  std::vector<Object*> subtree{&root};
  for (size_t i = 0; i < subtree.size(); ++i)
    for (Transform* child : subtree[i]->GetTransform().Children()) subtree.push_back(&child->GetObject());
  for (Object* o : subtree) {
    o->destroyed_ = true;
    if (!asleep_.empty()) ForgetAsleep(*o);
    for (auto& c : o->components_)
      if (c->engineIndex_ < components_.size() && components_[c->engineIndex_] == c.get()) DestroyComponentNow(*c);
  }
  // Children first, each leaving its parent's list; anything parented here by a hook
  // during teardown survives as a root.
  for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
    Object* o = *it;
    std::unique_ptr<Object> owned = o->scene_->Take(*o);
    o->GetTransform().DetachFromParent();
    for (Transform* child : o->GetTransform().Children()) child->parent_ = nullptr;
    o->GetTransform().children_.clear();
    owned.reset();
  }
}

void Engine::ProcessDestroys() {
  while (!destroyComponents_.empty() || !destroyObjects_.empty()) {
    std::vector<Ref<Component>> comps;
    comps.swap(destroyComponents_);
    for (auto& ref : comps) {
      Component* c = ref.Get();
      if (!c || c->engineIndex_ >= components_.size() || components_[c->engineIndex_] != c) continue;
      Object& owner = *c->object_;
      DestroyComponentNow(*c);
      auto& list = owner.components_;
      list.erase(std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; }));
    }
    std::vector<Ref<Object>> objs;
    objs.swap(destroyObjects_);
    for (auto& ref : objs)
      if (Object* o = ref.Get()) DestroyNow(*o);
  }
}

// ---------------------------------------------------------------------------------------------
// The frame

constexpr unsigned char kEveryComponent = 0;

inline bool Engine::Runs(const Component& c) {
  // RefreshRunnable follows every start, enable and activation change, so a running list holds
  // only started, enabled and active components; a destroy waits for the frame's end, so that
  // is all there is to ask. Asking the object would cost a cache miss per component.
  return !c.destroyed_;
}

template <class Fn>
void Engine::ForEachLive(unsigned char hook, Fn&& fn) {
  // Components added during the pass wait for their OnStart next frame. A component whose hook
  // turned out empty is skipped from then on without touching it: most never override one.
  const size_t n = components_.size();
  if (!hook) {
    for (size_t i = 0; i < n; ++i) {
      Component* c = components_[i];
      if (c && c->started_ && c->IsActiveAndEnabled()) fn(*c);
    }
    return;
  }
  // A hook may wake or put to sleep other components, which changes the list: the pass then
  // goes on after the last one it visited, in update order.
  const auto& list = running_[PassOf(hook)];
  uint64_t changes = runningChanges_;
  for (size_t pos = 0; pos < list.size();) {
    Component* c = list[pos];
    // The components lie all over the heap: the next one is fetched while this one runs.
    if (pos + 1 < list.size()) __builtin_prefetch(list[pos + 1]);
    const size_t i = c->engineIndex_;
    if (i >= n) break;
    if (Runs(*c)) {
      fn(*c);
      if ((c->unusedHooks_ & hook) && components_[i] == c) {
        if (liveHooks_[i] & kRunnable) RemoveRunning(hook, *c);
        liveHooks_[i] &= static_cast<unsigned char>(~hook);
      }
    }
    if (changes == runningChanges_) {
      ++pos;
      continue;
    }
    changes = runningChanges_;
    pos = static_cast<size_t>(std::lower_bound(list.begin(), list.end(), i + 1, EarlierInUpdateOrder) - list.begin());
  }
}

void Engine::RunFixedSteps() {
  // Scaled time is gathered and spent in whole steps: 0.05 s at a step of 0.02 runs two steps and
  // leaves about 0.01 for the next frame. At timeScale 0 nothing is added.
  time_.fixedAccumulator += time_.deltaTime;
  const double step = time_.fixedDeltaTime;
  // The small tolerance lets a sum that rounding left a hair under one step still count as a step.
  while (time_.fixedAccumulator + 1e-9 >= step) {
    time_.fixedAccumulator -= step;
    time_.inFixedStep = true;
    ForEachLive(Component::kFixedUpdateHook, [](Component& c) { Guarded(c, "OnFixedUpdate", [&] { c.OnFixedUpdate(); }); });
    for (EngineSystem* s : systems_) s->FixedStep(time_.fixedDeltaTime);
    scheduler_.ResumeFixedStepWaits();
    time_.inFixedStep = false;
  }
}

void Engine::RunStarts() {
  // Components waiting on inactive objects are looked at again only after something was
  // registered, activated, enabled or destroyed; most frames nothing was.
  const size_t waiting = startsCheckedAt_ == readyChanges_ ? startsWaiting_ : 0;
  if (pendingStart_.size() == waiting) return;
  startSnapshot_.assign(pendingStart_.begin() + static_cast<std::ptrdiff_t>(waiting), pendingStart_.end());
  pendingStart_.resize(waiting);
  const uint64_t changesBefore = readyChanges_;
  startsRunning_ = true;
  registeredInStartsAt_ = kNone;
  for (Component* c : startSnapshot_) {
    if (c->destroyed_) continue;
    if (!c->created_ || !c->IsActiveAndEnabled()) {
      c->waitsToStart_ = true;
      pendingStart_.push_back(c);  // starts once it is active
      continue;
    }
    c->waitsToStart_ = false;
    c->started_ = true;
    RefreshRunnable(*c);
    Guarded(*c, "OnStart", [&] { c->OnStart(); });
  }
  startsRunning_ = false;
  startSnapshot_.clear();
  // Components registered by the OnStart hooks were not looked at yet.
  startsWaiting_ = readyChanges_ == changesBefore ? std::min(pendingStart_.size(), registeredInStartsAt_) : 0;
  startsCheckedAt_ = readyChanges_;
}

void Engine::Frame() {
  double realDt = clock_->NextFrame(time_.targetFrameRate);
  realDt = std::clamp(realDt, 0.0, 0.1);  // at most 0.1 s of catch-up per frame
  ++time_.frame;
  time_.unscaledDeltaTime = static_cast<float>(realDt);
  time_.realTime += realDt;
  // A frame that took 0.5 s is cut to 0.1 s; at timeScale 0.5 realTime then grows by 0.1 and time
  // by 0.05.
  time_.deltaTime = static_cast<float>(realDt * time_.timeScale);
  time_.time += realDt * time_.timeScale;

  for (EngineSystem* s : systems_) s->PollInput();                                   // 1
  RunFixedSteps();                                                                    // 2
  RunStarts();                                                                        // 3
  ForEachLive(Component::kUpdateHook, [](Component& c) { Guarded(c, "OnUpdate", [&] { c.OnUpdate(); }); });
  scheduler_.ResumeFrameWaits();                                                      // 4
  ForEachLive(Component::kLateUpdateHook,
              [](Component& c) { Guarded(c, "OnLateUpdate", [&] { c.OnLateUpdate(); }); });  // 5
  for (EngineSystem* s : systems_) s->Render();                                       // 6
  scheduler_.ResumeEndOfFrameWaits();                                                 // 7
  ProcessDestroys();                                                                  // 8
  scenes_.ProcessRequests(time_.frame);
  // Scene requests, and the main-thread jobs after them, can queue destroys of their own. Each is
  // followed by a round, so FrameEnd runs after those objects are gone.
  ProcessDestroys();
  mainThread_.RunPending();
  ProcessDestroys();
  for (EngineSystem* s : systems_) s->FrameEnd();
  if (settings_.IsDirty()) settings_.Flush();

  // Closes the gaps when more than 64 slots are dead and they exceed a quarter of the list: 100 of
  // 300 qualifies, 100 of 500 does not. It must stay outside the passes, which rely on fixed
  // slots.
  if (deadComponents_ > 64 && deadComponents_ * 4 > components_.size()) {
    size_t w = 0;
    for (size_t i = 0; i < components_.size(); ++i)
      if (Component* c = components_[i]) {
        // Survivors keep their relative order, so the running_ lists, which hold pointers sorted
        // by this index, remain sorted without a rebuild.
        c->engineIndex_ = w;
        liveHooks_[w] = liveHooks_[i];
        components_[w++] = c;
      }
    components_.resize(w);
    liveHooks_.resize(w);
    deadComponents_ = 0;
  }
}

void Engine::Run(uint64_t maxFrames, double maxSeconds) {
  uint64_t frames = 0;
  while (!quitRequested_) {
    if (maxFrames && frames >= maxFrames) break;
    // Measured in scaled time, so at timeScale 0 this limit comes no closer. The tolerance avoids
    // an extra frame when rounding leaves the sum just short.
    if (maxSeconds > 0 && time_.time + 1e-9 >= maxSeconds) break;
    Frame();
    ++frames;
  }
}

void Engine::NotifyApplicationPause(bool paused) {
  ForEachLive(kEveryComponent, [&](Component& c) { Guarded(c, "OnApplicationPause", [&] { c.OnApplicationPause(paused); }); });
  // A phone may end a game in the background without a word: what it wrote must be on the disk.
  if (paused) {
    settings_.Save();
    DiskWriter::Shared().Drain();
  }
}

void Engine::Shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  ForEachLive(kEveryComponent, [](Component& c) { Guarded(c, "OnApplicationQuit", [&] { c.OnApplicationQuit(); }); });
  settings_.Save();
  // Close every scene with its OnDestroy hooks, the persistent one last.
  while (scenes_.scenes_.size() > 1) scenes_.Close(*scenes_.scenes_.back());
  for (Object* root : scenes_.persistent_->Roots()) DestroyNow(*root);
  ProcessDestroys();
  settings_.Save();
}

void Engine::DeliverTriggerEnter(Object& target, Collider& other) {
  // Goes by index and reads the size each time, since a handler may add components to the target.
  // The test is created_, not started_, so a trigger can arrive before OnStart.
  for (size_t i = 0; i < target.components_.size(); ++i) {
    Component& c = *target.components_[i];
    if (c.created_ && c.IsActiveAndEnabled()) Guarded(c, "OnTriggerEnter", [&] { c.OnTriggerEnter(other); });
  }
}

// Makes no check of created_ or the active state, unlike DeliverTriggerEnter; that is left to the
// caller.
void ComponentHooks::TriggerEnter(Component& c, Collider& other) {
  Guarded(c, "OnTriggerEnter", [&] { c.OnTriggerEnter(other); });
}

Object* Engine::FindWithTag(std::string_view tag) const {
  for (const auto& scene : scenes_.Open())
    if (Object* o = scene->FindWithTag(tag)) return o;
  return nullptr;
}

// Appends to `out` without clearing it, so results of several calls can be gathered.
void Engine::FindAllWithTag(std::string_view tag, std::vector<Object*>& out) const {
  for (const auto& scene : scenes_.Open())
    for (const auto& o : scene->Objects())
      if (o->ActiveInHierarchy() && !o->IsDestroyed() && o->CompareTag(tag)) out.push_back(o.get());
}

}  // namespace Platform
