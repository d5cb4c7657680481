// BM_WholeRace: the real game headless, a race from the tap to its end (or a cap of game time)
// with the player's finger held up the floors. Reported: game seconds per wall second, the
// physics steps' seconds and the rest of the frame's, their ratio, and the heap allocations per
// frame once the run is going (SQLite's apart: what its pool took from the heap, on any thread),
// the frame against the same world stepped alone, and the worst frame against the median.
// BM_RaceFloor: one floor of 300 dumbbell stacks and six racers running over it, scanning and
// collecting, for 60 s of game time. Reported per simulated second: the CPU of the game's logic
// (the whole frame without the physics step) and of the physics step apart, and the heap
// allocations made per frame once the floor is running.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <vector>
#include <algorithm>

#include "characters/CharacterCreator.h"
#include "characters/CharacterGameLogic.h"
#include "characters/CharacterRoster.h"
#include "characters/InputController.h"
#include "content/characters/CharacterTemplates.h"
#include "content/world/WorldTemplates.h"
#include "core/LevelData.h"
#include "persistence/MainDataService.h"
#include "persistence/SqliteMemory.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Paths.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "world/CollectibleItemController.h"
#include "world/CollectibleItemGenerator.h"
#include "race/HeadlessRace.h"

// ---- allocation counter: every malloc of the process, on any thread, while counting is on ----

namespace {
std::atomic<bool> g_counting{false};
std::atomic<uint64_t> g_allocations{0};
void CountAllocation() {
  if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

// glibc's own entry points stay underneath, so frees and every other allocator call match.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* malloc(std::size_t size) {
  CountAllocation();
  return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
  CountAllocation();
  return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) {
  CountAllocation();
  return __libc_realloc(p, size);
}
}

namespace {

using namespace Platform;
// CPU time of this thread: what the frame costs, whatever else the machine is doing.
struct Clock {
  using time_point = std::chrono::duration<double>;
  static time_point now() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return time_point(static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9);
  }
};
namespace Character = Selvarin::Game::Character;

constexpr int kRacers = 6;
constexpr double kWarmUp = 5;
constexpr double kMeasured = 60;

// Wall time spent in physics steps: the bracket systems sit before and after the world.
struct PhysicsTimer {
  Clock::time_point start;
  double seconds = 0;
};
class PhysicsStart final : public EngineSystem {
 public:
  explicit PhysicsStart(PhysicsTimer& t) : t_(t) {}
  void FixedStep(float) override { t_.start = Clock::now(); }

 private:
  PhysicsTimer& t_;
};
class PhysicsEnd final : public EngineSystem {
 public:
  explicit PhysicsEnd(PhysicsTimer& t) : t_(t) {}
  void FixedStep(float) override { t_.seconds += (Clock::now() - t_.start).count(); }

 private:
  PhysicsTimer& t_;
};

struct Floor {
  Character::CharacterCreator* creator = nullptr;
  Selvarin::Game::World::CollectibleItemGenerator* generator = nullptr;
  Character::CharacterRoster roster;
};

// A 86 x 115 placement area holds 15 x 20 = 300 stacks at the density of a floor of size 1;
// without stacks the area is too small for any.
void BuildFloor(Scene& scene, Floor& floor, bool stacks) {
  Engine::Current().BeginConstruction();
  auto& layout = scene.CreateObject("Level Data").AddComponent<Selvarin::Game::Managers::LevelData>();
  Object& plane = scene.CreateObject("Plane");
  plane.GetTransform().SetPosition(Vec3(0, -0.5f, 0));
  auto& planeBox = plane.AddComponent<BoxCollider>(Vec3(96, 1, 125));
  Object& players = scene.CreateObject("Players");
  players.SetTag("Players");
  Object& spawn = scene.CreateObject("Spawn Box");
  spawn.GetTransform().SetPosition(Vec3(0, 0.5f, 0));
  spawn.AddComponent<BoxCollider>(Vec3(30, 1, 30)).SetTrigger(true);
  Object& g = scene.CreateObject("Generator");
  floor.generator = &g.AddComponent<Selvarin::Game::World::CollectibleItemGenerator>();
  Object& area = scene.CreateObject("Place To Create", &g.GetTransform());
  area.GetTransform().SetPosition(Vec3(0, 0.5f, 0));
  auto& areaBox = area.AddComponent<BoxCollider>(stacks ? Vec3(86, 1, 115) : Vec3(2, 1, 2));
  areaBox.SetTrigger(true);
  areaBox.SetEnabled(false);
  floor.generator->placeToCreate = areaBox;
  floor.generator->stackTemplate = Templates::Find(Content::kStackTemplate);
  Object& manager = scene.CreateObject("Game Manager");
  floor.creator = &manager.AddComponent<Character::CharacterCreator>();
  floor.creator->playerTemplate = Templates::Find(Content::kPlayerTemplate);
  floor.creator->aiTemplate = Templates::Find(Content::kAiTemplate);
  floor.creator->blenderSpawnLocations = {spawn};
  Engine::Current().EndConstruction();
  layout.platformDetails.push_back({.floor = planeBox, .size = 1});
  floor.creator->Initialize(Selvarin::Database::MainDataService::GetInstance(0).GetGameData().moveSpeed);
  for (int id = 1; id <= kRacers; ++id) floor.creator->CreateABlender(id, true, 1, id - 1);
  floor.roster.characters = &floor.creator->Blenders();
  Selvarin::Game::World::RaceRoster::SetCurrent(&floor.roster);
  floor.generator->Generate();
}

