/*
 * Plays the real game by injecting touches into a GameHost and running its frames one by one. The
 * constructor boots the loading scene; Race waits for the menu, presses, drags and runs frames to
 * the end or the cap; ContinueToNextRace then taps through the dialogs until a new menu stands.
 * Progress is read from the game's static managers, which may be null between scenes, so they are
 * fetched again when needed.
 */
#include "race/HeadlessRace.h"

#include <algorithm>
#include <fstream>

#include <unistd.h>

#include "content/scenes/LoadingScene.h"
#include "managers/EndDialogManagers.h"
#include "core/EndGameManager.h"
#include "core/GameState.h"
#include "core/SceneLoader.h"
#include "managers/SelvarinGameManager.h"
#include "characters/CharacterGameLogic.h"
#include "platform/core/Device.h"
#include "platform/core/Object.h"
#include "platform/core/Paths.h"
#include "platform/core/Transform.h"
#include "platform/services/Services.h"
#include "platform/services/views/AdOverlayCanvas.h"
#include "platform/services/views/ServiceViews.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/RectTransform.h"
#include "ui/RewardWidgets.h"

namespace Bench {

namespace {

using Selvarin::Game::Managers::GameState;
using Selvarin::Game::Managers::LevelCompleteManager;
using Selvarin::Game::Managers::LooseDialogManager;
using Selvarin::Game::Managers::SelvarinGameManager;

// Where the finger goes down, and where it is held: straight above, so the run goes up (+z).
constexpr Platform::Vec2 kFingerDown{0.5f, 0.6f};
// Fractions count down from the top of the screen, so going from 0.6 to 0.45 moves the finger up.
constexpr Platform::Vec2 kFingerHeld{0.5f, 0.45f};

bool InMenu() { return SelvarinGameManager::GetInstance() && GameState::IsRightPlaceToStartGame(); }

}  // namespace

// The first two fields of statm are the total and the resident size, both in pages: 25,600
// resident pages of 4,096 bytes give 100 MiB. If the file can't be read the result is 0.
size_t ResidentBytes() {
  std::ifstream in("/proc/self/statm");
  size_t pages = 0, resident = 0;
  in >> pages >> resident;
  return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

HeadlessRace::HeadlessRace(const std::filesystem::path& dataDir, uint64_t seed,
                           std::optional<Platform::WindowOptions> window) {
  namespace fs = std::filesystem;
  fs::remove_all(dataDir);
  fs::create_directories(dataDir);
  // The temporary stream closes at the end of this statement, so the settings are written out
  // before the host is built.
  std::ofstream(dataDir / "services.json") << R"({"ads": {"consent": "not_applicable"}})";
  App::GameHost::ResetProcessState();
  App::GameHostOptions options{
      .engine = {.headless = !window.has_value(), .seed = seed, .dataDir = dataDir, .packagedDir = Platform::Paths::ExecutableDir() / "Packaged"}};
  if (window) {
    options.window = *window;
    options.window->hidden = true;
    options.window->vsync = false;
    options.window->headlessScreen = true;
  }
  host_ = std::make_unique<App::GameHost>(options);
  host_->Start(Content::kLoadingScene);
}

HeadlessRace::~HeadlessRace() {
  // The host must go before the state reset; left to the member's own destruction, it would be
  // torn down after it.
  host_.reset();
  App::GameHost::ResetProcessState();
}

// Takes a fraction from the top left and injects pixels with y counted from the bottom: on a
// screen 1,000 high, 0.6 becomes 400.
void HeadlessRace::Touch(Platform::PointerAction action, Platform::Vec2 fraction) {
  const auto& facts = Platform::Device::Facts();
  host_->Input().InjectTouch(0, action, {fraction.x * facts.screenWidth, (1 - fraction.y) * facts.screenHeight});
}

// The widget must have a RectTransform. Its centre is turned into a fraction that Touch flips
// back: y 300 of 1,000 becomes 0.7, then 300 again. The point is worked out before any frame runs,
// so the widget is not used again if the tap closes it.
void HeadlessRace::Tap(const Platform::Component& widget) {
  const Platform::Vec2 c = widget.GetObject().GetComponent<Platform::Ui::RectTransform>()->ScreenRect().Center();
  const auto& facts = Platform::Device::Facts();
  const Platform::Vec2 at{c.x / facts.screenWidth, 1 - c.y / facts.screenHeight};
  Touch(Platform::PointerAction::Down, at);
  Engine().Frame();
  Engine().Frame();
  Touch(Platform::PointerAction::Up, at);
  Engine().Frame();
  Engine().Frame();
}

bool HeadlessRace::CloseAd() {
  if (!Platform::Services::LocalAds().IsShowingAd()) return false;
  if (auto* overlay = Platform::CurrentAdOverlay()) Tap(overlay->CloseButton());
  return true;
}

// Checks before each frame and once more after the last, so a menu that is already up costs no
// frame.
bool HeadlessRace::WaitForMenu(int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    if (InMenu()) return true;
    Engine().Frame();
  }
  return InMenu();
}

bool HeadlessRace::RaceOver() {
  const auto* end = Selvarin::Game::Managers::EndGameManager::GetInstance();
  return end && end->IsGameFinished();
}

// The press must be seen by a frame of its own, since it is what starts the run; the drag follows
// once the run is on. The finger is left down for the caller, and Race lifts it.
bool HeadlessRace::StartRace() {
  if (!WaitForMenu()) return false;
  Touch(Platform::PointerAction::Down, kFingerDown);
  Engine().Frame();
  if (!SelvarinGameManager::GetInstance()->isGameStarted) return false;
  Touch(Platform::PointerAction::Move, kFingerHeld);
  return true;
}

RaceOutcome HeadlessRace::Race(double capSeconds) {
  RaceOutcome outcome;
  outcome.started = StartRace();
  if (!outcome.started) return outcome;
  // StartRace has already run the press's frame, so the count starts at 1 and that frame is part
  // of the cap: 600 s allow 36,000 frames in all.
  outcome.frames = 1;
  const int cap = static_cast<int>(capSeconds * 60);
  while (outcome.frames < cap && !RaceOver()) {
    Engine().Frame();
    ++outcome.frames;
  }
  outcome.finished = RaceOver();
  if (auto* game = SelvarinGameManager::GetInstance()) {
    for (const auto& [id, racer] : game->AiGameLogics())
      outcome.highestFloor = std::max(outcome.highestFloor, racer->CharacterInGameData().FloorNumber);
    if (auto* player = game->RealPlayer) {
      outcome.playerFloor = player->CharacterInGameData().FloorNumber;
      outcome.playerDumbbells = player->CharacterInGameData().CollectedItemCount;
    }
  }
  Touch(Platform::PointerAction::Up, kFingerHeld);
  return outcome;
}

bool HeadlessRace::ContinueToNextRace() {
  // Follows the manager of the race just run. The menu counts as the next one's only when this
  // reference has gone null, so the old scene can't be taken for the new.
  const Platform::Ref<SelvarinGameManager> race(SelvarinGameManager::GetInstance());
  if (!RaceOver()) {
    // Cut at the cap: the level reloads the way the end dialogs' continue buttons reload it.
    Selvarin::Game::Managers::SceneLoader::LoadMenu();
  }
  // The dialogs open a few seconds after the finish; each is tapped once it is there.
  for (int i = 0; i < 60 * 30; ++i) {
    if (!race && InMenu()) return true;
    if (CloseAd()) continue;
    if (auto* won = LevelCompleteManager::GetInstance()) {
      if (won->gemLevelDialog && won->gemLevelDialog->ActiveInHierarchy()) {
        // The gem dialog is left through Skip. Tap runs four frames itself, so the loop continues
        // without another.
        Tap(*won->gemLevelDialog->GetTransform().Find("Card")->Find("Skip")->GetObject().GetComponent<Platform::Ui::Button>());
        continue;
      }
      auto* go = won->gemLevelCompleteDialog && won->gemLevelCompleteDialog->ActiveInHierarchy()
                     ? won->gemLevelContinueController.Get()
                     : won->levelCompleteContinueController.Get();
      // A continue button is tapped only on every thirtieth pass, which gives the last tap time to
      // take effect before the next; a button appearing at pass 31 is tapped at pass 60.
      if (go && go->GetObject().ActiveInHierarchy() && i % 30 == 0) {
        Tap(*go);
        continue;
      }
    } else if (auto* lost = LooseDialogManager::GetInstance()) {
      if (auto* go = lost->continueController.Get(); go && go->GetObject().ActiveInHierarchy() && i % 30 == 0) {
        Tap(*go);
        continue;
      }
    }
    Engine().Frame();
  }
  // The last pass may have run the frame that brought the menu up, so the test is made once more.
  return !race && InMenu();
}

std::string HeadlessRace::Where() {
  std::string where = "state " + std::to_string(static_cast<int>(GameState::GetCurrentState())) + ", scenes:";
  for (const auto& scene : Engine().Scenes().Open()) where += " \"" + scene->Name() + "\"";
  if (Platform::Services::LocalAds().IsShowingAd()) where += ", an ad is showing";
  return where;
}

}  // namespace Bench
