// Many races back to back headless through the real scenes, as one long session of play: each
// is started by a tap, run with the finger held up the floors until it ends or is cut at a cap of
// game time, and left through the end dialogs to the next. Prints the resident set size every N
// races, to show whether anything grows from race to race. With a window size (say 180x320) the
// races are drawn in a hidden window of that size, so what the GPU side keeps shows too, with the
// counts of the meshes, textures and canvas pictures the renderers hold on the GPU.
//
// Usage: race_soak [races=300] [every=50] [cap-seconds=120] [seed=1] [WIDTHxHEIGHT]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/core/Log.h"
#include "platform/render/GpuResource.h"
#include "race/HeadlessRace.h"

int main(int argc, char** argv) {
  int races = argc > 1 ? std::atoi(argv[1]) : 300;
  const int every = argc > 2 ? std::max(1, std::atoi(argv[2])) : 50;
  const double cap = argc > 3 ? std::atof(argv[3]) : 120;
  const uint64_t seed = argc > 4 ? std::strtoull(argv[4], nullptr, 10) : 1;
  std::optional<Platform::WindowOptions> window;
  if (argc > 5) {
    window = Platform::WindowOptions{};
    if (std::sscanf(argv[5], "%dx%d", &window->width, &window->height) != 2 || window->width <= 0 || window->height <= 0)
      races = 0;
  }
  if (races <= 0 || !(cap > 0)) {
    std::fprintf(stderr, "usage: race_soak [races] [every] [cap-seconds] [seed] [WIDTHxHEIGHT]\n");
    return 2;
  }
  Platform::Debug::SetEchoToStderr(false);
  const auto dir = std::filesystem::temp_directory_path() / "dd-race-soak";
  const auto start = std::chrono::steady_clock::now();
  int finished = 0;
  long frames = 0;
  {
    Bench::HeadlessRace game(dir, seed, window);
    for (int race = 1; race <= races; ++race) {
      const Bench::RaceOutcome outcome = game.Race(cap);
      if (!outcome.started) {
        std::fprintf(stderr, "race %d: the tap did not start a run\n", race);
        return 1;
      }
      finished += outcome.finished;
      if (std::getenv("SOAK_VERBOSE")) std::printf("  race %d frames %d finished %d player floor %d dumbbells %d best floor %d\n", race, outcome.frames, outcome.finished, outcome.playerFloor, outcome.playerDumbbells, outcome.highestFloor);
      frames += outcome.frames;
      if (!game.ContinueToNextRace()) {
        std::fprintf(stderr, "race %d: the menu of the next race never came (%s)\n", race, game.Where().c_str());
        return 1;
      }
      if (race % every == 0 || race == 1) {
        const Platform::GpuObjectCounts gpu = Platform::LiveGpuObjects();
        std::printf("race %d rss_kib %zu finished %d game_s %.0f wall_s %.1f gpu_meshes %d gpu_textures %d gpu_pictures %d\n",
                    race, Bench::ResidentBytes() / 1024, finished, static_cast<double>(frames) / 60,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), gpu.meshes,
                    gpu.textures, gpu.pictures);
      }
      std::fflush(stdout);
    }
  }
  std::filesystem::remove_all(dir);
  return 0;
}
