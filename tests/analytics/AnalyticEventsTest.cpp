// Scenario tests over the JSON lines the analytics write for a player's runs.
#include "analytics/AnalyticEventHelper.h"
#include "analytics/AnalyticsData.h"
#include "analytics/AnalyticsTransports.h"
#include "analytics/ServicesFixture.h"
#include "platform/core/Settings.h"
#include "platform/core/Time.h"

namespace {

using namespace SelvarinKit::Analytics;
using Selvarin::Analytics::AnalyticEventHelper;
using Selvarin::Analytics::AnalyticsData;
using Selvarin::Analytics::LevelKind;
using Selvarin::Analytics::SelvarinAnalyticsData;
using Platform::Settings;
using nlohmann::ordered_json;

// Sends a player's run through the event helper and compares the JSON lines that come out, down to
// parameter order. The tests write the static run counters, the stored settings and the fake game
// facts directly instead of playing; the helper turns them into metrics events, and each is passed
// on to insights through SendExtraEventAction. StartRun must come before the finish events,
// because it resets the counters and stores the level being played. Level and stage events can be
// read back at once, while ad and button events need a Flush first.
class AnalyticEvents : public Testing::ServicesTest {
 protected:
  AnalyticEvents() {
    StartServices();
    auto& metrics = MetricsAnalyticUtils::CreateInstance();
    InsightsAnalyticsUtils::CreateInstance();
    metrics.SendExtraEventAction = [](const std::string& name, const Platform::AnalyticsParams& values) {
      InsightsAnalyticsUtils::GetInstance().SendEvent(name, values);
    };
    helper = &AnalyticEventHelper::CreateInstance();
    RunFrames(1);
  }

  // The counters are reset before the events go out, since the stage event reads the current stage
  // and must find 1. The start events also store Analytics_Playing_Level, from which a later start
  // can tell that a run was cut off.
  void StartRun() {
    AnalyticsData::Reset();
    SelvarinAnalyticsData::Reset(1, false);
    helper->SendLevelStarted();
    helper->SendStageStarted();
  }

  // ordered_json keeps the order in which the keys were written, so comparing the dumped text
  // checks order and value types as well as values.
  static std::string Params(const ordered_json& line) { return line["params"].dump(); }

