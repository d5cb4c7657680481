// Remote values reach the database only through UpdateDb's checks, in the service's order.
#include <fstream>
#include <map>
#include <regex>
#include <set>

#include "analytics/AnalyticsTransports.h"
#include "analytics/RemoteConfigManager.h"
#include "analytics/ServicesFixture.h"
#include "platform/core/Object.h"

namespace {

using SelvarinKit::DatabaseFunctions;
using SelvarinKit::Analytics::RemoteConfigManager;

struct Write {
  std::string table, column, value, where;
  bool operator==(const Write&) const = default;
};

// Lets the test framework print a readable write when a comparison fails. It stays in the
// namespace of Write, where argument-dependent lookup finds it.
std::ostream& operator<<(std::ostream& o, const Write& w) {
  return o << w.table << "." << w.column << "=" << w.value << " [" << w.where << "]";
}

class RemoteConfig : public Testing::ServicesTest {
 protected:
  // The base constructor sets UpdateDb to null, so it can only be replaced here, after that has
  // run. The lambda captures this and is valid only as long as the fixture; the next fixture's
  // constructor drops it.
  RemoteConfig() {
    // Refuses what the real UpdateCol refuses: names outside the schema, malformed conditions.
    DatabaseFunctions::UpdateDb = [this](const std::string& table, const std::string& column,
                                         const std::string& value, const std::string& where) {
      static const std::map<std::string, std::set<std::string>> schema = {
          {"GameData", {"JoyStickType", "TimeBetweenAds"}}, {"Level", {"CoinPackAmount"}}};
      auto t = schema.find(table);
      if (t == schema.end() || !t->second.count(column)) throw std::invalid_argument("no such column");
      // regex_match has to cover the whole text, so "id = 9" passes and "id = 1 OR 1=1" does not.
      // An empty condition means all rows and skips the check.
      if (!where.empty() && !std::regex_match(where, std::regex("id [=<>] -?[0-9]+")))
        throw std::invalid_argument("bad row condition");
      writes.push_back({table, column, value, where});
    };
  }

  // The temporary stream is closed at the end of the statement, so the file is complete before the
  // services open it.
  void Publish(const std::string& json) { std::ofstream(DataDir() / "remote_config.json") << json; }

  // Only sets the fetch going; nothing is written until the caller runs frames.
  void Fetch(int dbVersion, Platform::ServicesConfig config = {}) {
    StartServices(config);
    RemoteConfigManager::CreateInstance(dbVersion);
  }

