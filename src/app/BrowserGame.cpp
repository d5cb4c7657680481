#include "app/BrowserGame.h"

#include <iostream>
#include <memory>
#include <optional>
#include <string_view>

#include <emscripten.h>
#include <emscripten/html5.h>
#include <fmt/format.h>

#include "app/GameHost.h"
#include "app/LevelPreview.h"
#include "autoplay/AutoPlayer.h"
#include "content/scenes/LoadingScene.h"
#include "core/GameState.h"
#include "persistence/PlayerDataService.h"
#include "platform/core/Log.h"
#include "platform/core/SaveHealth.h"
#include "platform/core/Time.h"

namespace App {

namespace {

using Selvarin::Game::Managers::GameState;
using Selvarin::Game::Managers::GameStateType;

// What the page's status shows of the game's state: the dialogs over the menu count as the menu.
const char* StatusOf(GameStateType state) {
  switch (state) {
    case GameStateType::None: return "loading";
    case GameStateType::InGame: return "race";
    case GameStateType::InEndGame:
    case GameStateType::InRewardDialog: return "end";
    case GameStateType::InAdvertising: return StatusOf(GameState::GetPreviousState());
    default: return "menu";
  }
}

// Everything the browser's frames need; it lives as long as the page.
struct BrowserSession {
  std::unique_ptr<LevelPreview> preview;
  std::unique_ptr<GameHost> host;
  std::optional<Autoplay::AutoPlayer> bot;
  double stopAtSeconds = 0;
  std::string_view lastState = "loading";  // one of StatusOf's texts
  int racesFinished = 0;
  double nextStatusAt = 0;
};

BrowserSession* session = nullptr;

// The saved player, as the database holds it; none before the boot has opened it.
std::optional<std::pair<int, int>> SavedProgress() {
  try {
    auto& players = Selvarin::Database::PlayerDataService::GetInstance(0);
    Selvarin::Database::PlayerDataService::DropCache();
    const auto& player = players.GetPlayer();
    return std::pair{player.level, player.coin};
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Once a real second and at each change of state: the state for #game-status (with whether progress is
// being saved), and the data folder copied into the browser's storage, which reports the saved level and
// coins once they are stored. A refused copy goes again at the next.
void PublishStatus(BrowserSession& s) {
  const auto progress = s.lastState == "loading" ? std::nullopt : SavedProgress();
  const std::string state = fmt::format(R"({{"state":"{}","races_finished":{},"saved":{}}})", s.lastState,
                                        s.racesFinished, Platform::SaveHealth::ProgressSaved());
  EM_ASM({ Module.ddPublish(UTF8ToString($0), $1, $2, $3); }, state.c_str(), progress ? 1 : 0,
         progress ? progress->first : 0, progress ? progress->second : 0);
}

void BrowserFrame() {
  BrowserSession& s = *session;
  Platform::Engine& engine = s.host->Engine();
  const bool timeUp = s.stopAtSeconds > 0 && engine.TimeState().time + 1e-9 >= s.stopAtSeconds;
  if (engine.QuitRequested() || timeUp) {
    emscripten_cancel_main_loop();
    if (s.bot) engine.RemoveSystem(*s.bot);
    PublishStatus(s);
    EM_ASM({ Module.ddFinish(); });
    Platform::Debug::Log("Dumbbell Dash stopped after {} frames", engine.TimeState().frame);
    return;
  }
  engine.Frame();
  const std::string_view state = StatusOf(GameState::GetCurrentState());
  if (state == "end" && s.lastState == "race") ++s.racesFinished;
  const bool changed = state != s.lastState;
  s.lastState = state;
  if (changed || engine.TimeState().realTime >= s.nextStatusAt) {
    s.nextStatusAt = engine.TimeState().realTime + 1;
    PublishStatus(s);
  }
}

}  // namespace

// A tab hidden or shown is a phone app sent to the background or back: the game pauses as there
// (the metrics are written out), then the page stores the data folder.
extern "C" EMSCRIPTEN_KEEPALIVE void dd_page_hidden(int hidden) {
  if (session && session->host) session->host->Engine().NotifyApplicationPause(hidden != 0);
}

int StartGameInBrowser(const AppOptions& options) {
  session = new BrowserSession;
  BrowserSession& s = *session;
  const std::filesystem::path dataDir = options.dataDir;
  Platform::Debug::SetLogFile(dataDir / "logs" / "game.log");
  GameHost::RegisterContent();
  if (options.previewLevel) {
    try {
      s.preview = std::make_unique<LevelPreview>(dataDir);
      if (auto problem = s.preview->MovePlayer(options.previewLevel, options.previewStage, options.packagedDir, options.seed)) {
        std::cerr << "dumbbell-dash: " << *problem << "\n";
        return 2;
      }
    } catch (const std::exception& e) {
      std::cerr << "dumbbell-dash: the preview could not be prepared: " << e.what() << "\n";
      return 1;
    }
  }
  // The page sizes the canvas; the window takes that size and follows it.
  double cssWidth = 540, cssHeight = 960;
  emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight);
  GameHostOptions hostOptions{
      .engine = {.headless = false,
                 .seed = options.seed,
                 .dataDir = s.preview ? s.preview->Folder() : dataDir,
                 .packagedDir = options.packagedDir,
                 .useRealClock = true,
                 .virtualDeviceClock = options.seedGiven},
      .window = Platform::WindowOptions{.width = static_cast<int>(cssWidth),
                                        .height = static_cast<int>(cssHeight),
                                        .gles = true},
      .remoteConfigFile = options.remoteConfigFile,
      .testMenu = options.testMenu,
      .language = options.language,
      // A player learns the rules by playing; the bot never needs telling.
      .hints = options.hints || !options.autoplay,
  };
  try {
    s.host = std::make_unique<GameHost>(hostOptions);
  } catch (const std::exception& e) {
    std::cerr << "dumbbell-dash: " << e.what() << "\n";
    return 1;
  }
  // The browser calls one frame per display refresh: the clock only measures.
  s.host->Engine().SetClock(std::make_unique<Platform::DisplayClock>());
  Platform::Debug::Log("Dumbbell Dash starting in the browser with seed {} (?seed={} replays it)", options.seed,
                       options.seed);
  if (options.autoplay) s.host->Engine().AddSystem(s.bot.emplace(s.host->Input(), options.seed));
  s.stopAtSeconds = options.seconds;
  s.host->Start(options.scene.empty() ? Content::kLoadingScene : options.scene);
  emscripten_set_main_loop(BrowserFrame, 0, 0);
  return 0;
}

}  // namespace App