  AnalyticEventHelper* helper = nullptr;
};

// The context of a new install: no stored running numbers, so level number and name start at 1,
// while the fake facts give one game played and band 0, "very_very_easy".
constexpr const char* kFreshContext =
    R"("level_number":1,"level_name":"normal_1","level_count":1,"level_diff":"very_very_easy",)"
    R"("level_loop":1,"level_random":0,"level_type":"normal")";

TEST_F(AnalyticEvents, LostRunReportsEveryEventWithItsParametersInOrder) {
  StartRun();
  EXPECT_EQ(Settings::GetInt("Analytics_Playing_Level", -1), 1);
  RunFrames(30);
  AnalyticsData::CurrentStage = 3;
  AnalyticsData::HitOtherCount = 2;
  AnalyticsData::HitByOtherCount = 4;
  AnalyticsData::EatCount = 17;
  AnalyticsData::StartTime = 100;
  AnalyticsData::EndTime = 112.5;  // a half goes to the even neighbour
  // Set back from the present time, because the stage's time is measured up to the moment of
  // sending; 3.4 s is reported as 3.
  AnalyticsData::StageStartTime = Platform::Time::Now() - 3.4;
  helper->SendStageFinished(false);
  // Progress counts the floors already passed: on stage 3 of 5 that is two, 2 * 100 / 5 = 40.
  helper->SendLevelFinished(1, false, 0, false, false);

  const auto events = Lines("metrics", "event");
  ASSERT_EQ(EventNames("metrics"),
            (std::vector<std::string>{"level_start", "stage_start", "stage_finish", "level_finish"}));
  EXPECT_EQ(Params(events[0]), std::string("{") + kFreshContext + "}");
  EXPECT_EQ(Params(events[1]),
            std::string(R"({"stage_number":1,"stage_name":"stage_1","stage_count":1,)") + kFreshContext + "}");
  EXPECT_EQ(Params(events[3]), std::string("{") + kFreshContext +
                                   R"(,"result":"lose","time":12,"progress":40,"continue":0,"interstitial_viewed":0,)"
                                   R"("punch_other_count":2,"punch_by_other_count":4,"collected_dumbbell_count":17})");
  EXPECT_EQ(Params(events[2]), std::string(R"({"stage_number":3,"stage_name":"stage_3","stage_count":3,"time":3,)"
                                           R"("progress":0,"continue":0,)") +
                                   kFreshContext + "}");
  // The finish event removes the key; if it stayed, the next start would report this run again as
  // interrupted.
  EXPECT_FALSE(Settings::HasKey("Analytics_Playing_Level"));
  // Level and stage events are flushed at once: one flush line after each.
  EXPECT_EQ(Lines("metrics", "flush").size(), 4u);

  // Every metrics event is mirrored to insights, typed by insights' rule.
  const auto mirrored = Lines("insights", "event");
  ASSERT_EQ(EventNames("insights"), EventNames("metrics"));
  // The texts can be equal because level_finish carries no booleans, which insights would turn
  // into "True" or "False".
  EXPECT_EQ(Params(mirrored[3]), Params(events[3]));
}

struct WinCase {
  const char* name;
  LevelKind next;
  bool reset;
  int levelNumber, bossNumber, bonusNumber;  // -1: still absent
};

class WonRuns : public AnalyticEvents, public ::testing::WithParamInterface<WinCase> {};

TEST_P(WonRuns, AdvanceTheRunningNumbersByTheNextLevel) {
  const WinCase& c = GetParam();
  // The list is indexed by level id - 1, so level 1 is the normal one being won and `next` is the
  // kind of level 2, which decides the number that moves.
  facts.kinds = {LevelKind::Normal, c.next};
  StartRun();
  helper->SendLevelFinished(1, true, 0, c.reset, false);
  const auto finish = Lines("metrics", "event").back();
  EXPECT_EQ(finish["params"]["result"], c.reset ? "reset" : "win");
  EXPECT_EQ(finish["params"]["progress"], c.reset ? 0 : 100);
  // The default of -1 tells an absent key from a stored number, so the cases also prove that
  // nothing was written.
  EXPECT_EQ(Settings::GetInt("Analytics_Level_Number", -1), c.levelNumber);
  EXPECT_EQ(Settings::GetInt("Analytics_Boss_Number", -1), c.bossNumber);
  EXPECT_EQ(Settings::GetInt("Analytics_Bonus_Number", -1), c.bonusNumber);
}

// A win moves the number of the kind that comes next. Before a boss both level and boss numbers
// move, to 2 and 1; before a gem level only the bonus number does, and a reset leaves all three
// absent.
INSTANTIATE_TEST_SUITE_P(Table, WonRuns,
                         ::testing::Values(WinCase{"NextNormal", LevelKind::Normal, false, 2, -1, -1},
                                           WinCase{"NextBoss", LevelKind::Boss, false, 2, 1, -1},
                                           WinCase{"NextGem", LevelKind::Gem, false, -1, -1, 1},
                                           WinCase{"ResetMovesNothing", LevelKind::Boss, true, -1, -1, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnalyticEvents, LevelContextFollowsTheLevelKindAndId) {
  facts.kinds = {LevelKind::Boss};
  facts.band = 2;
  Settings::SetInt("Analytics_Boss_Number", 3);
  // Read by position: 1 is level_name, 3 level_diff, 5 level_random and 6 level_type, the order
  // seen in kFreshContext. Adding or moving a parameter shifts these indices.
  auto boss = AnalyticEventHelper::LevelContext(1, 2);
  EXPECT_EQ(std::get<std::string>(boss[1].second), "boss_3");
  EXPECT_EQ(std::get<std::string>(boss[3].second), "easy");
  EXPECT_EQ(std::get<std::string>(boss[6].second), "boss");
  EXPECT_EQ(std::get<int64_t>(boss[5].second), 0);
  // Levels past the 34 designed ones are generated.
  EXPECT_EQ(std::get<int64_t>(AnalyticEventHelper::LevelContext(34, 2)[5].second), 0);
  // Level 35 is the first generated one, so level_random turns to 1; the second argument, 9, is a
  // band without a name and gives "undefined".
  auto generated = AnalyticEventHelper::LevelContext(35, 9);
  EXPECT_EQ(std::get<int64_t>(generated[5].second), 1);
  EXPECT_EQ(std::get<std::string>(generated[3].second), "undefined");
}

TEST_F(AnalyticEvents, LevelFinishDuringAnAdWatchIsHeldUntilTheWatchReport) {
  StartRun();
  Settings::SetInt("Analytics_Level_Number", 4);
  helper->SendVideoAdsAvailable(AdType::Rewarded, "spin_wheel", AdResult::Success);
  helper->SendVideoAdsAvailable(AdType::Interstitial, "every_30_seconds_timer", AdResult::Success);
  helper->SendLevelFinished(1, false, 0, false, false);
  helper->SendButtonClicked("shop");
  // Both availability events get past the hold; just level_finish and button_clicked wait, which
  // makes 2.
  EXPECT_EQ(MetricsAnalyticUtils::GetInstance().QueuedCount(), 2u);

  helper->SendVideoAdsWatched(AdType::Rewarded, "spin_wheel", AdResult::Watched);
  EXPECT_EQ(MetricsAnalyticUtils::GetInstance().QueuedCount(), 0u);
  Platform::Services::Metrics().Flush();
  const auto names = EventNames("metrics");
  // Takes the last five names, as level_start and stage_start from StartRun come before them. The
  // watch event goes out first and the held ones follow in the order they were sent.
  const std::vector<std::string> tail(names.end() - 5, names.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"video_ads_available", "video_ads_available", "video_ads_watch",
                                            "level_finish", "button_clicked"}));
  const auto lines = Lines("metrics");
  // The released level_finish keeps its flush: a flush line follows it directly.
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i]["kind"] == "event" && lines[i]["event"] == "level_finish") {
      // Reading i + 1 stays in range because button_clicked is written after level_finish.
      EXPECT_EQ(lines[i + 1]["kind"], "flush");
    }
  }

  const auto events = Lines("metrics", "event");
  const auto& watch = *std::find_if(events.begin(), events.end(), [](auto& e) { return e["event"] == "video_ads_watch"; });
  // With 4 stored, this event gives level_number 4 - 1 = 3 and level_count 1 - 1 = 0, while
  // level_name keeps the stored 4.
  EXPECT_EQ(Params(watch),
            R"({"ad_type":"rewarded","placement":"spin_wheel","result":"watched","connection":true,)"
            R"("level_number":3,"level_name":"normal_4","level_count":0,"level_diff":"very_very_easy",)"
            R"("level_loop":1,"level_random":0,"level_type":"normal"})");
  const auto insightsEvents = Lines("insights", "event");
  const auto& mirrored =
      *std::find_if(insightsEvents.begin(), insightsEvents.end(), [](auto& e) { return e["event"] == "video_ads_watch"; });
  EXPECT_EQ(mirrored["params"]["connection"], "True");
}