  std::vector<Write> writes;
};

// An empty expected list means that the key is skipped.
struct KeyCase {
  const char* name;
  int dbVersion;
  const char* key;
  std::vector<Write> expected;
};

class RemoteKeys : public RemoteConfig, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(RemoteKeys, AreAppliedOrSkippedByVersionAndRow) {
  const KeyCase& c = GetParam();
  Publish(std::string("{\"") + c.key + "\": \"2\"}");
  Fetch(c.dbVersion);
  // Waiting for the flag keeps an empty list meaningful: the values were processed and the key was
  // skipped, not merely still on its way.
  ASSERT_TRUE(RunUntil([] { return RemoteConfigManager::IsRemoteConfigReady; }, 60 * 3));
  EXPECT_EQ(writes, c.expected);
}

// With 5_gt, version 5 is not above 5 and is skipped, while 6 is applied. The two tests treat an
// unknown word differently: the row test falls back to equals, so 9_xx becomes "id = 9", but the
// version test skips the key.
INSTANTIATE_TEST_SUITE_P(
    Table, RemoteKeys,
    ::testing::Values(
        KeyCase{"AllRowsAnyVersion", 3, "GameData_JoyStickType_all_eq_all_eq", {{"GameData", "JoyStickType", "2", ""}}},
        KeyCase{"GreaterVersionNotMet", 5, "GameData_JoyStickType_5_gt_all_eq", {}},
        KeyCase{"GreaterVersionMet", 6, "GameData_JoyStickType_5_gt_all_eq", {{"GameData", "JoyStickType", "2", ""}}},
        KeyCase{"SmallerVersionAndRowsBelow", 11, "Level_CoinPackAmount_12_st_5_st", {{"Level", "CoinPackAmount", "2", "id < 5"}}},
        KeyCase{"EqualVersionRowAbove", 7, "Level_CoinPackAmount_7_eq_5_gt", {{"Level", "CoinPackAmount", "2", "id > 5"}}},
        KeyCase{"UnknownRowTestIsEquals", 1, "Level_CoinPackAmount_all_eq_9_xx", {{"Level", "CoinPackAmount", "2", "id = 9"}}},
        KeyCase{"UnknownVersionTestSkips", 1, "GameData_JoyStickType_1_ne_all_eq", {}},
        KeyCase{"FourPiecesSkipped", 1, "GameData_JoyStickType_all_eq", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RemoteConfig, TestGroupOnlySetsTheUserProperty) {
  Publish(R"({"test_group": "B", "GameData_TimeBetweenAds_all_eq_all_eq": 45})");
  Fetch(1);
  RunFrames(60 * 3);
  // The number 45 in the file arrives as the text "45", and test_group causes no write.
  EXPECT_EQ(writes, (std::vector<Write>{{"GameData", "TimeBetweenAds", "45", ""}}));
  const auto props = Lines("insights", "user_property");
  ASSERT_EQ(props.size(), 1u);
  EXPECT_EQ(props[0]["name"], "test_group");
  EXPECT_EQ(props[0]["value"], "B");
}

TEST_F(RemoteConfig, ProcessingStopsAtTheFirstRefusedKey) {
  Publish(R"({"GameData_JoyStickType_all_eq_all_eq": 1,
              "GameData_JoyStickType_all_eq_1 OR 1=1_eq": 7,
              "PlayerDetail; DROP TABLE Level_Coin_all_eq_all_eq": 9,
              "GameData_TimeBetweenAds_all_eq_all_eq": 60})");
  // The refusal is expected, so its log output is kept off the console. The switch is static and
  // must be turned back on for the tests that follow.
  Platform::Debug::SetEchoToStderr(false);
  Fetch(1);
  RunFrames(60 * 3);
  Platform::Debug::SetEchoToStderr(true);
  // The second key gives the condition "id = 1 OR 1=1", which throws. The first write stays, and
  // the valid last key is never tried.
  EXPECT_EQ(writes, (std::vector<Write>{{"GameData", "JoyStickType", "1", ""}}));
  EXPECT_TRUE(RemoteConfigManager::IsRemoteConfigReady);
}

TEST_F(RemoteConfig, VersionThatIsNotANumberStopsProcessing) {
  Publish(R"({"GameData_JoyStickType_v2_eq_all_eq": 1, "GameData_TimeBetweenAds_all_eq_all_eq": 60})");
  Platform::Debug::SetEchoToStderr(false);
  Fetch(1);
  RunFrames(60 * 3);
  Platform::Debug::SetEchoToStderr(true);
  // The second key is valid on its own but comes after the bad version, so it is not applied
  // either.
  EXPECT_TRUE(writes.empty());
}

TEST_F(RemoteConfig, TimeOutRaisesTheFlagWhenTheFetchNeverAnswers) {
  Publish(R"({"GameData_JoyStickType_all_eq_all_eq": 2})");
  Platform::ServicesConfig config;
  config.remoteConfig.status = Platform::RemoteFetchOutcome::NoAnswer;
  Fetch(1, config);
  RunFrames(60 * 12);  // 1 s before the fetch + 12 s of time-out
  EXPECT_FALSE(RemoteConfigManager::IsRemoteConfigReady);
  // 720 + 62 = 782 frames, two past the 780 that make 13 s.
  RunFrames(62);
  EXPECT_TRUE(RemoteConfigManager::IsRemoteConfigReady);
  EXPECT_TRUE(writes.empty());
}

// The flag means that waiting is over, not that the values are final: it is up at 14 s, while the
// write comes after 1 + 20 = 21 s, within the 22 s run here.
TEST_F(RemoteConfig, SlowFetchStillWritesAfterTheTimeOut) {
  Publish(R"({"GameData_JoyStickType_all_eq_all_eq": 2})");
  Platform::ServicesConfig config;
  config.remoteConfig.delaySeconds = 20;
  Fetch(1, config);
  RunFrames(60 * 14);
  EXPECT_TRUE(RemoteConfigManager::IsRemoteConfigReady);
  EXPECT_TRUE(writes.empty());
  RunFrames(60 * 8);
  EXPECT_EQ(writes.size(), 1u);
}

TEST_F(RemoteConfig, FailedFetchesWriteNothingAndRaiseTheFlagAtOnce) {
  Publish(R"({"GameData_JoyStickType_all_eq_all_eq": 2})");
  for (auto status : {Platform::RemoteFetchOutcome::Pending, Platform::RemoteFetchOutcome::Invalid,
                      Platform::RemoteFetchOutcome::Throttled, Platform::RemoteFetchOutcome::Failed}) {
    // The flag is static, so without the reset the result of the previous round would satisfy the
    // check.
    RemoteConfigManager::ResetReadyFlag();
    Platform::ServicesConfig config;
    config.remoteConfig.status = status;
    Fetch(1, config);
    // Two seconds are far below the 13 s of the time-out, so the flag can only come from the
    // failure itself.
    RunFrames(60 * 2);
    EXPECT_TRUE(RemoteConfigManager::IsRemoteConfigReady) << static_cast<int>(status);
    // The manager of this round must be gone before the next Fetch creates one; the extra frame
    // lets the destruction finish.
    if (auto* m = RemoteConfigManager::GetInstance()) m->GetObject().Destroy();
    RunFrames(1);
  }
  EXPECT_TRUE(writes.empty());
}

TEST_F(RemoteConfig, DamagedValuesFileAppliesNothing) {
  Publish(R"({"GameData_JoyStickType_all_eq_all_eq": 2, "GameData_TimeBetweenAds_all_eq_all_eq": [1]})");
  Platform::Debug::SetEchoToStderr(false);
  Fetch(1);
  RunFrames(60 * 3);
  Platform::Debug::SetEchoToStderr(true);
  EXPECT_TRUE(RemoteConfigManager::IsRemoteConfigReady);
  // One value of a wrong type rejects the whole file, so the valid first key is not written. A
  // refused key, in contrast, leaves the earlier writes in place.
  EXPECT_TRUE(writes.empty());
}

}  // namespace
