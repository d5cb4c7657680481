// The boot as a player's first start sees it: the loading scene opens the player's database,
// starts the services and hands over to the level scene on time.
#include <fstream>

#include <nlohmann/json.hpp>

#include "analytics/AnalyticsData.h"
#include "analytics/RemoteConfigManager.h"
#include "content/scenes/LoadingScene.h"
#include "core/GameState.h"
#include "core/LoadingController.h"
#include "persistence/AnalyticsDataService.h"
#include "persistence/DatabaseFunctions.h"
#include "persistence/LevelDataService.h"
#include "persistence/MainDataService.h"
#include "persistence/PlayerDataService.h"
#include "persistence/ShopDataService.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Settings.h"
#include "platform/core/Time.h"
#include "platform/services/Services.h"
#include "support/TestEngine.h"

namespace {

using Selvarin::Game::Managers::LoadingController;
using Platform::RemoteFetchOutcome;

// Each test gets its own temporary directory for the player's data. The game keeps its state,
// flags and service instances in statics that outlive a test, so the constructor clears some of
// them and the destructor the others; a value left behind would steer the next test.
class BootTest : public ::testing::Test {
 protected:
  BootTest() {
    Selvarin::Game::Managers::GameState::Reset();
    SelvarinKit::Analytics::RemoteConfigManager::ResetReadyFlag();
    Selvarin::Analytics::AnalyticsData::Clear();
    Selvarin::Analytics::SelvarinAnalyticsData::Clear();
    Content::RegisterLoadingScene();
    // The level scene proper comes from the level content; any scene under the level's name
    // shows when the loading screen lets go.
    Platform::SceneManager::Register("Level", [](Platform::Scene& s) { s.CreateObject("LevelRoot"); });
  }
  // The engine goes first, so its scenes are torn down while the database services still exist.
  // The service instances and the bound function pointers are dropped after that.
  ~BootTest() override {
    engine.reset();
    Selvarin::Database::MainDataService::ResetInstances();
    Selvarin::Database::LevelDataService::ResetInstance();
    Selvarin::Database::PlayerDataService::ResetInstance();
    Selvarin::Database::AnalyticsDataService::ResetInstance();
    Selvarin::Database::ShopDataService::ResetInstances();
    SelvarinKit::DatabaseFunctions::GETPlayerCoin = nullptr;
    SelvarinKit::DatabaseFunctions::UpdatePlayerCoin = nullptr;
    SelvarinKit::DatabaseFunctions::UpdateDb = nullptr;
  }

  // Gives the engine and the services the same data directory, then loads the loading scene.
  // Running frames is left to the caller, so a test can still change a flag between this call and
  // the frames it counts.
  void Boot(RemoteFetchOutcome remote, double remoteDelay) {
    engine = std::make_unique<Testing::TestEngine>(dir.Path(), 1, DD_PACKAGED_DIR);
    Platform::ServicesConfig config;
    config.remoteConfig.status = remote;
    config.remoteConfig.delaySeconds = remoteDelay;
    Platform::Services::Start(dir.Path(), config);
    engine->Engine().Scenes().Load(Content::kLoadingScene);
  }

  /// Game seconds from the start of the background load to the frame the level scene opened.
  double SecondsUntilLevelOpens() {
    auto& scenes = engine->Engine().Scenes();
    double loadStarted = -1;
    // Gives up after 1200 frames, twenty seconds at sixty frames a second. That is well past the
    // 5.5 s the slowest case expects, so a boot that hangs fails instead of looping for ever.
    for (int frame = 0; frame < 60 * 20; ++frame) {
      engine->RunFrames(1);
      // The start time is taken once, on the first frame that shows a pending load. The controller
      // is looked up afresh on each frame until then, and no pointer to it is kept across a scene
      // change.
      if (loadStarted < 0)
        if (Platform::Object* o = scenes.Active().FindByName("LoadingController"))
          if (o->GetComponent<LoadingController>()->PendingLoad()) loadStarted = Platform::Time::Now();
      // A level that opens without a pending load having been seen also gives -1, which no caller
      // accepts as a time.
      if (scenes.Find("Level")) return loadStarted < 0 ? -1 : Platform::Time::Now() - loadStarted;
    }
    return -1;
  }

  // Declared before the engine, so the directory is destroyed after it.
  Testing::TempDir dir;
  std::unique_ptr<Testing::TestEngine> engine;
};

TEST_F(BootTest, LevelOpensAfterTheBarFillsWhenRemoteValuesComeEarly) {
  Boot(RemoteFetchOutcome::Success, 0.05);
  // Raised by hand before the helper runs its frames, so the expected time does not depend on the
  // 0.05 s fetch.
  SelvarinKit::Analytics::RemoteConfigManager::IsRemoteConfigReady = true;  // ready before the bar is full
  EXPECT_NEAR(SecondsUntilLevelOpens(), 0.35, 1e-4);
  EXPECT_EQ(Platform::Engine::Current().Scenes().Find(Content::kLoadingScene), nullptr);
}

TEST_F(BootTest, LevelOpensAtTheLatestAfterFiveAndAHalfSecondsWithoutRemoteValues) {
  Boot(RemoteFetchOutcome::NoAnswer, 0.05);
  EXPECT_NEAR(SecondsUntilLevelOpens(), 5.5, 1e-3);
}

TEST_F(BootTest, FirstStartCopiesTheDatabaseAndSetsTheUserPropertiesOnce) {
  Boot(RemoteFetchOutcome::Success, 0.05);
  ASSERT_GT(SecondsUntilLevelOpens(), 0);
  EXPECT_TRUE(std::filesystem::exists(dir.Path() / "database.db"));
  EXPECT_EQ(Platform::Settings::GetInt("IsFirstTime", 1), 0);
  EXPECT_EQ(Selvarin::Database::AnalyticsDataService::GetInstance(0).GetLoginTimes().size(), 1u);

  // Reads the whole file again on each call, so a later call counts the lines of earlier starts
  // too.
  auto properties = [&] {
    std::vector<std::string> names;
    std::ifstream in(dir.Path() / "analytics" / "insights.jsonl");
    for (std::string line; std::getline(in, line);) {
      auto json = nlohmann::json::parse(line);
      if (json["kind"] == "user_property") names.push_back(json["name"]);
    }
    return names;
  };
  const std::vector<std::string> first = properties();
  for (const char* name : {"custom_first_open_time", "test_group_from_orvale", "test_group_50_from_orvale",
                           "app_version", "db_version", "app_os"})
    EXPECT_EQ(std::count(first.begin(), first.end(), name), 1) << name;

  // A second start sets only the properties of every boot.
  engine.reset();
  // The directory stays, so the second boot meets the first one's database and settings, while the
  // statics are cleared as a new process would have them.
  Selvarin::Database::MainDataService::ResetInstances();
  Selvarin::Game::Managers::GameState::Reset();
  SelvarinKit::Analytics::RemoteConfigManager::ResetReadyFlag();
  Boot(RemoteFetchOutcome::Success, 0.05);
  ASSERT_GT(SecondsUntilLevelOpens(), 0);
  const std::vector<std::string> both = properties();
  EXPECT_EQ(std::count(both.begin(), both.end(), "custom_first_open_time"), 1);
  // The total over both starts: one from the first and one from the second.
  EXPECT_EQ(std::count(both.begin(), both.end(), "app_version"), 2);
  EXPECT_EQ(Selvarin::Database::AnalyticsDataService::GetInstance(0).GetLoginTimes().size(), 2u);
}

}  // namespace
