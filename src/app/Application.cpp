/*
 * Runs one whole game session and turns its outcome into the exit status. Folders, the lock, the
 * input script, the recorder and the preview are prepared first, so that a bad option ends the run
 * before the engine or a window exists. The host is then built, given its input sources and
 * optional bot or tour, and run. Results are copied out while the host is alive, and only after it
 * is destroyed are they reported. Objects the host refers to are declared before it, so they
 * outlive it on the early returns as well.
 */
#include "app/Application.h"

#include <iostream>
#include <optional>

#include "app/GameHost.h"
#include "app/LevelPreview.h"
#include "app/ScratchFolders.h"
#include "content/race/StateHash.h"
#include "autoplay/AutoPlayer.h"
#include "autoplay/Tour.h"
#include "content/scenes/LoadingScene.h"
#include "managers/LoadingController.h"
#include "platform/core/FolderLock.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/Scene.h"
#include "platform/input/InputRecorder.h"
#include "platform/input/InputScript.h"

namespace App {

namespace {

// The recording's first lines: how to replay it.
std::string ReplayHeader(const AppOptions& o) {
  // Only options that differ from their defaults are added. Seed 7 with level 3, stage 2 and a
  // recording out/t.txt gives "--headless --seed 7 --level 3 --stage 2 --input-script t.txt"; the
  // folder is dropped, so the replay is run from beside the recording.
  std::string replay = "dumbbell-dash --headless --seed " + std::to_string(o.seed);
  if (o.previewLevel) replay += " --level " + std::to_string(o.previewLevel) + " --stage " + std::to_string(o.previewStage);
  if (!o.scene.empty()) replay += " --scene " + o.scene;
  if (o.testMenu) replay += " --test-menu";
  if (!o.language.empty()) replay += " --language " + o.language;
  return "Touches of a dumbbell-dash session. Replay it on a copy of the data folder as the session found it,\n"
         "with the --frames of the last line:\n  " +
         replay + " --input-script " + o.record.filename().string();
}

}  // namespace

int RunGame(const AppOptions& options) {
  namespace fs = std::filesystem;
  const bool touring = !options.tour.empty();
  std::optional<Autoplay::TourDataFolder> tourData;  // a tour never plays on the player's own progress
  // A tour given --data-dir plays in that folder; the temporary one is made only without it.
  if (touring && options.dataDir.empty()) try {
      tourData.emplace();
    } catch (const std::exception& e) {
      std::cerr << "dumbbell-dash: " << e.what() << "\n";
      return 1;
    }
  const fs::path dataDir = tourData ? tourData->Path() : options.dataDir.empty() ? Platform::Paths::DefaultDataDir() : options.dataDir;
  std::error_code ec;
  // The comma expression tests `ec`, not the returned bool, which is also false when the folder
  // already exists.
  if (touring && (fs::create_directories(options.tour, ec), ec)) {
    std::cerr << "dumbbell-dash: cannot create the tour's folder " << options.tour << ": " << ec.message() << "\n";
    return 2;
  }
  fs::create_directories(dataDir, ec);
  if (ec) {
    std::cerr << "dumbbell-dash: cannot create the data folder " << dataDir << ": " << ec.message() << "\n";
    return 1;
  }
  // Two games on one folder would each save over the other's progress.
  std::string whyNotLocked;
  // Taken before the log is opened and scratch folders are cleared, so a second game stops before
  // touching either. The local holds the lock until RunGame returns.
  const std::optional<Platform::FolderLock> lock = Platform::FolderLock::Take(dataDir, whyNotLocked);
  if (!lock) {
    std::cerr << "dumbbell-dash: " << whyNotLocked << "\n";
    return 1;
  }
  Platform::Debug::SetLogFile(dataDir / "logs" / "game.log");
  ClearStaleScratchFolders();

  // Has to precede the scene check below, which looks the name up among the registered scenes.
  GameHost::RegisterContent();
  const std::string first = options.scene.empty() ? Content::kLoadingScene : options.scene;
  if (!Platform::SceneManager::IsRegistered(first)) {
    std::cerr << "dumbbell-dash: there is no scene named \"" << first << "\" (see --help)\n";
    return 2;
  }

  // Stays empty without --input-script and is still handed to the input further down.
  Platform::InputScript script;
  if (!options.inputScript.empty()) {
    try {
      script = Platform::LoadInputScript(options.inputScript);
    } catch (const Platform::InputScriptError& e) {
      std::cerr << "dumbbell-dash: " << e.what() << "\n";
      return 2;
    }
  }

  // The input receives a raw pointer to this recorder, so it must outlive the host.
  std::unique_ptr<Platform::InputRecorder> recorder;
  if (!options.record.empty()) {
    try {
      recorder = std::make_unique<Platform::InputRecorder>(options.record, ReplayHeader(options));
    } catch (const Platform::InputScriptError& e) {
      std::cerr << "dumbbell-dash: " << e.what() << "\n";
      return 2;
    }
  }
  // With a preview the engine works in the preview's folder, while the lock and the log remain on
  // the real data folder.
  std::unique_ptr<LevelPreview> preview;
  if (options.previewLevel) {
    try {
      preview = std::make_unique<LevelPreview>(dataDir);
      if (auto problem = preview->MovePlayer(options.previewLevel, options.previewStage, options.packagedDir, options.seed)) {
        std::cerr << "dumbbell-dash: " << *problem << " (see --help)\n";
        return 2;
      }
    } catch (const std::exception& e) {
      std::cerr << "dumbbell-dash: the preview could not be prepared: " << e.what() << "\n";
      return 1;
    }
  }
  // A session that is recorded or replays a script runs a window as headless runs: 1/60 s of
  // game time per frame on the headless screen, so its touches land on the same frames and pixels.
  const bool replayable = recorder || !options.inputScript.empty();

  // The clock settings differ in purpose: a window being recorded still paces itself by the real
  // clock but advances in fixed steps, while screenshots and tours drop the real clock altogether.
  // An explicit --hints wins over the conditions that would hide hints.
  GameHostOptions hostOptions{
      .engine = {.headless = options.headless,
                 .seed = options.seed,
                 .dataDir = preview ? preview->Folder() : dataDir,
                 .packagedDir = options.packagedDir,
                 // Screenshots run on the fixed clock so the same frame looks the same every time.
                 .useRealClock = !options.headless && options.screenshot.empty() && !touring,
                 .fixedStep = replayable,
                 .virtualDeviceClock = options.seedGiven || recorder || touring},
      .remoteConfigFile = options.remoteConfigFile,
      .testMenu = options.testMenu || touring,
      .language = options.language,
      // A player learns the rules by playing; a bot, a script or the tour never needs telling.
      .hints = options.hints || (!options.headless && !options.autoplay && options.inputScript.empty() && !touring &&
                                 options.screenshot.empty()),
  };
  // Vertical sync is off for screenshots and tours, which do not run on the real clock.
  if (!options.headless)
    hostOptions.window = Platform::WindowOptions{.fullscreen = options.fullscreen,
                                                 .vsync = options.screenshot.empty() && !touring,
                                                 .headlessScreen = replayable};

  std::unique_ptr<GameHost> host;
  try {
    host = std::make_unique<GameHost>(hostOptions);
  } catch (const std::exception& e) {
    if (touring) {
      std::cerr << "dumbbell-dash: --tour needs a display for its window: " << e.what() << "\n";
      return 2;
    }
    std::cerr << "dumbbell-dash: " << e.what() << (options.headless ? "" : " (try --headless)") << "\n";
    return 1;
  }
  Platform::Debug::Log("Dumbbell Dash starting{} with seed {} (--seed {} replays it), data in {}",
                       options.headless ? " headless" : "", options.seed, options.seed, hostOptions.engine.dataDir.string());
  uint64_t frames = options.frames;
  Platform::GlRenderer* renderer = host->Renderer();
  if (renderer && !options.screenshot.empty()) {
    // The same number goes to the screenshot request and to Run, so the picture is of the last
    // frame; without --frames that is frame 60.
    if (frames == 0) frames = 60;
    renderer->RequestScreenshot(options.screenshot, frames);
  }
  host->Input().PlayScript(std::move(script));
  host->Input().RecordTo(recorder.get());
  std::optional<Autoplay::AutoPlayer> bot;
  // The engine is given a reference into the optional, so the bot is removed again before either
  // is destroyed.
  if (options.autoplay) host->Engine().AddSystem(bot.emplace(host->Input(), options.seed));
  std::optional<Autoplay::Tour> tour;
  // The renderer is dereferenced untested: this relies on ParseCommandLine refusing --tour
  // together with --headless.
  if (touring) host->Engine().AddSystem(tour.emplace(host->Input(), *renderer, options.tour, options.seed));
  // Started only after script, recorder, bot and tour are attached, so they take part from the
  // first frame.
  host->Start(first);
  host->Engine().Run(frames, options.seconds);
  if (bot) host->Engine().RemoveSystem(*bot);
  std::vector<std::string> notReached;
  if (tour) {
    notReached = tour->Finish();
    host->Engine().RemoveSystem(*tour);
  }
  const uint64_t ran = host->Engine().TimeState().frame;
  // This is the last line the replay header points to: a session of 900 frames notes "--frames
  // 900".
  if (recorder) recorder->Note("The session ended after " + std::to_string(ran) + " frames: --frames " + std::to_string(ran));
  std::optional<uint64_t> stateHash;
  if (options.hash) {
    // Computed while the host still exists. A failure leaves the value empty, which becomes status
    // 1 below without hiding other problems.
    try {
      stateHash = Content::ComputeStateHash();
    } catch (const std::exception& e) {
      std::cerr << "dumbbell-dash: no state hash: " << e.what() << "\n";
    }
  }
  // These copies are taken before host.reset(), after which `renderer` dangles.
  const bool screenshotMissing = renderer && !options.screenshot.empty() && !renderer->ScreenshotSaved();
  const std::string screenshotError = renderer ? renderer->ScreenshotError() : std::string();
  const std::optional<std::string> bootFailure = Selvarin::Game::Managers::LoadingController::BootFailure();
  host.reset();
  Platform::Debug::Log("Dumbbell Dash stopped after {} frames", ran);
  int status = 0;
  // Sets the status without returning, so the hash is still printed and the more serious failures
  // below can still be reported.
  if (recorder && !recorder->Good()) {
    std::cerr << "dumbbell-dash: the recording " << options.record.string() << " could not be written in full\n";
    status = 1;
  }
  if (stateHash) std::cout << Content::FormatStateHash(*stateHash) << "\n";
  else if (options.hash) status = 1;
  // Checked ahead of the screenshot and the tour, since a game that did not boot would miss those
  // as well and the boot error is the useful message.
  if (bootFailure) {
    std::cerr << "dumbbell-dash: the game could not start: " << *bootFailure << "\n";
    return 1;
  }
  // An empty error text means no save was reported as failed, so the message says the requested
  // frame was not reached.
  if (screenshotMissing) {
    std::cerr << "dumbbell-dash: no screenshot saved: "
              << (screenshotError.empty() ? "the game stopped before frame " + std::to_string(frames) : screenshotError)
              << "\n";
    return 1;
  }
  if (!notReached.empty()) {
    std::string names;
    for (const std::string& name : notReached) names += (names.empty() ? "" : ", ") + name;
    std::cerr << "dumbbell-dash: the tour did not reach " << notReached.size() << " screen(s): " << names << "\n";
    return 1;
  }
  return status;
}

}  // namespace App
