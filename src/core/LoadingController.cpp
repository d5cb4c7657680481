/*
 * Runs the boot: readies the saved data, then the services that use it, then the level scene.
 * OnCreate starts InitializeWithDelay, which hands the scene to Loading as a second sequence and
 * goes on without waiting for it. Loading keeps the scene from activating until a minimum time has
 * passed and the remote config is ready or its wait has run out.
 */
#include "core/LoadingController.h"

#include <algorithm>

#include "ads/AdvertisingHelper.h"
#include "analytics/AnalyticEventHelper.h"
#include "analytics/DatabaseBindings.h"
#include "analytics/RemoteConfigManager.h"
#include "core/KitInitializer.h"
#include "persistence/AnalyticsDataService.h"
#include "persistence/DatabaseFunctions.h"
#include "persistence/DatabaseMigration.h"
#include "persistence/LevelDataService.h"
#include "persistence/MainDataService.h"
#include "platform/core/Device.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"
#include "platform/ui/Selectable.h"

namespace Selvarin::Game::Managers {

void LoadingController::OnCreate() { StartSequence(InitializeWithDelay()); }

void LoadingController::SetBar(float value) {
  if (auto* bar = slider.Get()) bar->SetValueWithoutNotify(value);
}

Platform::Sequence LoadingController::InitializeWithDelay() {
  co_await Platform::Seconds(0.2);
  if (!Platform::Device::IsEditor()) {
    Platform::Debug::SetEnabled(false);
    // Must run before the reads below, so that the level and the version come from the merged
    // data.
    Database::DatabaseMigration::MergeDatabases();
  }
  auto& data = Database::MainDataService::GetInstance(0);
  const Database::Tables::Level level = Database::LevelDataService::GetInstance(0).GetLastLevel();
  const int dbVersion = data.GetGameData().dbVersion;

  auto& kit = GetObject().AddComponent<SelvarinKit::KitInitializer>();
  Database::BindDatabaseFunctions();
  // The analytics and the ad scheduler read the player's database from here on.
  Analytics::BindAnalyticsToDatabase();
  Advertising::BindAdvertisingToDatabase();
  kit.Initialize(dbVersion, attributionKey, attributionIOSAppId);

  StartSequence(Loading(level.sceneName));
  Database::AnalyticsDataService::GetInstance(0).AddLoginTime();
  Analytics::AnalyticEventHelper::CreateInstance();
  Advertising::AdvertisingHelper::CreateInstance();
  // The developer test menu joins the boot once it exists.
}

Platform::Sequence LoadingController::Loading(std::string sceneName) {
  SetBar(0);
  co_await Platform::EndOfFrame();
  pendingLoad_ = Platform::Engine::Current().Scenes().LoadAsync(sceneName, Platform::LoadMode::Replace);
  pendingLoad_->allowActivation = false;
  // One clock serves both loops, so the config limit counts from the start of loading: with a 2 s
  // minimum and a 5 s limit, the config gets about 3 s more at most.
  double t = 0;
  while (t < minWaitTime) {
    t += Platform::Time::DeltaTime();
    // The bar follows the clock, not the real load progress: 1 s into a 4 s minimum it shows 0.25.
    SetBar(static_cast<float>(std::min(t / minWaitTime, 1.0)));
    co_await Platform::EndOfFrame();
  }
  while (t < kMaxRemoteConfigWait && !SelvarinKit::Analytics::RemoteConfigManager::IsRemoteConfigReady) {
    t += Platform::Time::DeltaTime();
    co_await Platform::EndOfFrame();
  }
  pendingLoad_->allowActivation = true;
}

}  // namespace Selvarin::Game::Managers
