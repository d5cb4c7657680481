// Boot to the level scene in menu mode, headless, on a first start: the packaged database is
// copied, the services start, the loading bar runs its 0.35 s of game time, the level is built.
// On the virtual clock nothing waits, so the time measured is the CPU the boot costs.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "app/GameHost.h"
#include "content/scenes/LoadingScene.h"
#include "core/GameState.h"
#include "managers/SelvarinGameManager.h"
#include "persistence/MainDataService.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "GrownSave.h"

namespace {

namespace fs = std::filesystem;

// One headless boot on `dir` up to the menu; the clock stops (when `state` is given) before the
// host quits, since quitting is not part of the boot. Returns the frames it took.
int BootToMenu(const fs::path& dir, const fs::path& packaged, benchmark::State* state) {
  Selvarin::Game::Managers::GameState::Reset();
  Selvarin::Database::MainDataService::ResetInstances();
  if (state) state->ResumeTiming();
  App::GameHost host({.engine = {.headless = true, .seed = 1, .dataDir = dir, .packagedDir = packaged}});
  host.Start(Content::kLoadingScene);
  int frames = 0;
  while (!(Selvarin::Game::Managers::SelvarinGameManager::GetInstance() &&
           Selvarin::Game::Managers::GameState::IsRightPlaceToStartGame()) &&
         frames < 600) {
    host.Engine().Frame();
    ++frames;
  }
  if (state) state->PauseTiming();
  return frames;
}

void BM_BootToMenu(benchmark::State& state) {
  Platform::Debug::SetEchoToStderr(false);
  const fs::path packaged = Platform::Paths::ExecutableDir() / "Packaged";
  int frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path dir = fs::temp_directory_path() / "dd-bench-boot";
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "services.json") << R"({"ads": {"consent": "not_applicable"}})";
    frames = BootToMenu(dir, packaged, &state);
    state.ResumeTiming();
  }
  state.counters["frames_to_menu"] = frames;
}
BENCHMARK(BM_BootToMenu)->Unit(benchmark::kMillisecond)->Iterations(10);

// The same boot for a returning player on a save grown to level 10,000: the save is checked,
// merged and repaired where it stands, so this is what a long career costs each start. One boot
// comes first, untimed, as the player's earlier starts did.
void BM_BootToMenuOnLevel10000Save(benchmark::State& state) {
  Platform::Debug::SetEchoToStderr(false);
  const fs::path packaged = Platform::Paths::ExecutableDir() / "Packaged";
  const fs::path dir = fs::temp_directory_path() / "dd-bench-boot-grown";
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "services.json") << R"({"ads": {"consent": "not_applicable"}})";
  fs::copy_file(Bench::GrownSave(packaged / "database_release.db"), dir / "database.db");
  BootToMenu(dir, packaged, nullptr);
  int frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    frames = BootToMenu(dir, packaged, &state);
    state.ResumeTiming();
  }
  fs::remove_all(dir);
  state.counters["frames_to_menu"] = frames;
}
BENCHMARK(BM_BootToMenuOnLevel10000Save)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