// The racers run and turn now and then, and turn back towards the middle near the edges.
void Steer(Floor& floor, RandomGenerator& rng) {
  for (auto& [id, racer] : floor.creator->Blenders()) {
    auto* input = racer->InputController.Get();
    if (!input) continue;
    const Vec3 p = racer->Character->GetTransform().Position();
    if (std::abs(p.x) > 38 || std::abs(p.z) > 52) input->SetRotation(HeadingOf(-p));
    else if (rng.Range(0, 60) == 0) input->SetRotation(rng.Range(0.0f, 360.0f));
    input->StartTheMovement();
  }
}

// Arg 1: the floor of 300 stacks; arg 0: the same racers on a bare floor, for the stacks' share.
void BM_RaceFloor(benchmark::State& state) {
  namespace fs = std::filesystem;
  Debug::SetEchoToStderr(false);
  Debug::SetEnabled(false);
  const fs::path dir = fs::temp_directory_path() / "dd-bench-race";
  double logicPerSecond = 0, physicsPerSecond = 0, allocationsPerFrame = 0, framesWithAllocations = 0;
  int collected = 0, shown = 0;
  for (auto _ : state) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    Selvarin::Database::MainDataService::ResetInstances();
    {
      Engine engine({.headless = true, .seed = 7, .dataDir = dir, .packagedDir = Paths::ExecutableDir() / "Packaged"});
      PhysicsTimer timer;
      PhysicsStart before(timer);
      engine.AddSystem(before);
      PhysicsWorld physics(engine);
      PhysicsEnd after(timer);
      engine.AddSystem(after);
      Selvarin::Database::MainDataService::GetInstance(0).RefreshCache();
      Content::RegisterWorldTemplates();
      Content::RegisterCharacterTemplates();
      Content::ApplyDumbbellLayerSettings();
      Floor floor;
      BuildFloor(engine.Scenes().CreateEmpty("Race Bench", LoadMode::Replace), floor, state.range(0) == 1);
      shown = 0;
      for (auto& item : floor.generator->Items())
        if (item && item->GetObject().ActiveInHierarchy()) ++shown;
      RandomGenerator rng(11);
      const int warmFrames = static_cast<int>(kWarmUp * 60), frames = static_cast<int>(kMeasured * 60);
      for (int i = 0; i < warmFrames; ++i) {
        Steer(floor, rng);
        engine.Frame();
      }
      timer.seconds = 0;
      uint64_t allocations = 0;
      int allocatingFrames = 0;
      double total = 0;
      for (int i = 0; i < frames; ++i) {
        Steer(floor, rng);
        g_allocations = 0;
        g_counting = true;
        const auto start = Clock::now();
        engine.Frame();
        total += (Clock::now() - start).count();
        g_counting = false;
        allocations += g_allocations;
        if (g_allocations > 0) ++allocatingFrames;
      }
      logicPerSecond = (total - timer.seconds) / kMeasured * 1000;
      physicsPerSecond = timer.seconds / kMeasured * 1000;
      allocationsPerFrame = static_cast<double>(allocations) / frames;
      framesWithAllocations = static_cast<double>(allocatingFrames) / frames;
      collected = 0;
      for (auto& [id, racer] : floor.creator->Blenders()) collected += racer->CharacterInGameData().CollectedItemCount;
      Selvarin::Game::World::RaceRoster::SetCurrent(nullptr);
      engine.Shutdown();
    }
    Selvarin::Database::MainDataService::ResetInstances();
  }
  state.counters["stacks_shown"] = shown;
  state.counters["collected"] = collected;
  state.counters["logic_ms_per_sim_s"] = logicPerSecond;
  state.counters["physics_ms_per_sim_s"] = physicsPerSecond;
  state.counters["allocs_per_frame"] = allocationsPerFrame;
  state.counters["frames_allocating"] = framesWithAllocations;
}
BENCHMARK(BM_RaceFloor)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);

