/*
 * Runs the boot as two sequences. The first waits briefly, prepares the save, checks that the
 * level's scene exists and starts the services; the second, started partway through, loads the
 * level in the background behind the progress bar. An exception in the first ends in Fail, which
 * stops the second and shows the reason in the bar's place. The failure text is kept outside the
 * component, so it can be read without one. The test menu's callbacks fetch the data services when
 * they are called, not when they are handed over.
 */
#include "managers/LoadingController.h"

#include <algorithm>
#include <stdexcept>

#include "ads/AdMediationObjectScript.h"
#include "ads/AdvertisingHelper.h"
#include "analytics/AnalyticEventHelper.h"
#include "analytics/DatabaseBindings.h"
#include "analytics/RemoteConfigManager.h"
#include "managers/KitInitializer.h"
#include "managers/SavedGameKeeper.h"
#include "core/SceneLoader.h"
#include "persistence/CreateDBScript.h"
#include "persistence/AnalyticsDataService.h"
#include "persistence/DatabaseFunctions.h"
#include "persistence/DatabaseMigration.h"
#include "persistence/LevelDataService.h"
#include "persistence/MainDataService.h"
#include "persistence/PlayerDataService.h"
#include "persistence/ShopDataService.h"
#include "platform/core/Device.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Settings.h"
#include "platform/core/Time.h"
#include "platform/ui/Selectable.h"
#include "ui/TestMenuController.h"
#include "platform/core/Texts.h"
#include "util/GameUtility.h"

