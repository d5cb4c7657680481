// Scenario tests of the ad bridge and scheduling over the local ad stand-in.
#include <algorithm>

#include "ads/AdMediationObjectScript.h"
#include "ads/AdvertisingHelper.h"
#include "ads/InterstitialVideoManager.h"
#include "ads/RewardVideoAdController.h"
#include "analytics/AnalyticEventHelper.h"
#include "analytics/AnalyticsTransports.h"
#include "analytics/ServicesFixture.h"
#include "platform/core/Device.h"
#include "platform/core/Object.h"
#include "platform/core/Settings.h"
#include "platform/core/Time.h"

namespace {

using namespace Selvarin::Advertising;
using Selvarin::Analytics::SelvarinAnalyticsData;
using Selvarin::Game::Managers::GameState;
using Selvarin::Game::Managers::GameStateType;
using Platform::Services;
using Platform::Time;

// Plays rewarded and interstitial ads through the bridge over the local ad service and checks
// payouts, game states and the event lines left behind. A test first edits `config`, then calls
// Boot, which starts the services, the transports, the event helper and the bridge in that order;
// after that, game time moves through RunFrames and RunUntil at 60 frames a second. The callbacks
// given to ShowVideo and the warning opener write into the fixture's counters, which the tests
// compare at the end. Interstitials boots in its own SetUp and leaves a run started with an ad
// ready, so its tests begin at the scheduling rules.
class Ads : public Testing::ServicesTest {
 protected:
  // The showing flag and the banner actions are static and would carry over from the test before,
  // so they are cleared here. The opener is replaced for each fixture, which keeps warnings in the
  // lists of the test that runs.
  Ads() {
    RewardVideoAdController::ResetShowingVideo();
    AdMediationObjectScript::bannerAdjusterActions.clear();
    RewardVideoAdController::SetWarningDialogOpener([this](const std::string& title, const std::string& text) {
      warnings.push_back(title + " / " + text);
      warningTime = Time::Now();
    });
    // With the consent step off, loading starts without a dialog to close. Loads of 0.5 s and ads
    // of 2 s fit easily in the waits of the tests, where 60 * 10 frames are ten seconds.
    config.ads.consentAsked = false;
    config.ads.loadSeconds = 0.5;
    config.ads.adSeconds = 2;
  }

  /// The boot's part: transports, analytic events, advertising helper and the bridge.
  void Boot() {
    // The config is handed over here, so a test that needs other ad or network settings must
    // change them before Boot.
    StartServices(config);
    auto& metrics = SelvarinKit::Analytics::MetricsAnalyticUtils::CreateInstance();
    SelvarinKit::Analytics::InsightsAnalyticsUtils::CreateInstance();
    metrics.SendExtraEventAction = [](const std::string& n, const Platform::AnalyticsParams& v) {
      SelvarinKit::Analytics::InsightsAnalyticsUtils::GetInstance().SendEvent(n, v);
    };
    Selvarin::Analytics::AnalyticEventHelper::CreateInstance();
    AdvertisingHelper::CreateInstance();
    // A test may call Boot again after Restart; both pointers are set anew then, since the earlier
    // objects belong to the engine before the restart.
    bridge = &AdMediationObjectScript::CreateInstance();
    controller = &EmptyScene().CreateObject("Shop").AddComponent<RewardVideoAdController>("shop");
  }

  void ShowVideo() {
    // The callbacks count instead of setting a flag, so a payment or cancel that comes twice shows
    // up as 2.
    controller->ShowVideo([this] { ++rewards; }, [this] { ++cancels; });
  }

  /// Results of the "video_ads_watch" events, in order.
  std::vector<std::string> WatchResults() {
    // Ad events stay in the metrics buffer until a flush, so without this call the newest results
    // could be absent from the lines read below.
    Services::Metrics().Flush();
    std::vector<std::string> out;
    for (auto& e : Lines("metrics", "event"))
      if (e["event"] == "video_ads_watch") out.push_back(e["params"]["result"]);
    return out;
  }

