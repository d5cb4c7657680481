#include "content/GameSession.h"

#include <fstream>

#include "analytics/AnalyticsData.h"
#include "analytics/RemoteConfigManager.h"
#include "content/scenes/LoadingScene.h"
#include "core/GameState.h"
#include "core/SelvarinGameManager.h"
#include "persistence/DatabaseFunctions.h"
#include "persistence/MainDataService.h"
#include "platform/core/Device.h"

namespace Testing {

namespace {
// Class-level game state lives as long as the process; a new session is a new app start.
void ResetGameStatics() {
  Selvarin::Game::Managers::GameState::Reset();
  SelvarinKit::Analytics::RemoteConfigManager::ResetReadyFlag();
  Selvarin::Analytics::AnalyticsData::Clear();
  Selvarin::Analytics::SelvarinAnalyticsData::Clear();
  Selvarin::Database::MainDataService::ResetInstances();
  SelvarinKit::DatabaseFunctions::GETPlayerCoin = nullptr;
  SelvarinKit::DatabaseFunctions::UpdatePlayerCoin = nullptr;
  SelvarinKit::DatabaseFunctions::UpdateDb = nullptr;
}
}  // namespace

GameSession::GameSession(const std::filesystem::path& dataDir, uint64_t seed, bool testMenu) {
  ResetGameStatics();
  if (!std::filesystem::exists(dataDir / "services.json"))
    std::ofstream(dataDir / "services.json") << R"({"ads": {"consent": "not_applicable"}})";
  host_ = std::make_unique<App::GameHost>(App::GameHostOptions{
      .engine = {.headless = true, .seed = seed, .dataDir = dataDir, .packagedDir = DD_PACKAGED_DIR},
      .testMenu = testMenu});
  host_->Start(Content::kLoadingScene);
}

GameSession::~GameSession() {
  host_.reset();
  ResetGameStatics();
}

void GameSession::RunFrames(int frames) {
  for (int i = 0; i < frames; ++i) host_->Engine().Frame();
}

bool GameSession::RunUntil(const std::function<bool()>& condition, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    host_->Engine().Frame();
    if (condition()) return true;
  }
  return false;
}

Selvarin::Game::Managers::SelvarinGameManager* GameSession::Game() const {
  return Selvarin::Game::Managers::SelvarinGameManager::GetInstance();
}

bool GameSession::WaitForMenu() {
  return RunUntil([this] { return Game() && Selvarin::Game::Managers::GameState::IsRightPlaceToStartGame(); }, 60 * 10);
}

bool GameSession::StartRun() {
  if (!WaitForMenu()) return false;
  Touch(Platform::PointerAction::Down, {0.5f, 0.6f});
  RunFrames(2);
  Touch(Platform::PointerAction::Up, {0.5f, 0.6f});
  RunFrames(1);
  return Game()->isGameStarted;
}

void GameSession::Touch(Platform::PointerAction action, Platform::Vec2 fraction) {
  const auto& facts = Platform::Device::Facts();
  host_->Input().InjectTouch(0, action, {fraction.x * facts.screenWidth, (1 - fraction.y) * facts.screenHeight});
}

}  // namespace Testing