constexpr double kRaceCap = 600;      // game seconds; a race the player never finishes ends sooner
constexpr int kRaceWarmUpFrames = 60;  // the race's first second builds what it needs
constexpr int kAloneEvery = 4;         // one bare physics step after every fourth frame

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// A race frame by frame, with the live world also stepped alone now and then (and put back),
// so the frame and the bare simulation are timed in the same run on the same world.
void BM_WholeRace(benchmark::State& state) {
  namespace fs = std::filesystem;
  Debug::SetEchoToStderr(false);
  const fs::path dir = fs::temp_directory_path() / "dd-bench-whole-race";
  double simSeconds = 0, wallSeconds = 0, cpuSeconds = 0, physicsSeconds = 0, mallocsPerFrame = 0,
         framesWithAllocations = 0, frameOverAlone = 0, worstOverMedian = 0, medianFrameMs = 0, sqliteHeapPerFrame = 0;
  bool finished = false;
  const int cap = static_cast<int>(kRaceCap * 60);
  std::vector<double> frameTimes;
  frameTimes.reserve(static_cast<size_t>(cap));
  for (auto _ : state) {
    Bench::HeadlessRace game(dir, static_cast<uint64_t>(state.range(0)));
    if (!game.StartRace()) {
      state.SkipWithError("the tap did not start a run");
      break;
    }
    PhysicsWorld& physics = *PhysicsWorld::Current();
    const float step = Time::FixedDeltaTime();
    const PhysicsStepTime physicsBefore = physics.StepTime();
    const auto wallStart = std::chrono::steady_clock::now();
    uint64_t allocations = 0;
    size_t sqliteHeap = 0;
    int frames = 1, allocatingFrames = 0;  // the tap's frame ran in StartRace
    double aloneSeconds = 0, aloneSteps = 0, framesSeconds = 0;
    frameTimes.clear();
    while (frames < cap && !Bench::HeadlessRace::RaceOver()) {
      const bool counted = frames >= kRaceWarmUpFrames;
      g_allocations = 0;
      g_counting = counted;
      const size_t sqliteHeapBefore = Selvarin::Database::Sqlite::PooledMemoryHeapAllocations();
      const auto start = Clock::now();
      game.Engine().Frame();
      const double took = (Clock::now() - start).count();
      g_counting = false;
      if (counted) sqliteHeap += Selvarin::Database::Sqlite::PooledMemoryHeapAllocations() - sqliteHeapBefore;
      ++frames;
      framesSeconds += took;
      if (!counted) continue;
      frameTimes.push_back(took);
      allocations += g_allocations;
      if (g_allocations > 0) ++allocatingFrames;
      if (frames % kAloneEvery == 0) {
        const auto aloneStart = Clock::now();
        physics.StepSimulationAlone(step);
        aloneSeconds += (Clock::now() - aloneStart).count();
        ++aloneSteps;
      }
    }
    wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    cpuSeconds = framesSeconds;
    physicsSeconds = physics.StepTime().seconds - physicsBefore.seconds;
    simSeconds = frames / 60.0;
    finished = Bench::HeadlessRace::RaceOver();
    const double countedFrames = std::max<double>(1, static_cast<double>(frameTimes.size()));
    mallocsPerFrame = static_cast<double>(allocations) / countedFrames;
    sqliteHeapPerFrame = static_cast<double>(sqliteHeap) / countedFrames;
    framesWithAllocations = allocatingFrames / countedFrames;
    double measured = 0;
    for (double t : frameTimes) measured += t;
    frameOverAlone = aloneSteps > 0 ? (measured / countedFrames) / (aloneSeconds / aloneSteps) : 0;
    const double median = Median(frameTimes);
    medianFrameMs = median * 1000;
    worstOverMedian = median > 0 ? *std::max_element(frameTimes.begin(), frameTimes.end()) / median : 0;
  }
  const double rest = wallSeconds - physicsSeconds;
  state.counters["finished"] = finished;
  state.counters["sim_s"] = simSeconds;
  state.counters["x_real_time"] = simSeconds / wallSeconds;
  state.counters["x_real_time_cpu"] = simSeconds / cpuSeconds;
  state.counters["physics_s"] = physicsSeconds;
  state.counters["rest_s"] = rest;
  state.counters["rest_over_physics"] = rest / physicsSeconds;
  state.counters["frame_over_physics_alone"] = frameOverAlone;
  state.counters["median_frame_ms"] = medianFrameMs;
  state.counters["worst_over_median_frame"] = worstOverMedian;
  state.counters["mallocs_per_frame"] = mallocsPerFrame;
  state.counters["sqlite_mallocs_per_frame"] = sqliteHeapPerFrame;
  state.counters["frames_allocating"] = framesWithAllocations;
}
// Arg: the seed of the game. A shared machine makes single runs jumpy: the median of five says more.
BENCHMARK(BM_WholeRace)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
