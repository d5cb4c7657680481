// The game's start-up services with the default services.json: the consent step, a rewarded
// video, a run with its events and the interstitial that interrupts it, as the four analytics
// files show them.
#include "ads/AdMediationObjectScript.h"
#include "ads/AdvertisingHelper.h"
#include "ads/RewardVideoAdController.h"
#include "analytics/AnalyticEventHelper.h"
#include "analytics/AnalyticsData.h"
#include "analytics/AnalyticsTransports.h"
#include "analytics/RemoteConfigManager.h"
#include "analytics/ServicesFixture.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"

namespace {

using namespace Selvarin::Advertising;
using namespace SelvarinKit::Analytics;
using Selvarin::Analytics::AnalyticEventHelper;
using Selvarin::Analytics::AnalyticsData;
using Selvarin::Analytics::SelvarinAnalyticsData;
using Selvarin::Game::Managers::GameState;
using Selvarin::Game::Managers::GameStateType;
using Platform::Services;

// Drives the game's services from boot to pause in one continuous session, then checks the four
// files they wrote. Boot starts the local services before anything that uses them and links
// metrics to insights, so an event sent through the helper lands in two files. The scenario moves
// the engine on by frames, waits on conditions for the consent step and the ads, and reads the
// files only after the final pause has flushed them.
class StartUp : public Testing::ServicesTest {
 protected:
  // The showing flag is static and outlives a test, so a video left open by an earlier test would
  // still count as showing here.
  StartUp() { RewardVideoAdController::ResetShowingVideo(); }

  // The boot's order: remote configuration, the four transports, events, advertising, bridge.
  void Boot() {
    Platform::Services::Start(DataDir());
    RemoteConfigManager::CreateInstance(3);
    auto& metrics = MetricsAnalyticUtils::CreateInstance();
    InsightsAnalyticsUtils::CreateInstance();
    SocialAnalyticsUtils::CreateInstance();
    SelvarinAttribution::CreateInstance("", "1584309271");
    // Installed before the event helper exists, so that metrics events sent from then on reach
    // insights too; the name lists of both files are compared at the end. The lambda captures
    // nothing and looks the insights instance up on each call.
    metrics.SendExtraEventAction = [](const std::string& n, const Platform::AnalyticsParams& v) {
      InsightsAnalyticsUtils::GetInstance().SendEvent(n, v);
    };
    InsightsAnalyticsUtils::GetInstance().SetUserProperty("app_version", "1.0.0");
    AnalyticEventHelper::CreateInstance();
    AdvertisingHelper::CreateInstance();
    AdMediationObjectScript::CreateInstance();
  }
};

TEST_F(StartUp, ARunWithAnAdBreakAndDefaultsLeavesReadableAnalytics) {
  Boot();
  auto& shop = EmptyScene().CreateObject("Shop").AddComponent<RewardVideoAdController>("shop_item");
  ASSERT_TRUE(RunUntil([] { return Services::Consent().IsShowing(); }, 10));
  RunFrames(60 * 2);
  Services::Consent().Close();  // the player accepts the terms
  ASSERT_TRUE(RunUntil([] { return AdMediationObjectScript::GetInstance()->IsRewardVideoReady(); }, 60 * 15));

  int rewards = 0;
  // The first callback holds a reference to the local counter, so it may run only while this test
  // is still on the stack.
  shop.ShowVideo([&] { ++rewards; }, [] {});
  ASSERT_TRUE(RunUntil([] { return !RewardVideoAdController::IsShowingVideo(); }, 60 * 15));

  AnalyticsData::Reset();
  SelvarinAnalyticsData::Reset(1, false);
  GameState::ChangeGameState(GameStateType::InGame, true);
  AnalyticEventHelper::GetInstance().SendLevelStarted();
  AnalyticEventHelper::GetInstance().SendStageStarted();
  // The rewarded video holds interstitials back for 30 s, then the 30 s interval runs: one
  // interrupts the race.
  ASSERT_TRUE(RunUntil(
      [] { return SelvarinAnalyticsData::NumberOfAdsDisplayedInGame == 1 && !Services::LocalAds().IsShowingAd(); },
      60 * 70));
  RunFrames(60);
  // level_finish works out its time from EndTime, so this has to be set before the finish events
  // go out.
  AnalyticsData::EndTime = Platform::Time::Now();
  AnalyticEventHelper::GetInstance().SendStageFinished(true);
  AnalyticEventHelper::GetInstance().SendLevelFinished(1, true, 0, false, false);
  GameState::ChangeGameState(GameStateType::InMenu, true);
  RunFrames(60 * 5);
  // Pausing writes out events that are still buffered; without it the files could lack the latest
  // ones when they are read below.
  GetEngine().NotifyApplicationPause(true);

  EXPECT_EQ(rewards, 1);
  for (const char* transport : {"metrics", "insights", "social", "attribution"}) {
    const auto lines = Lines(transport);
    EXPECT_FALSE(lines.empty()) << transport;
    double last = 0;
    for (const auto& l : lines) {
      EXPECT_TRUE(l.contains("kind") && l.contains("time")) << l.dump();
      // Lines of the same frame may share a time, so equal values pass and only a step back fails.
      EXPECT_GE(l["time"].get<double>(), last) << transport << ": " << l.dump();
      last = l["time"];
    }
  }
  const auto names = EventNames("metrics");
  for (const char* expected : {"video_ads_available", "video_ads_started", "video_ads_watch", "level_start",
                               "stage_start", "stage_finish", "level_finish"})
    EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
  EXPECT_EQ(EventNames("insights"), names);
  std::vector<std::string> interstitialWatches;
  for (auto& e : Lines("metrics", "event")) {
    // The rewarded video reports video_ads_watch as well, so the ad type has to be tested too.
    if (e["event"] == "video_ads_watch" && e["params"]["ad_type"] == "interstitial")
      interstitialWatches.push_back(e["params"]["result"]);
    if (e["event"] == "level_finish") {
      // Two ads ran in this test, but the rewarded one came before the run began and is no
      // interstitial, so the count is 1.
      EXPECT_EQ(e["params"]["interstitial_viewed"], 1) << "the one of this run";
    }
  }
  EXPECT_EQ(interstitialWatches, std::vector<std::string>{"watched"});
}

}  // namespace
