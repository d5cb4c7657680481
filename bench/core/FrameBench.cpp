// Cost of one frame of the bare engine: 1,000 objects, each with an updating component and a
// live sequence waiting on seconds. The same updates and coroutines also run as a bare loop (a
// virtual call per object, a compare per waiting coroutine), frame for frame alternated with the
// engine's in the same run: over_bare_loop is the engine's frame against the bare one.
#include <benchmark/benchmark.h>

#include <coroutine>
#include <ctime>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"

namespace {

using namespace Platform;

// The engine's side of the comparison: one OnUpdate call per frame and one sequence waking every
// 0.5 s. At 90 a second, angle reaches about 45 before Pulse sets it back to 0.
class Spinner : public Component {
 public:
  float angle = 0;

 protected:
  void OnStart() override { StartSequence(Pulse()); }
  void OnUpdate() override { angle += 90.0f * Time::DeltaTime(); }

 private:
  Sequence Pulse() {
    for (;;) {
      co_await Seconds(0.5);
      angle = 0;
    }
  }
};

// ---- the bare loop ----------------------------------------------------------------------------

struct BareClock {
  double now = 0;
  float delta = 0;
};

// A coroutine with no scheduler behind it. Dropping a BareTask leaves its frame alive, so whoever
// keeps the handle must destroy it, as ~BareLoop does.
struct BareTask {
  struct promise_type {
    double wakeAt = 0;
    BareTask get_return_object() { return BareTask{std::coroutine_handle<promise_type>::from_promise(*this)}; }
    // The body runs inside the call up to its first co_await, so wakeAt is already set when Pulse
    // hands back its handle.
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  std::coroutine_handle<promise_type> handle;
};

struct BareSeconds {
  const BareClock& clock;
  double seconds;
  bool await_ready() const noexcept { return false; }
  // Stores an absolute time and leaves the coroutine suspended until BareLoop::Frame resumes it: a
  // wait begun at 0.5 s ends at 1.0 s.
  void await_suspend(std::coroutine_handle<BareTask::promise_type> h) const noexcept {
    h.promise().wakeAt = clock.now + seconds;
  }
  void await_resume() const noexcept {}
};

struct BareUpdater {
  virtual ~BareUpdater() = default;
  virtual void Update(const BareClock& clock) = 0;
};

struct BareSpinner final : BareUpdater {
  float angle = 0;
  void Update(const BareClock& clock) override { angle += 90.0f * clock.delta; }
  // The coroutine keeps `this` and a reference to the clock, so neither may move while it lives.
  // BareLoop holds its spinners by unique_ptr, so a growing vector moves just the pointers.
  BareTask Pulse(const BareClock& clock) {
    for (;;) {
      co_await BareSeconds{clock, 0.5};
      angle = 0;
    }
  }
};

struct BareLoop {
  BareClock clock;
  std::vector<std::unique_ptr<BareUpdater>> objects;
  std::vector<std::coroutine_handle<BareTask::promise_type>> tasks;

  explicit BareLoop(int count) {
    for (int i = 0; i < count; ++i) {
      auto spinner = std::make_unique<BareSpinner>();
      tasks.push_back(spinner->Pulse(clock).handle);
      objects.push_back(std::move(spinner));
    }
  }
  // The coroutines go first, while the spinners and the clock they refer to still exist: members
  // are destroyed after this body.
  ~BareLoop() {
    for (auto h : tasks) h.destroy();
  }
  void Frame() {
    clock.delta = 1.0f / 60;
    clock.now += clock.delta;
    for (auto& o : objects) o->Update(clock);
    // Thirty steps of 1/60 s make up the 0.5 s wait; the 1e-7 keeps rounding in the sum from
    // delaying a wake by a frame. Tasks run after the updates, so a reset also clears the turn
    // added in this frame.
    for (auto h : tasks)
      if (clock.now + 1e-7 >= h.promise().wakeAt) h.resume();
  }
};

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_FrameWithObjects(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / "dd-bench-core";
  std::filesystem::create_directories(dir);
  Debug::SetEchoToStderr(false);
  {
    // The inner scope ends the engine's life before its data folder is removed.
    Engine engine({.headless = true, .seed = 1, .dataDir = dir});
    Scene& scene = engine.Scenes().CreateEmpty("Bench", LoadMode::Replace);
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) scene.CreateObject("spinner").AddComponent<Spinner>();
    engine.Frame();  // OnStart and the first sequence steps
    BareLoop bare(count);
    double engineSeconds = 0, bareSeconds = 0;
    for (auto _ : state) {
      // The benchmark's own time per iteration covers both loops; these two sums are what tell
      // them apart.
      const double start = ThreadSeconds();
      engine.Frame();
      const double middle = ThreadSeconds();
      bare.Frame();
      benchmark::DoNotOptimize(bare.objects.front().get());
      engineSeconds += middle - start;
      bareSeconds += ThreadSeconds() - middle;
    }
    state.counters["sequences"] = static_cast<double>(engine.Sequences().RunningCount());
    state.counters["over_bare_loop"] = bareSeconds > 0 ? engineSeconds / bareSeconds : 0;
    engine.Shutdown();
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_FrameWithObjects)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
