#include "app/GameHost.h"

#include "analytics/AnalyticsData.h"
#include "analytics/AnalyticsTransports.h"
#include "analytics/RemoteConfigManager.h"
#include "content/characters/CharacterTemplates.h"
#include "content/menus/TestMenu.h"
#include "content/race/BridgeScenes.h"
#include "content/race/RaceScene.h"
#include "content/race/EndScenes.h"
#include "content/scenes/EndDialogScenes.h"
#include "content/scenes/LevelScene.h"
#include "content/scenes/LoadingScene.h"
#include "content/showcase/ShowcaseScene.h"
#include "content/ui/MenuScenes.h"
#include "content/world/WorldTemplates.h"
#include "core/GameState.h"
#include "managers/FirstRaceHints.h"
#include "persistence/DatabaseFunctions.h"
#include "persistence/MainDataService.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Paths.h"
#include "platform/input/SdlInput.h"
#include "platform/services/Services.h"
#include "platform/services/views/ServiceViews.h"
#include "ui/SaveWarning.h"
#include "util/GameLanguage.h"

namespace App {

void GameHost::RegisterContent() {
  // The registries are process-wide: building the templates and pictures once is enough.
  static bool registered = false;
  if (registered) return;
  registered = true;
  Content::RegisterLoadingScene();
  Content::RegisterLevelScene();
  Content::RegisterEndDialogScenes();
  Content::RegisterShowcaseScene();
  Content::RegisterWorldTemplates();
  Content::RegisterCharacterTemplates();
  Content::RegisterRaceScene();
  Content::RegisterMenuScenes();
  Content::RegisterEndScenes();
  Content::RegisterBridgeScenes();
}

void GameHost::ResetProcessState() {
  Selvarin::Game::Managers::GameState::Reset();
  SelvarinKit::Analytics::RemoteConfigManager::ResetReadyFlag();
  Selvarin::Analytics::AnalyticsData::Clear();
  Selvarin::Analytics::SelvarinAnalyticsData::Clear();
  Selvarin::Database::MainDataService::ResetInstances();
  SelvarinKit::DatabaseFunctions::GETPlayerCoin = nullptr;
  SelvarinKit::DatabaseFunctions::UpdatePlayerCoin = nullptr;
  SelvarinKit::DatabaseFunctions::UpdateDb = nullptr;
}

GameHost::GameHost(const GameHostOptions& options) : testMenu_(options.testMenu), hints_(options.hints) {
  engine_ = std::make_unique<Platform::Engine>(options.engine);
  // Before anything builds a text: the service views below already show some.
  SelvarinKit::Utility::GameLanguage::ChooseAtStart(Platform::LanguageFromCode(options.language));
  // Bodies and sound sources register with these as they are enabled, so they come first.
  physics_ = std::make_unique<Platform::PhysicsWorld>(*engine_);
  audio_ = std::make_unique<Platform::AudioSystem>(*engine_);
  Platform::Services::Start(Platform::Paths::DataDir(), {.remoteConfigFile = options.remoteConfigFile});
  Platform::AttachServiceViews();
  SelvarinKit::Analytics::PlatformAnalyticsDisabler();
  // The window pumps events first, then input, so the UI sees this frame's touches; the
  // world draws before the UI, and the window shows the frame last.
  if (options.window) {
    window_ = std::make_unique<Platform::Window>(*options.window);
    glRenderer_ = std::make_unique<Platform::GlRenderer>(*window_);
    engine_->AddSystem(*glRenderer_);
  } else {
    nullRenderer_ = std::make_unique<Platform::NullRenderer>();
    engine_->AddSystem(*nullRenderer_);
  }
  input_ = std::make_unique<Platform::InputSystem>();
  if (window_) window_->AddEventListener([this](const SDL_Event& e) { Platform::HandleSdlEvent(*input_, e); });
  engine_->AddSystem(*input_);
  ui_ = std::make_unique<Platform::Ui::UiSystem>();
  engine_->AddSystem(*ui_);
  RegisterContent();
}

GameHost::~GameHost() {
  engine_->Shutdown();
  // The UI frees its GL objects, so it goes while the window's context is still there.
  ui_.reset();
  input_.reset();
  glRenderer_.reset();
  window_.reset();
  nullRenderer_.reset();
  audio_.reset();
  physics_.reset();
  engine_.reset();
}

void GameHost::Start(const std::string& firstScene) {
  // Test mode is this game's own: its menu lives across scenes, and the boot hands it its hooks.
  if (testMenu_) Content::BuildTestMenu(engine_->Scenes().Persistent());
  // Whatever screen is up, the player sees when progress stops reaching the disk.
  engine_->Scenes().Persistent().CreateObject("SaveWarning").AddComponent<SelvarinKit::Menu::SaveWarning>();
  if (hints_) {
    using Selvarin::Game::Managers::FirstRaceHints;
    engine_->Scenes().Persistent().CreateObject(FirstRaceHints::kSessionTag).SetTag(FirstRaceHints::kSessionTag);
  }
  engine_->Scenes().Load(firstScene);
}

}  // namespace App