  Platform::ServicesConfig config;
  AdMediationObjectScript* bridge = nullptr;
  RewardVideoAdController* controller = nullptr;
  int rewards = 0, cancels = 0;
  std::vector<std::string> warnings;
  double warningTime = -1;
};

TEST_F(Ads, ConsentDialogIsShownOncePerInstall) {
  config.ads.consentAsked = true;
  Boot();
  RunFrames(2);
  EXPECT_EQ(GameState::GetCurrentState(), GameStateType::InGdrpDialog);
  ASSERT_TRUE(Services::Consent().IsShowing());
  // Ten seconds would cover the usual first load at 5 s and its 0.5 s of loading, so the closed
  // consent step is what keeps the video from being ready.
  RunFrames(60 * 10);
  EXPECT_FALSE(bridge->IsRewardVideoReady());  // nothing loads before the consent step is over
  Services::Consent().Close();
  EXPECT_EQ(GameState::GetCurrentState(), GameStateType::InMenu);
  EXPECT_TRUE(bridge->GdrpFinished());

  // `consentAsked` is still true for the second boot, so the dialog stays away because of what the
  // first one stored, not because of the config.
  Restart();
  GameState::Reset();
  Boot();
  RunFrames(2);
  EXPECT_FALSE(Services::Consent().IsShowing());
  EXPECT_EQ(GameState::GetCurrentState(), GameStateType::InMenu);
}

TEST_F(Ads, TheAdUserIdIsMadeOncePerInstallAndKept) {
  Boot();
  const std::string id = Services::LocalAds().UserId();
  // 36 characters is the length of a UUID in text form; the format itself is not checked.
  EXPECT_EQ(id.size(), 36u);
  EXPECT_NE(id, Platform::Device::Facts().appIdentifier);
  EXPECT_EQ(Platform::Settings::GetString("ad_user_id"), id);

  Restart();
  Boot();
  EXPECT_EQ(Services::LocalAds().UserId(), id) << "the same install after a restart";

  Platform::Settings::DeleteAll();  // another install
  Restart(2);
  Boot();
  EXPECT_NE(Services::LocalAds().UserId(), id);
}

TEST_F(Ads, WatchedRewardedVideoPaysOnceAndReturnsToTheMenu) {
  Boot();
  ASSERT_TRUE(RunUntil([&] { return bridge->IsRewardVideoReady(); }, 60 * 10));
  ShowVideo();
  ShowVideo();  // a second request while the first runs is ignored
  EXPECT_EQ(GameState::GetCurrentState(), GameStateType::InAdvertising);
  ASSERT_TRUE(RunUntil([&] { return !RewardVideoAdController::IsShowingVideo(); }, 60 * 10));
  RunFrames(2);
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(cancels, 0);
  EXPECT_EQ(GameState::GetCurrentState(), GameStateType::InMenu);
  EXPECT_EQ(WatchResults(), std::vector<std::string>{"watched"});
  // One ad shown gives one revenue line; a second line would mean the ignored request had shown an
  // ad too.
  EXPECT_EQ(Lines("insights", "revenue").size(), 1u);
  // A new ad is loaded for the next request.
  EXPECT_TRUE(RunUntil([&] { return bridge->IsRewardVideoReady(); }, 60 * 20));
}

TEST_F(Ads, ARewardReportedTwiceByTheServicePaysOnce) {
  config.ads.doubleReward = true;
  Boot();
  ASSERT_TRUE(RunUntil([&] { return bridge->IsRewardVideoReady(); }, 60 * 10));
  ShowVideo();
  ASSERT_TRUE(RunUntil([&] { return !RewardVideoAdController::IsShowingVideo(); }, 60 * 10));
  // The five extra frames leave room for the second report, so that paying for it would be seen as
  // rewards == 2.
  RunFrames(5);
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(cancels, 0);
  EXPECT_EQ(WatchResults(), std::vector<std::string>{"watched"});
  EXPECT_EQ(GameState::GetCurrentState(), GameStateType::InMenu);
  // The flow is over: the next request runs a new one.
  ASSERT_TRUE(RunUntil([&] { return bridge->IsRewardVideoReady(); }, 60 * 20));
  ShowVideo();
  ASSERT_TRUE(RunUntil([&] { return !RewardVideoAdController::IsShowingVideo(); }, 60 * 10));
  EXPECT_EQ(rewards, 2);
}

TEST_F(Ads, ClosingTheVideoEarlyCancelsOnce) {
  Boot();
  ASSERT_TRUE(RunUntil([&] { return bridge->IsRewardVideoReady(); }, 60 * 10));
  ShowVideo();
  // ShowVideo doesn't put the ad on screen at once; the close button can be pressed only when the
  // ad is up.
  ASSERT_TRUE(RunUntil([] { return Services::LocalAds().IsShowingAd(); }, 60 * 5));
  Services::LocalAds().PressClose();
  RunFrames(5);
  EXPECT_EQ(rewards, 0);
  EXPECT_EQ(cancels, 1);
  EXPECT_FALSE(RewardVideoAdController::IsShowingVideo());
  EXPECT_EQ(GameState::GetCurrentState(), GameStateType::InMenu);
  EXPECT_EQ(WatchResults(), std::vector<std::string>{"canceled"});
}

TEST_F(Ads, RewardAfterAClickIsReportedAsClickedAndStillPaid) {
  Boot();
  ASSERT_TRUE(RunUntil([&] { return bridge->IsRewardVideoReady(); }, 60 * 10));
  ShowVideo();
  ASSERT_TRUE(RunUntil([] { return Services::LocalAds().IsShowingAd(); }, 60 * 5));
  Services::LocalAds().PressAd();
  ASSERT_TRUE(RunUntil([] { return !RewardVideoAdController::IsShowingVideo(); }, 60 * 10));
  EXPECT_EQ(rewards, 1);
  // The click changes the result of the single watch event; no "watched" line is written beside
  // it.
  EXPECT_EQ(WatchResults(), std::vector<std::string>{"clicked"});
}

TEST_F(Ads, DisplayFailureCancelsTheFlow) {
  Boot();
  ASSERT_TRUE(RunUntil([&] { return bridge->IsRewardVideoReady(); }, 60 * 10));
  // The ad is already loaded at this point, so the failure hits the display step and not the load.
  // It has to be armed before ShowVideo asks for the ad.
  Services::LocalAds().FailNextDisplay();
  ShowVideo();
  RunFrames(5);
  EXPECT_EQ(cancels, 1);
  EXPECT_FALSE(RewardVideoAdController::IsShowingVideo());
  EXPECT_EQ(WatchResults(), std::vector<std::string>{"failed"});
}

// `seconds` is the time from the request to the warning, which differs between a device with a
// network and one without.
struct GiveUpCase {
  const char* name;
  Platform::NetworkMode mode;
  double seconds;
};

class RewardedGiveUp : public Ads, public ::testing::WithParamInterface<GiveUpCase> {};

TEST_P(RewardedGiveUp, WarnsWhenNoAdArrives) {
  config.network.mode = GetParam().mode;
  // No load request gets an ad, so the online case gives up for lack of ads and not for lack of a
  // network.
  config.ads.fillRate = 0;
  Boot();
  // The first load comes at about 5 s; waiting ten seconds puts the request after that attempt
  // instead of in the middle of start-up.
  RunFrames(60 * 10);
  const double start = Time::Now();
  ShowVideo();
  ASSERT_TRUE(RunUntil([&] { return !warnings.empty(); }, 60 * 10));
  // `warningTime` is stamped in the opener itself, so the frame at which RunUntil notices it
  // doesn't matter. Online, the warning must come 5.9 to 6.1 s after the request.
  EXPECT_NEAR(warningTime - start, GetParam().seconds, 0.1);
  EXPECT_EQ(warnings[0], "Ad is not available / please check your internet connection");
  EXPECT_EQ(cancels, 1);
  EXPECT_EQ(rewards, 0);
  EXPECT_FALSE(RewardVideoAdController::IsShowingVideo());
  EXPECT_EQ(GameState::GetCurrentState(), GameStateType::InMenu);
}

INSTANTIATE_TEST_SUITE_P(Table, RewardedGiveUp,
                         ::testing::Values(GiveUpCase{"Online", Platform::NetworkMode::Online, 6},
                                           GiveUpCase{"Offline", Platform::NetworkMode::Offline, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RetryDelays, GrowByThirtyPercentPerFailureUpToTheirCaps) {
  struct Case {
    int attempts;
    double rewarded, interstitial;
  };
  // Rewarded waits 1.3^n s up to 15, with no wait at n = 0; interstitial waits 1 + 1.3^n s, the
  // power capped at 20. For n = 3 the power is 2.197, giving 2.197 and 3.197; for n = 20 it is
  // about 190, so both caps apply and give 15 and 21.
  for (const Case& c : {Case{0, 0, 2}, Case{1, 1.3, 2.3}, Case{3, 2.197, 3.197}, Case{20, 15, 21}}) {
    EXPECT_NEAR(AdMediationObjectScript::RewardedRetryDelay(c.attempts), c.rewarded, 1e-3) << c.attempts;
    EXPECT_NEAR(AdMediationObjectScript::InterstitialRetryDelay(c.attempts), c.interstitial, 1e-3) << c.attempts;
  }
}

TEST_F(Ads, FailedLoadsCountUpAndASuccessResetsTheCounter) {
  Boot();
  RunFrames(2);
  // Armed after two frames, well before the first load at 5 s, so the three failures fall on the
  // first three loads and the fourth one succeeds.
  Services::LocalAds().FailNextLoads(Platform::AdKind::Rewarded, 3);
  // First load at 5 s, then retries after 1.3, 1.69 s ... plus the load time.
  ASSERT_TRUE(RunUntil([&] { return bridge->RewardedRetryAttempt() == 3; }, 60 * 30));
  const double third = Time::Now();
  ASSERT_TRUE(RunUntil([&] { return bridge->IsRewardVideoReady(); }, 60 * 30));
  // The fourth load waits 1.3^3 s, then takes the load time; the loader looks once a second.
  EXPECT_GT(Time::Now() - third, 2.197 + config.ads.loadSeconds);
  // The loader's once-a-second look can add up to 1 s, and 0.1 s is slack. With loads of 0.5 s the
  // ad must be ready between 2.697 and 3.797 s after the third failure.
  EXPECT_LT(Time::Now() - third, 2.197 + config.ads.loadSeconds + 1.1);
  EXPECT_EQ(bridge->RewardedRetryAttempt(), 0);
}

class Interstitials : public Ads {
 protected:
  // The order matters: the ad length is set before Boot, the config flag is raised before waiting
  // for the manager, and the run starts last. While there is no run no interstitial opens, so none
  // is used up while the ad is still loading.
  void SetUp() override {
    config.ads.adSeconds = 1;
    Boot();
    SelvarinKit::Analytics::RemoteConfigManager::IsRemoteConfigReady = true;
    ASSERT_TRUE(RunUntil([] { return InterstitialVideoManager::Exists(); }, 60 * 3));
    ASSERT_TRUE(RunUntil([&] { return bridge->IsInterstitialReady(); }, 60 * 30));
    SelvarinAnalyticsData::Reset(1, false);
  }
  /// Game times at which an interstitial opened during the next `seconds`.
  std::vector<double> Shown(double seconds) {
    // Records the change from no ad to ad, one frame at a time, so an ad that stays up for 60
    // frames counts once. An ad already on screen at the call counts as opening in the first
    // frame.
    std::vector<double> times;
    bool was = false;
    for (int i = 0; i < seconds * 60; ++i) {
      RunFrames(1);
      const bool now = Services::LocalAds().IsShowingAd();
      if (now && !was) times.push_back(Time::Now());
      was = now;
    }
    return times;
  }
};

TEST_F(Interstitials, NextOneComesStrictlyAfterTheIntervalFromTheLastClose) {
  auto shown = Shown(80);
  ASSERT_GE(shown.size(), 2u);
  // Two frames are added for the close to be noticed. If the first ad opens at 10 s, `closedAt` is
  // about 11.03 s, and the second must open after 41.03 s and no later than 42.63 s.
  const double closedAt = shown[0] + 1 + 2.0 / 60;  // the ad lasts 1 s
  EXPECT_GT(shown[1] - closedAt, 30);
  EXPECT_LE(shown[1] - closedAt, 31.6);
  EXPECT_EQ(SelvarinAnalyticsData::NumberOfAdsDisplayedInGame, static_cast<int>(shown.size()));
}

TEST_F(Interstitials, EachRunReportsTheInterstitialsShownDuringIt) {
  using Selvarin::Analytics::AnalyticEventHelper;
  // Reads the count from the last event line, so it works only when level_finish is written at
  // once; during an ad watch the event would be held back and another line would be last.
  auto finishedRunViewed = [&] {
    AnalyticEventHelper::GetInstance().SendLevelFinished(1, false, 0, false, false);
    Services::Metrics().Flush();
    return Lines("metrics", "event").back()["params"]["interstitial_viewed"].get<int>();
  };
  ASSERT_EQ(Shown(40).size(), 1u);
  // Shown may return with the ad still up; 120 frames are 2 s, longer than the ad's 1 s.
  RunFrames(120);  // the ad has closed and released the held-back events
  EXPECT_EQ(finishedRunViewed(), 1);
  SelvarinAnalyticsData::Reset(1, false);  // the next run
  EXPECT_EQ(finishedRunViewed(), 0);
}

// A rewarded video watched to its end holds the next interstitial back by the delay after
// rewarded ads on top of the interval, and a reset of the timer afterwards (the rate-us dialog
// closing) keeps the later time.
TEST_F(Interstitials, AWatchedRewardedVideoPushesTheNextOneBackEvenPastATimerReset) {
  ASSERT_TRUE(RunUntil([&] { return bridge->IsRewardVideoReady(); }, 60 * 10));
  ShowVideo();
  ASSERT_TRUE(RunUntil([] { return !RewardVideoAdController::IsShowingVideo(); }, 60 * 10));
  ASSERT_EQ(rewards, 1);
  const double paid = Time::Now();
  RunFrames(60 * 5);
  // Five seconds after the payment, a plain restart of the 30 s interval would let an ad open at
  // about 35 s. The checks below ask for more than 60 s, so the reset must not shorten the pause.
  InterstitialVideoManager::GetInstance().ResetTimer();
  auto shown = Shown(70);
  ASSERT_FALSE(shown.empty()) << "the interstitial does come once the pause is over";
  // The first 30 is the interval and the second the delay after a rewarded video; the ad must open
  // between 60 and 62 s after the payment.
  EXPECT_GT(shown[0] - paid, 30 + 30);
  EXPECT_LT(shown[0] - paid, 30 + 30 + 2);
}

struct QuietCase {
  const char* name;
  std::function<void()> setup;
};

class NoInterstitial : public Interstitials, public ::testing::WithParamInterface<QuietCase> {};

TEST_P(NoInterstitial, WhenTheRulesSayNo) {
  // Runs after SetUp, when the manager exists, an ad is ready and a run has started. Each setup
  // then takes away one condition, so the silence can be put down to that condition.
  GetParam().setup();
  EXPECT_TRUE(Shown(70).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, NoInterstitial,
    ::testing::Values(
        QuietCase{"GemLevel", [] { SelvarinAnalyticsData::Reset(1, true); }},
        QuietCase{"NoRunYet", [] { SelvarinAnalyticsData::Clear(); }},
        QuietCase{"BelowLevelThreshold",
                  [] {
                    // The manager made at boot has to go first, or its own rules would still let
                    // ads through beside the new one.
                    InterstitialVideoManager::GetInstance().GetObject().Destroy();
                    InterstitialVideoManager::CreateInstance(InterstitialType::EveryWhere, 3, 30, 30);
                  }},
        QuietCase{"MenuOnlyTypeDuringARun",
                  [] {
                    InterstitialVideoManager::GetInstance().GetObject().Destroy();
                    InterstitialVideoManager::CreateInstance(InterstitialType::TriggerInMenu, 1, 30, 30);
                    // In the menu this type would be allowed to show, so the state has to move to
                    // InGame for the rule to be tested.
                    GameState::ChangeGameState(GameStateType::InGame, true);
                  }},
        QuietCase{"InTheShop", [] { GameState::ChangeGameState(GameStateType::InShopDialog, true); }}),
    [](const auto& info) { return std::string(info.param.name); });

// With no interstitial ready, online, the request (and its not-available report) comes again
// every cycle once the interval is over; offline each request starts the interval again.
struct NeverReadyCase {
  const char* name;
  Platform::NetworkMode mode;
  size_t fewest, most;  // requests in the 33 s after the first
};

// Derives from Ads and not from Interstitials, whose SetUp boots at once and waits for a ready
// interstitial, which these cases never get.
class NeverReadyInterstitial : public Ads, public ::testing::WithParamInterface<NeverReadyCase> {};

TEST_P(NeverReadyInterstitial, IsAskedForAgainAsTheRulesSay) {
  config.network.mode = GetParam().mode;
  Boot();
  // 1 << 20 is over a million failures, far more than the loads that can be tried in the 75 s
  // below.
  Services::LocalAds().FailNextLoads(Platform::AdKind::Interstitial, 1 << 20);
  SelvarinKit::Analytics::RemoteConfigManager::IsRemoteConfigReady = true;
  ASSERT_TRUE(RunUntil([] { return InterstitialVideoManager::Exists(); }, 60 * 3));
  SelvarinAnalyticsData::Reset(1, false);
  // Covers the first interval of 30 s and the 33 s counted after the first request, with some
  // seconds to spare.
  RunFrames(60 * 75);
  Services::Metrics().Flush();
  std::vector<double> asked;
  for (auto& e : Lines("metrics", "event"))
    if (e["event"] == "video_ads_available" && e["params"]["ad_type"] == "interstitial") {
      EXPECT_EQ(e["params"]["result"], "not_available");
      asked.push_back(e["time"].get<double>());
    }
  ASSERT_FALSE(asked.empty());
  // The first request is left out by t > asked[0], so the count holds only repeats.
  const auto within = std::count_if(asked.begin(), asked.end(), [&](double t) { return t > asked[0] && t <= asked[0] + 33; });
  EXPECT_GE(static_cast<size_t>(within), GetParam().fewest);
  EXPECT_LE(static_cast<size_t>(within), GetParam().most);
}

// Online, 33 s with 21 to 23 repeats means a cycle of about 1.5 s, as 33 / 1.5 = 22. Offline, the
// 30 s interval starts again each time, so one repeat falls inside 33 s and the next, at about 60
// s, outside.
INSTANTIATE_TEST_SUITE_P(Table, NeverReadyInterstitial,
                         ::testing::Values(NeverReadyCase{"Online", Platform::NetworkMode::Online, 21, 23},
                                           NeverReadyCase{"Offline", Platform::NetworkMode::Offline, 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Interstitials, EverywhereTypeInterruptsARun) {
  GameState::ChangeGameState(GameStateType::InGame, true);
  auto shown = Shown(40);
  ASSERT_FALSE(shown.empty());
  RunFrames(120);
  EXPECT_EQ(GameState::GetCurrentState(), GameStateType::InGame);  // back to the run after the ad
}

}  // namespace