namespace Selvarin::Game::Managers {

namespace {
std::optional<std::string>& Failure() {
  static std::optional<std::string> failure;
  return failure;
}
}  // namespace

const std::optional<std::string>& LoadingController::BootFailure() { return Failure(); }

void LoadingController::OnCreate() {
  // The text is shared between instances, so a reason left by an earlier start has to be dropped
  // here.
  Failure().reset();
  StartSequence(InitializeWithDelay());
}

void LoadingController::SetBar(float value) {
  if (auto* bar = slider.Get()) bar->SetValueWithoutNotify(value);
}

void LoadingController::Fail(const std::string& reason) {
  Failure() = reason;
  Platform::Debug::LogError("The game could not start: " + reason);
  // The background load may already be under way when a later service throws. Stopping the
  // sequence keeps it from setting allowActivation, so the level does not open over the error
  // text.
  StopSequence(loading_);
  if (auto* bar = slider.Get()) bar->GetObject().SetActive(false);
  if (auto* text = errorText.Get()) {
    text->SetText(Platform::TrF(Platform::TextId::BootFailed, reason));
    text->GetObject().SetActive(true);
  }
  // Nobody reads a headless screen: the run ends, and its exit status says why.
  if (Platform::Engine::Current().IsHeadless()) Platform::Engine::Current().RequestQuit();
}

std::string LoadingController::PrepareDatabaseAndServices() {
  if (!Platform::Device::IsEditor()) {
    Platform::Debug::SetEnabled(false);
    // The scene's CreateDBScript opens the save; when that failed, this gives the reason again.
    if (Database::MainDataService::InstanceCount() == 0) Database::CreateDBScript::OpenPlayerDatabase();
    // Puts right the player's cells and the game tables a cell an older game or a bad remote
    // push left undecodable, or rows it lost, would stop every level build with.
    Database::DatabaseMigration::MergeDatabases();
  }
  auto& data = Database::MainDataService::GetInstance(0);
  const Database::Tables::Level level = Database::LevelDataService::GetInstance(0).GetLastLevel();
  // Checked ahead of the kit and the ads, so a level row naming an unknown scene ends in Fail with
  // the id and the scene name.
  if (!Platform::SceneManager::IsRegistered(level.sceneName))
    throw std::runtime_error("Level " + std::to_string(level.id) + " opens the scene \"" + level.sceneName +
                             "\", which the game does not have");
  const int dbVersion = data.GetGameData().dbVersion;

  auto& kit = GetObject().AddComponent<SelvarinKit::KitInitializer>();
  // Has to come before kit.Initialize, which throws while the database callbacks are unset.
  Database::BindDatabaseFunctions();
  // The analytics and the ad scheduler read the player's database from here on.
  Analytics::BindAnalyticsToDatabase();
  Advertising::BindAdvertisingToDatabase();
  kit.Initialize(dbVersion, attributionKey, attributionIOSAppId);
  return level.sceneName;
}

Platform::Sequence LoadingController::InitializeWithDelay() {
  co_await Platform::Seconds(0.2);
  try {
    const std::string sceneName = PrepareDatabaseAndServices();
    loading_ = StartSequence(Loading(sceneName));
    Database::AnalyticsDataService::GetInstance(0).AddLoginTime();
    Analytics::AnalyticEventHelper::CreateInstance();
    Advertising::AdvertisingHelper::CreateInstance();
    SavedGameKeeper::CreateInstance();
    InitializeTestMenu();
  } catch (const std::exception& e) {
    Fail(e.what());
  }
}

void LoadingController::InitializeTestMenu() {
  auto* menu = UI::TestMenuController::GetInstance();
  if (!menu) return;
  using Database::Tables::PriceType;
  menu->Initialize({
      .getPlayerCoin = [] { return Database::PlayerDataService::GetInstance(0).GetPlayerCoin(); },
      .getPlayerLevel = [] { return SelvarinKit::Utility::GameUtility::GetLevelNumber(); },
      .updatePlayerCoin =
          [](int coins) {
            auto& players = Database::PlayerDataService::GetInstance(0);
            Database::Tables::PlayerDetail player = players.GetPlayer();
            player.coin = coins;
            players.UpdatePlayer(player);
          },
      .updatePlayerLevel =
          [](int levelNumber) {
            auto& levels = Database::LevelDataService::GetInstance(0);
            // Counts the numbers whose stage 1 is not a gem level, since the player row leaves gem
            // levels out while the setting keeps the plain number. Asked for 4 with number 3 a gem
            // level, the row gets 3 and the setting 4.
            int level = 0;
            for (int number = 1; number <= levelNumber; ++number)
              if (levels.GetStage(number, 1).stageType != Database::Tables::StageType::GemLevel) ++level;
            Platform::Settings::SetInt("Analytics_Level_Number", levelNumber);
            auto& players = Database::PlayerDataService::GetInstance(0);
            Database::Tables::PlayerDetail player = players.GetPlayer();
            // A count of 0, from a request of 0 or one that meets nothing but gem levels, still
            // becomes level 1.
            player.level = std::max(level, 1);
            // The old stage number may not exist on the new level.
            player.stage = 1;
            players.UpdatePlayer(player);
          },
      .activateAllShopItems =
          [] {
            auto& db = Database::MainDataService::GetInstance(0);
            // Each item is a copy, so the changes reach the database through Update alone. A video
            // item priced 3 gets progress 3; an item of another price type gets 1.
            for (Database::Tables::ShopItem item : Database::ShopDataService::GetInstance(0).GetAllShopItems()) {
              item.useInRewardSection = false;
              item.buyProgress = item.priceType == PriceType::Video ? item.price : 1;
              db.Update(item);
            }
          },
      .hideBanners =
          [] {
            if (auto* ads = Advertising::AdMediationObjectScript::GetInstance()) ads->HideBanner();
            Platform::Debug::Log("hiding banner");
          },
      .loadMenu = [] { SceneLoader::LoadMenu(); },
  });
}

// The name is taken by value because the sequence outlives the caller's local string; a reference
// would dangle after a wait.
Platform::Sequence LoadingController::Loading(std::string sceneName) {
  SetBar(0);
  co_await Platform::EndOfFrame();
  pendingLoad_ = Platform::Engine::Current().Scenes().LoadAsync(sceneName, Platform::LoadMode::Replace);
  // Holds the loaded scene back until the bar is full and the wait for the configuration is over.
  pendingLoad_->allowActivation = false;
  double t = 0;
  while (t < minWaitTime) {
    t += Platform::Time::DeltaTime();
    SetBar(static_cast<float>(std::min(t / minWaitTime, 1.0)));
    co_await Platform::EndOfFrame();
  }
  // t runs on from the bar's loop, so with a minWaitTime of 0.35 about 5.15 seconds are left for
  // the configuration. After that the level opens without waiting further.
  while (t < kMaxRemoteConfigWait && !SelvarinKit::Analytics::RemoteConfigManager::IsRemoteConfigReady) {
    t += Platform::Time::DeltaTime();
    co_await Platform::EndOfFrame();
  }
  pendingLoad_->allowActivation = true;
}

}  // namespace Selvarin::Game::Managers
