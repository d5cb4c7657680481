// The boot as a player sees it: the loading scene opens the player's database, starts the
// services and hands over to the level scene on time.
#include <fstream>

#include <nlohmann/json.hpp>

#include "analytics/AnalyticsTransports.h"
#include "platform/core/DiskWriter.h"
#include "analytics/RemoteConfigManager.h"
#include "content/GameSession.h"
#include "managers/LoadingController.h"
#include "persistence/AnalyticsDataService.h"
#include "platform/core/Object.h"
#include "platform/core/Settings.h"
#include "platform/core/Time.h"
#include "platform/services/ServicesConfig.h"

namespace {

using Selvarin::Game::Managers::LoadingController;

/// Game seconds from the start of the background load to the frame the level scene opened.
double SecondsUntilLevelOpens(Testing::GameSession& game) {
  // Polls once after each frame, so both moments are frame times and the result is a whole number
  // of frames. The start is the first frame on which the controller reports a pending load.
  auto& scenes = game.Engine().Scenes();
  double loadStarted = -1;
  // Gives up after 1200 frames, 20 s at 60 frames a second, so a boot that hangs fails the test
  // instead of blocking it.
  for (int frame = 0; frame < 60 * 20; ++frame) {
    game.RunFrames(1);
    if (loadStarted < 0)
      if (Platform::Object* o = scenes.Active().FindByName("LoadingController"))
        if (o->GetComponent<LoadingController>()->PendingLoad()) loadStarted = Platform::Time::Now();
    // A level that opens without a load having been seen also gives -1, which fails the callers'
    // checks just as a timeout does.
    if (scenes.Find("Level")) return loadStarted < 0 ? -1 : Platform::Time::Now() - loadStarted;
  }
  return -1;
}

// Keeps repeats and file order, because the callers count how often a property was sent. A file
// that does not exist gives an empty list.
std::vector<std::string> UserProperties(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  Platform::DiskWriter::Shared().Drain();  // the lines are written off the frame thread
  std::ifstream in(dir / "analytics" / "insights.jsonl");
  for (std::string line; std::getline(in, line);) {
    auto json = nlohmann::json::parse(line);
    if (json["kind"] == "user_property") names.push_back(json["name"]);
  }
  return names;
}

TEST(BootTest, LevelOpensAfterTheBarFillsWhenRemoteValuesComeEarly) {
  Testing::TempDir dir;
  Testing::GameSession game(dir.Path());
  // The flag is set once the session exists but before its first frame, which only runs inside
  // SecondsUntilLevelOpens.
  SelvarinKit::Analytics::RemoteConfigManager::IsRemoteConfigReady = true;  // ready before the bar is full
  // 0.35 s is 21 frames of 1/60 s. The tolerance is far below one frame, so opening a single frame
  // early or late fails.
  EXPECT_NEAR(SecondsUntilLevelOpens(game), 0.35, 1e-4);
  EXPECT_EQ(game.Engine().Scenes().Find("Loading"), nullptr);
}

TEST(BootTest, LevelOpensAtTheLatestAfterFiveAndAHalfSecondsWithoutRemoteValues) {
  Testing::TempDir dir;
  // The temporary stream closes at the end of this statement, so the settings are fully on disk
  // before the session starts.
  std::ofstream(dir.Path() / "services.json")
      << R"({"ads": {"consent": "not_applicable"}, "remote_config": {"status": "no_answer"}})";
  Testing::GameSession game(dir.Path());
  EXPECT_NEAR(SecondsUntilLevelOpens(game), 5.5, 1e-3);
}

TEST(BootTest, FirstStartCopiesTheDatabaseAndSetsTheFirstOpenPropertiesOnce) {
  Testing::TempDir dir;
  {
    // The inner block ends the first session before the second one starts on the same folder; the
    // folder itself outlives both.
    Testing::GameSession game(dir.Path());
    ASSERT_GT(SecondsUntilLevelOpens(game), 0);
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "database.db"));
    // The fallback of 1 makes a setting that was never written fail here too.
    EXPECT_EQ(Platform::Settings::GetInt("IsFirstTime", 1), 0);
    EXPECT_EQ(Selvarin::Database::AnalyticsDataService::GetInstance(0).GetLoginTimes().size(), 1u);
  }
  // Exactly one of each is expected, so a property that is missing fails as well as one sent
  // twice.
  const std::vector<std::string> first = UserProperties(dir.Path());
  for (const char* name : {"custom_first_open_time", "test_group_from_orvale", "test_group_50_from_orvale",
                           "app_version", "db_version", "app_os"})
    EXPECT_EQ(std::count(first.begin(), first.end(), name), 1) << name;

  // A second start sets only the properties of every boot, and records a second login.
  Testing::GameSession game(dir.Path());
  ASSERT_GT(SecondsUntilLevelOpens(game), 0);
  // The file gathers the lines of both starts, so these are totals: a first-start property stays
  // at 1, while one sent on every boot reaches 1 + 1 = 2.
  const std::vector<std::string> both = UserProperties(dir.Path());
  EXPECT_EQ(std::count(both.begin(), both.end(), "custom_first_open_time"), 1);
  EXPECT_EQ(std::count(both.begin(), both.end(), "app_version"), 2);
  EXPECT_EQ(Selvarin::Database::AnalyticsDataService::GetInstance(0).GetLoginTimes().size(), 2u);
}

}  // namespace

