#include "content/GameSession.h"

#include "analytics/AnalyticsData.h"
#include "analytics/RemoteConfigManager.h"
#include "content/characters/CharacterTemplates.h"
#include "content/scenes/LevelScene.h"
#include "content/scenes/LoadingScene.h"
#include "content/world/WorldTemplates.h"
#include "core/GameState.h"
#include "core/SelvarinGameManager.h"
#include "persistence/DatabaseFunctions.h"
#include "persistence/MainDataService.h"
#include "platform/core/Device.h"
#include "platform/services/views/ServiceViews.h"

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

GameSession::GameSession(const std::filesystem::path& dataDir, uint64_t seed) {
  ResetGameStatics();
  engine_ = std::make_unique<TestEngine>(dataDir, seed, DD_PACKAGED_DIR);
  auto& engine = engine_->Engine();
  renderer_ = std::make_unique<Platform::NullRenderer>();
  engine.AddSystem(*renderer_);
  physics_ = std::make_unique<Platform::PhysicsWorld>(engine);
  audio_ = std::make_unique<Platform::AudioSystem>(engine);
  Platform::ServicesConfig config;
  config.ads.consentAsked = false;
  Platform::Services::Start(dataDir, config);
  Platform::AttachServiceViews();
  input_ = std::make_unique<Platform::InputSystem>();
  engine.AddSystem(*input_);
  ui_ = std::make_unique<Platform::Ui::UiSystem>();
  engine.AddSystem(*ui_);
  Content::RegisterLoadingScene();
  Content::RegisterLevelScene();
  Content::RegisterWorldTemplates();
  Content::RegisterCharacterTemplates();
  engine.Scenes().Load(Content::kLoadingScene);
}

GameSession::~GameSession() {
  engine_->Engine().Shutdown();
  ui_.reset();
  input_.reset();
  audio_.reset();
  physics_.reset();
  engine_.reset();
  ResetGameStatics();
}

Selvarin::Game::Managers::SelvarinGameManager* GameSession::Game() const {
  return Selvarin::Game::Managers::SelvarinGameManager::GetInstance();
}

bool GameSession::WaitForMenu() {
  return RunUntil([this] { return Game() && Selvarin::Game::Managers::GameState::IsRightPlaceToStartGame(); }, 60 * 10);
}

void GameSession::Touch(Platform::PointerAction action, Platform::Vec2 fraction) {
  const auto& facts = Platform::Device::Facts();
  input_->InjectTouch(0, action, {fraction.x * facts.screenWidth, (1 - fraction.y) * facts.screenHeight});
}

}  // namespace Testing
