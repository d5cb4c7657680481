/*
 * Boots a headless game host on a test's folder and drives it one engine frame at a time, from the
 * test's own thread of control. Waiting, tapping and starting a run all come down to injected
 * touches followed by frames, since input takes effect only as frames run. The process-wide game
 * state is reset before the host is built and again after it is gone.
 */
#include "content/GameSession.h"

#include <fstream>

#include "content/scenes/LoadingScene.h"
#include "core/GameState.h"
#include "managers/SelvarinGameManager.h"
#include "platform/core/Device.h"
#include "platform/core/Object.h"
#include "platform/ui/RectTransform.h"
#include "platform/core/Scene.h"
#include "ui/CharacterRewardController.h"
#include "ui/Dialogs.h"
#include "ui/GameCanvasManager.h"
#include "ui/RewardWidgets.h"

namespace Testing {

GameSession::GameSession(const std::filesystem::path& dataDir, uint64_t seed, bool testMenu, bool hints) {
  App::GameHost::ResetProcessState();
  // An existing services.json is kept, so a folder from an earlier session keeps its answers. The
  // folder itself must exist, as the stream creates no directories and its failure goes unchecked.
  if (!std::filesystem::exists(dataDir / "services.json"))
    std::ofstream(dataDir / "services.json") << R"({"ads": {"consent": "not_applicable"}})";
  host_ = std::make_unique<App::GameHost>(App::GameHostOptions{
      // Seeded, so the device clock is virtual as with --seed: a loaded machine changes no countdown.
      .engine = {.headless = true, .seed = seed, .dataDir = dataDir, .packagedDir = DD_PACKAGED_DIR, .virtualDeviceClock = true},
      .testMenu = testMenu,
      .hints = hints});
  host_->Start(Content::kLoadingScene);
}

GameSession::~GameSession() {
  // The host goes first, while the state its teardown may use is still there.
  host_.reset();
  App::GameHost::ResetProcessState();
}

void GameSession::RunFrames(int frames) {
  for (int i = 0; i < frames; ++i) host_->Engine().Frame();
}

bool GameSession::RunUntil(const std::function<bool()>& condition, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    // The frame comes before the check, so a condition that already holds still costs one frame,
    // and a maxFrames of 0 returns false unchecked.
    host_->Engine().Frame();
    if (condition()) return true;
  }
  return false;
}

Selvarin::Game::Managers::SelvarinGameManager* GameSession::Game() const {
  return Selvarin::Game::Managers::SelvarinGameManager::GetInstance();
}

bool GameSession::WaitForMenu() {
  return RunUntil(
      [this] {
        if (!Game()) return false;
        if (Selvarin::Game::Managers::GameState::IsRightPlaceToStartGame()) return true;
        // The taps in here run frames of their own, which do not count towards the 600.
        CloseMenuOverlays();
        return false;
      },
      60 * 10);
}

void GameSession::TapCentre(const Platform::Object& button) {
  const Platform::Vec2 c = button.GetComponent<Platform::Ui::RectTransform>()->ScreenRect().Center();
  const auto& facts = Platform::Device::Facts();
  // ScreenRect counts y from the bottom and Touch from the top: on a screen 1000 high, a centre at
  // y 250 becomes 0.75, which Touch turns back into 250.
  const Platform::Vec2 at{c.x / facts.screenWidth, 1 - c.y / facts.screenHeight};
  Touch(Platform::PointerAction::Down, at);
  RunFrames(1);
  Touch(Platform::PointerAction::Up, at);
  RunFrames(1);
}

void GameSession::CloseMenuOverlays() {
  const auto* canvases = Selvarin::Game::UI::GameCanvasManager::GetInstance();
  const auto* reward = canvases ? canvases->characterRewardController.Get() : nullptr;
  const auto* next = reward && reward->IsOpen() ? reward->continueController.Get() : nullptr;
  if (next && next->GetObject().ActiveInHierarchy()) {
    TapCentre(next->GetObject());
    return;
  }
  // The rate-us stars may follow the reward after a winning streak.
  if (Platform::Scene* rateUs = Engine().Scenes().Find(Selvarin::Game::UI::kRateUsDialogScene))
    if (Platform::Object* close = rateUs->FindByName("CloseButton"); close && close->ActiveInHierarchy()) TapCentre(*close);
}

bool GameSession::StartRun() {
  if (!WaitForMenu()) return false;
  Touch(Platform::PointerAction::Down, {0.5f, 0.6f});
  RunFrames(2);
  Touch(Platform::PointerAction::Up, {0.5f, 0.6f});
  RunFrames(1);
  // Game() is not null here, as WaitForMenu succeeds only once it exists.
  return Game()->isGameStarted;
}

void GameSession::Touch(Platform::PointerAction action, Platform::Vec2 fraction) {
  const auto& facts = Platform::Device::Facts();
  host_->Input().InjectTouch(0, action, {fraction.x * facts.screenWidth, (1 - fraction.y) * facts.screenHeight});
}

}  // namespace Testing