namespace {

TEST(BootTest, TheServicesAndTransportsAreCreatedOnceInBootOrder) {
  Testing::TempDir dir;
  Testing::GameSession game(dir.Path());
  ASSERT_GT(SecondsUntilLevelOpens(game), 0);
  // The list is both the filter and the expected order. Other persistent roots are skipped, and
  // comparing whole vectors catches a missing, doubled or misplaced object.
  const std::vector<std::string> kept = {"RemoteConfigManager", "AnalyticsUtils", "InsightsAnalyticsUtils",
                                         "SocialAnalyticsUtils", "AttributionObjectScript"};
  std::vector<std::string> created;
  for (Platform::Object* root : game.Engine().Scenes().Persistent().Roots())
    if (std::find(kept.begin(), kept.end(), root->Name()) != kept.end()) created.push_back(root->Name());
  EXPECT_EQ(created, kept);

  int collectionEnabled = 0;
  Platform::DiskWriter::Shared().Drain();  // the lines are written off the frame thread
  std::ifstream in(dir.Path() / "analytics" / "insights.jsonl");
  for (std::string line; std::getline(in, line);)
    if (nlohmann::json::parse(line)["kind"] == "collection_enabled") ++collectionEnabled;
  EXPECT_EQ(collectionEnabled, 1);
}

}  // namespace

namespace {

// Returns the first init line as compact JSON, or an empty string while none has been written,
// which lets RunUntil poll it. The compact form has no space after a colon, and the searches below
// rely on that.
std::string AttributionInit(const std::filesystem::path& dir) {
  Platform::DiskWriter::Shared().Drain();  // the lines are written off the frame thread
  std::ifstream in(dir / "analytics" / "attribution.jsonl");
  for (std::string line; std::getline(in, line);)
    if (auto json = nlohmann::json::parse(line); json["kind"] == "init") return json.dump();
  return "";
}

TEST(BootTest, TheAttributionAccountComesFromServicesJson) {
  {
    Testing::TempDir dir;
    Testing::GameSession game(dir.Path());
    ASSERT_TRUE(game.WaitForMenu());
    // The init line may come some frames after the menu, so this waits up to 300 frames for it.
    ASSERT_TRUE(game.RunUntil([&] { return !AttributionInit(dir.Path()).empty(); }, 60 * 5));
    EXPECT_EQ(SelvarinKit::Analytics::SelvarinAttribution::GetInstance().IosAppId(),
              Platform::ServicesConfig().attribution.iosAppId) << "the default the README documents";
    EXPECT_NE(AttributionInit(dir.Path()).find(R"("dev_key_set":false)"), std::string::npos);
  }
  // A new folder matters here: AttributionInit stops at the first init line, so a shared one would
  // return the line from the run without a key.
  Testing::TempDir dir;
  std::ofstream(dir.Path() / "services.json")
      << R"({"ads": {"consent": "not_applicable"}, "attribution": {"dev_key": "k-77", "ios_app_id": "1122334455"}})";
  Testing::GameSession game(dir.Path());
  ASSERT_TRUE(game.WaitForMenu());
  ASSERT_TRUE(game.RunUntil([&] { return !AttributionInit(dir.Path()).empty(); }, 60 * 5));
  EXPECT_EQ(SelvarinKit::Analytics::SelvarinAttribution::GetInstance().IosAppId(), "1122334455");
  EXPECT_NE(AttributionInit(dir.Path()).find(R"("dev_key_set":true)"), std::string::npos);
  // Searches the whole line, so the key may not turn up under any field; only the flag tells that
  // one was set.
  EXPECT_EQ(AttributionInit(dir.Path()).find("k-77"), std::string::npos) << "the key is a secret";
}

}  // namespace
