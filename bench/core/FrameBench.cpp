// Cost of one frame of the bare engine: 1,000 objects, each with an updating component and a
// live sequence waiting on seconds.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"

namespace {

using namespace Platform;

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

void BM_FrameWithObjects(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / "dd-bench-core";
  std::filesystem::create_directories(dir);
  Debug::SetEchoToStderr(false);
  {
    Engine engine({.headless = true, .seed = 1, .dataDir = dir});
    Scene& scene = engine.Scenes().CreateEmpty("Bench", LoadMode::Replace);
    for (int i = 0; i < state.range(0); ++i) scene.CreateObject("spinner").AddComponent<Spinner>();
    engine.Frame();  // OnStart and the first sequence steps
    for (auto _ : state) engine.Frame();
    state.counters["sequences"] = static_cast<double>(engine.Sequences().RunningCount());
    engine.Shutdown();
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_FrameWithObjects)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
