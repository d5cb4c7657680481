/*
 * Runs the game without a window, lets the bot play until enough contested races are done, and
 * reports the results and the time they took. Merging and multi-career runs branch off first to
 * SimulateCareers, whose children come back through the single-career path here. That path locks a
 * data folder, steps the engine frame by frame, and reads finished races from a RaceLog. A stuck
 * race or a failed boot only sets `failure` and leaves the loop, so the figures gathered so far
 * are still printed before the exit status becomes 1.
 */
#include "app/SimulateCommand.h"

#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <iostream>

#include <fmt/format.h>

#include "app/GameHost.h"
#include "app/SimulateCareers.h"
#include "app/SimulateFigures.h"
#include "app/ScratchFolders.h"
#include "autoplay/AutoPlayer.h"
#include "content/scenes/LoadingScene.h"
#include "managers/LoadingController.h"
#include "platform/core/FolderLock.h"
#include "platform/core/Log.h"
#include "platform/core/SaveHealth.h"
#include "platform/core/Time.h"
#include "platform/physics/PhysicsWorld.h"

namespace App {

namespace {

namespace fs = std::filesystem;
using Autoplay::RaceRecord;

// A race no one finishes, or a screen the bot cannot leave, ends the simulation.
constexpr double kMaxRaceSeconds = 1800;
constexpr double kMaxSecondsBetweenRaces = 240;

// Races of kind "gem" are printed and recorded but do not count towards --races: with --races 2,
// the sequence gem, other, other gives three lines.
bool Contested(const RaceRecord& r) { return r.kind != "gem"; }


// Times the bot's turns in the frame, so the summary can tell the game's own work apart from it.
class TimedSystem final : public Platform::EngineSystem {
 public:
  // Keeps a reference, so the wrapped system must outlive this one. Only the wrapper is added to
  // the engine; adding the inner system as well would run it twice a frame.
  explicit TimedSystem(Platform::EngineSystem& inner) : inner_(inner) {}
  void PollInput() override { Timed([this] { inner_.PollInput(); }); }
  void FixedStep(float dt) override { Timed([this, dt] { inner_.FixedStep(dt); }); }
  void Render() override { Timed([this] { inner_.Render(); }); }
  void FrameEnd() override { Timed([this] { inner_.FrameEnd(); }); }
  double Seconds() const { return seconds_; }