TEST_F(AnalyticEvents, RunKilledMidWayIsReportedAsClosedAtTheNextStart) {
  StartRun();
  AnalyticsData::CurrentStage = 2;
  helper->SendStageStarted();
  Settings::SetInt("Analytics_Playing_Time", 47);
  Restart();
  StartServices();
  MetricsAnalyticUtils::CreateInstance();
  // Static counters outlive Restart within the test process. Clearing them does what a killed
  // process would, so the report below can draw only on the stored settings.
  AnalyticsData::Clear();
  RunFrames(1);
  AnalyticEventHelper::GetInstance().ReportInterruptedRun();
  Platform::Services::Metrics().Flush();
  const auto events = Lines("metrics", "event");
  ASSERT_GE(events.size(), 2u);
  const auto& stage = events[events.size() - 2];
  const auto& level = events.back();
  EXPECT_EQ(stage["event"], "stage_finish");
  EXPECT_EQ(stage["params"]["stage_number"], 2);
  EXPECT_EQ(stage["params"]["progress"], 0);
  EXPECT_EQ(level["event"], "level_finish");
  EXPECT_EQ(level["params"]["result"], "game_closed");
  EXPECT_EQ(level["params"]["time"], 47);
  // Stage 2 of 5 means one floor passed: 1 * 100 / 5 = 20.
  EXPECT_EQ(level["params"]["progress"], 20);
  EXPECT_FALSE(Settings::HasKey("Analytics_Playing_Level"));
}

TEST_F(AnalyticEvents, ALevelWithoutFloorsReportsNoProgressInsteadOfGarbage) {
  facts.floors = 0;
  StartRun();
  // Stage 2 makes the count of passed floors 1 and not 0, so with no floors the plain formula
  // would divide 1 by 0.
  AnalyticsData::CurrentStage = 2;
  helper->SendLevelFinished(1, false, 0, false, false);
  EXPECT_EQ(Lines("metrics", "event").back()["params"]["progress"], 0);
}

}  // namespace