 private:
  template <class Fn>
  void Timed(Fn&& fn) {
    const auto start = std::chrono::steady_clock::now();
    fn();
    seconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  Platform::EngineSystem& inner_;
  double seconds_ = 0;
};


}  // namespace

int RunSimulate(const AppOptions& options) {
  // Merging wins when --merge and --careers are both set.
  if (!options.simulateMerge.empty()) return RunSimulateMerge(options);
  if (options.simulateCareers > 0) return RunSimulateCareers(options);
  const auto wallStart = std::chrono::steady_clock::now();
  fs::path dataDir = options.dataDir;
  // Remembered before `dataDir` is filled in: only a folder made here is removed at the end, and
  // one the user named is kept.
  const bool scratch = dataDir.empty();
  try {
    if (scratch) dataDir = MakeScratchFolder("simulate");
    fs::create_directories(dataDir);
  } catch (const std::exception& e) {
    std::cerr << "dumbbell-dash simulate: " << e.what() << "\n";
    return 1;
  }
  std::string whyNotLocked;
  // The lock object lives until the function returns, so it covers the whole run and the removal
  // of a scratch folder.
  const std::optional<Platform::FolderLock> lock = Platform::FolderLock::Take(dataDir, whyNotLocked);
  if (!lock) {
    std::cerr << "dumbbell-dash simulate: " << whyNotLocked << "\n";
    return 1;
  }
  // The race lines are the output; the developer log goes to its file only.
  Platform::Debug::SetEchoToStderr(false);
  Platform::Debug::SetLogFile(dataDir / "logs" / "game.log");
  // Comes after the log is set up, so its messages go to the file and not between the race lines.
  // This run's own folder stays, as its process is alive.
  ClearStaleScratchFolders();

  std::vector<RaceRecord> races;
  std::string failure;
  SimulationTiming timing;
  try {
    // The GameHost constructor calls this too; a static flag makes the second call return at once.
    GameHost::RegisterContent();
    // With --seed the device clock is virtual too, so the same seed writes the same files.
    GameHost host({.engine = {.headless = true,
                              .seed = options.seed,
                              .dataDir = dataDir,
                              .packagedDir = options.packagedDir,
                              .virtualDeviceClock = options.seedGiven}});
    Autoplay::AutoPlayer bot(host.Input(), options.seed);
    TimedSystem timedBot(bot);
    Autoplay::RaceLog log;
    host.Engine().AddSystem(timedBot);
    host.Engine().AddSystem(log);
    host.Start(Content::kLoadingScene);
    size_t reported = 0;
    int contested = 0;
    const Platform::PhysicsWorld& physics = *Platform::PhysicsWorld::Current();
    while (contested < options.simulateRaces) {
      const bool racing = log.Racing();
      const auto frameStart = std::chrono::steady_clock::now();
      // Both are running totals, so the frame's share is the difference between readings before
      // and after it.
      const double physicsBefore = physics.StepTime().seconds, botBefore = timedBot.Seconds();
      host.Engine().Frame();
      const FrameTime frame{std::chrono::duration<double>(std::chrono::steady_clock::now() - frameStart).count(),
                            physics.StepTime().seconds - physicsBefore, timedBot.Seconds() - botBefore};
      const auto add = [&frame](FrameTime& sum) {
        sum.frameSeconds += frame.frameSeconds;
        sum.physicsSeconds += frame.physicsSeconds;
        sum.botSeconds += frame.botSeconds;
      };
      add(timing.all);
      // Asking both before and after the frame counts the frame in which a race starts and the one
      // in which it ends.
      if (racing || log.Racing()) add(timing.races);
      // `reported` carries over between frames, so each race is printed once and in order, even if
      // one frame adds several. The flush lets a reader follow a long run.
      for (; reported < log.Races().size(); ++reported) {
        contested += Contested(log.Races()[reported]);
        // A full disk does not stop the races; each line says whether its progress is being saved.
        if (!options.simulateJson)
          std::cout << RaceLine(static_cast<int>(reported) + 1, log.Races()[reported])
                    << (Platform::SaveHealth::ProgressSaved() ? "" : "  PROGRESS NOT SAVED") << std::endl;
      }
      if (auto boot = Selvarin::Game::Managers::LoadingController::BootFailure()) {
        failure = "the game could not start: " + *boot;
        break;
      }
      // The race under way is not in Races() yet: with 4 finished, the message names race 5.
      if (log.RunningSeconds() > kMaxRaceSeconds) {
        failure = fmt::format("race {} did not end within {:.0f} s of game time: {}", log.Races().size() + 1, kMaxRaceSeconds,
                              log.DescribeRacers());
        break;
      }
      if (log.RunningSeconds() == 0 && log.SecondsSinceLastRace() > kMaxSecondsBetweenRaces) {
        failure = fmt::format("no race started within {:.0f} s after race {}", kMaxSecondsBetweenRaces, log.Races().size());
        break;
      }
    }
    // Copied while `log` exists. An exception before this line leaves `races` empty, and the
    // report then covers no races.
    races = log.Races();
    timing.simSeconds = Platform::Time::RealTime();
    // Both systems are locals destroyed before `host`, whose destructor still shuts the engine
    // down, so they are taken out first.
    host.Engine().RemoveSystem(log);
    host.Engine().RemoveSystem(timedBot);
  } catch (const std::exception& e) {
    failure = e.what();
  }
  // Measured after the block above has destroyed `host`, so boot and shutdown count as well as the
  // frames.
  timing.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  if (!Platform::SaveHealth::ProgressSaved())
    std::cerr << "dumbbell-dash simulate: progress is not being saved (" << Platform::SaveHealth::Problem()
              << "); it is saved again once there is room on the disk\n";
  const double simSeconds = timing.simSeconds, wallSeconds = timing.wallSeconds;

  if (options.simulateJson) {
    std::cout << SimulationJson(options.seed, races, timing) << "\n";
  } else {
    // For example, 3600 s of play in 12.0 s reads as 300x real time.
    std::cout << "summary: " << SummaryLine(races)
              << fmt::format("; {:.0f} s of play in {:.1f} s ({:.0f}x real time; the game's own work {:.0f}% on top of the physics "
                             "steps in the races, {:.0f}% without the bot; {:.0f}% over all frames, the menus and loads between "
                             "races counted)\n",
                             simSeconds, wallSeconds, wallSeconds > 0 ? simSeconds / wallSeconds : 0.0,
                             100 * timing.races.RestOverPhysics(), 100 * timing.races.RestWithoutBotOverPhysics(),
                             100 * timing.all.RestOverPhysics());
  }
  if (!options.simulatePlot.empty()) {
    std::ofstream svg(options.simulatePlot);
    // The title counts contested races only, while the chart is given all of them.
    svg << SimulationSvg(fmt::format("{} races, seed {}", std::count_if(races.begin(), races.end(), Contested), options.seed), races);
    if (!svg) {
      std::cerr << "dumbbell-dash simulate: cannot write " << options.simulatePlot.string() << "\n";
      // An earlier failure keeps its place as the reason printed last.
      if (failure.empty()) failure = "the chart was not written";
    }
  }
  if (scratch) {
    std::error_code ec;
    fs::remove_all(dataDir, ec);
  }
  if (!failure.empty()) {
    std::cerr << "dumbbell-dash simulate: " << failure << "\n";
    return 1;
  }
  return 0;
}

}  // namespace App
