// The reward widgets on their own: the coin counter's counting, the one-flow rule between the
// offers, with the player's coins behind the kit's hooks, and the flying coins.
#include <gtest/gtest.h>

#include "audio/SelvarinAudioManager.h"
#include "core/GameState.h"
#include "persistence/DatabaseFunctions.h"
#include "platform/core/Object.h"
#include "platform/core/Settings.h"
#include "platform/ui/UiBuilder.h"
#include "support/TestEngine.h"
#include "ui/RewardWidgets.h"

namespace {

using namespace SelvarinKit::Menu;
using Selvarin::Game::Managers::GameState;

// The player's coins are a plain number here, reached through the two database hooks, so each test
// can read the balance directly. The hooks and IsGettingReward are static and outlive a test, so
// both ends of the fixture reset them.
class RewardWidgetsTest : public Testing::EngineTest {
 protected:
  RewardWidgetsTest() {
    GameState::IsGettingReward = false;
    // The hooks must be in place before UpdateCoins below, which puts the starting 1000 on the
    // label.
    SelvarinKit::DatabaseFunctions::GETPlayerCoin = [this] { return coins; };
    SelvarinKit::DatabaseFunctions::UpdatePlayerCoin = [this](int change) { coins += change; };
    scene = &EmptyScene();
    auto& canvas = Platform::Ui::CreateCanvas(*scene, "Canvas");
    label = &Platform::Ui::CreateText(canvas.GetTransform(), "Coins", Platform::Ui::kStretch, {});
    counter = &label->GetObject().AddComponent<CurrentCoinsController>();
    counter->coinText = *label;
    counter->UpdateCoins();
  }
  ~RewardWidgetsTest() override {
    // The lambdas hold this fixture's address, so they must go before the fixture does.
    SelvarinKit::DatabaseFunctions::GETPlayerCoin = nullptr;
    SelvarinKit::DatabaseFunctions::UpdatePlayerCoin = nullptr;
    GameState::IsGettingReward = false;
  }
  // Each call makes an object of its own with the one component and no labels or icons attached,
  // so the widgets have to work without them.
  template <class T>
  T& Widget() { return scene->CreateObject("Widget").AddComponent<T>(); }

  Platform::Scene* scene = nullptr;

  int coins = 1000;
  Platform::Ui::Text* label = nullptr;
  CurrentCoinsController* counter = nullptr;
};

TEST_F(RewardWidgetsTest, TheCounterCountsUpInTenthsAndASmallRewardJumps) {
  PayCoins(250, 0, nullptr, counter);
  std::vector<std::string> shown{label->GetText()};
  // Two seconds of frames, keeping a text only when it differs from the one before, so the list
  // holds the steps of the count and not their timing. A reward of 250 moves by 250 / 10 = 25 a
  // step.
  for (int i = 0; i < 120; ++i) {
    RunFrames(1);
    if (label->GetText() != shown.back()) shown.push_back(label->GetText());
  }
  const std::vector<std::string> steps{"1000", "1025", "1050", "1075", "1100", "1125", "1150",
                                       "1175", "1200", "1225", "1250"};
  EXPECT_EQ(shown, steps);
  // A tenth of 5 is 0 in whole numbers, so there is nothing to count in steps: the old total stays
  // for half a second and then the new one appears. 31 frames are just past that half second.
  PayCoins(5, 0, nullptr, counter);
  EXPECT_EQ(label->GetText(), "1250");
  RunFrames(31);
  EXPECT_EQ(label->GetText(), "1255") << "the new total after half a second";
}

TEST_F(RewardWidgetsTest, ACountNeverShowsMoreThanTheNewTotal) {
  PayCoins(75, 0, nullptr, counter);  // steps of 7 overshoot the 75
  // Ten steps of 7 reach 1070 and the eleventh would show 1077, so the last one has to be cut to
  // 1075. Looking at every frame catches even an overshoot that is corrected on the next one.
  for (int i = 0; i < 120; ++i) {
    RunFrames(1);
    EXPECT_LE(std::stoi(label->GetText()), 1075);
  }
  EXPECT_EQ(label->GetText(), "1075");
}

TEST_F(RewardWidgetsTest, OneRewardFlowAtATimeAndContinueOnce) {
  auto& x3 = Widget<X3CoinController>();
  x3.Initialize(3, 120);
  EXPECT_EQ(x3.CoinToGet(), 360);
  std::function<void()> reward, cancel;
  // The callback keeps both outcomes instead of calling one, which holds the video open until the
  // test decides how it ends.
  x3.showVideoCallback = [&](std::function<void()> r, std::function<void()> c) {
    reward = r, cancel = c;
    return true;
  };
  int continued = 0;
  auto& next = Widget<ContinueController>();
  next.Initialize("120金币", 120);
  next.clickCallback = [&] { ++continued; };
  x3.ShowVideo();
  // The ignored tap must not use up the single continue either: the same button still pays its 120
  // further down.
  next.OnContinue();  // the x3 video runs: the tap does nothing
  EXPECT_EQ(coins, 1000);
  reward();
  EXPECT_EQ(coins, 1360);
  RunFrames(60 * 3);
  EXPECT_FALSE(GameState::IsGettingReward) << "cleared once the reward event has fired";
  // Two taps with no frame between them: 1360 + 120 = 1480, where a second payment would give
  // 1600.
  next.OnContinue();
  next.OnContinue();
  RunFrames(60 * 3);
  EXPECT_EQ(coins, 1480) << "continue pays once";
  EXPECT_EQ(continued, 1);
}

TEST_F(RewardWidgetsTest, AReplayKeepsTheLevelNumberAndACancelledOneChangesNothing) {
  Platform::Settings::SetInt("Analytics_Level_Number", 7);
  auto& replay = Widget<ReplayController>();
  replay.Initialize(40);
  std::function<void()> reward, cancel;
  replay.showVideoCallback = [&](std::function<void()> r, std::function<void()> c) {
    reward = r, cancel = c;
    return true;
  };
  int replays = 0;
  replay.rewardGetCallback = [&] { ++replays; };
  replay.ShowVideo();
  // The cancel has to release the reward flow, or the second ShowVideo would be turned away and
  // leave the old callbacks in reward and cancel.
  cancel();
  EXPECT_FALSE(GameState::IsGettingReward);
  EXPECT_EQ(Platform::Settings::GetInt("Analytics_Level_Number", 1), 7);
  replay.ShowVideo();
  reward();
  RunFrames(2);
  // The stored number goes from 7 to 6 only on the reward path, along with the 40 coins. The 1
  // passed to GetInt is just the fallback for a missing setting.
  EXPECT_EQ(Platform::Settings::GetInt("Analytics_Level_Number", 1), 6) << "the level is played again under its number";
  EXPECT_EQ(coins, 1040);
  EXPECT_EQ(replays, 1);
  EXPECT_FALSE(GameState::IsGettingReward);
}

}  // namespace

namespace {

using namespace SelvarinKit::Menu;
using Platform::Vec2;

// The flying coins: an effect in the middle of a 540 x 960 screen and a coin icon up and to the
// left of it, 1.5 times its normal size.
class CoinFlyTest : public Testing::EngineTest {
 protected:
  CoinFlyTest() {
    Platform::Scene& scene = EmptyScene();
    auto& canvas = Platform::Ui::CreateCanvas(scene, "Canvas");
    Platform::Ui::Image& icon = Platform::Ui::CreateImage(canvas.GetTransform(), "CoinIcon", {.position = {-300, 700}, .size = {76, 76}});
    icon.GetTransform().SetLocalScale(Platform::Vec3(1.5f, 1.5f, 1));
    fly = &Platform::Ui::CreateElement(canvas.GetTransform(), "Coins", {.size = {10, 10}}).GetObject().AddComponent<UIParticleSystem>();
    fly->Destination = icon.GetObject();
    fly->LerpParticleCount = 25;
  }
  // The icon's position is repeated from the constructor and must change with it. A coin starts at
  // (0, 0), about 762 units away.
  float Distance(int particle) const { return glm::length(Vec2(-300, 700) - fly->ParticlePosition(particle)); }
  UIParticleSystem* fly = nullptr;
};

TEST_F(CoinFlyTest, TwentyFiveCoinsLaunchOverTwoAndAHalfSecondsAndPlayDuringAPlayDoesNothing) {
  fly->Play();
  EXPECT_TRUE(fly->IsPlaying());
  EXPECT_EQ(fly->Launched(), 1) << "the first coin leaves at once";
  RunFrames(60);  // 1 s
  // A coin leaves every 0.1 s, the first at 0 s, so one second gives 1 + 10 = 11 and 2.4 s gives 1
  // + 24 = 25.
  EXPECT_EQ(fly->Launched(), 11);
  fly->Play();
  EXPECT_EQ(fly->Launched(), 11) << "a play under way goes on as it was";
  RunFrames(84);  // 2.4 s
  EXPECT_EQ(fly->Launched(), 25);
  EXPECT_TRUE(fly->IsPlaying());
  RunFrames(7);  // 2.52 s
  EXPECT_FALSE(fly->IsPlaying()) << "over once the last coin has had its 0.1 s";
  EXPECT_EQ(fly->Launched(), 25);
  EXPECT_EQ(fly->PoolSize(), 25);

  // The play is over before its last coins land, so the test waits for them; a coin still in the
  // air could not be reused by the second play.
  ASSERT_TRUE(RunUntil([&] { return fly->Flying() == 0; }, 60 * 3)) << "every coin arrives";
  fly->Play();
  RunFrames(60 * 3);
  EXPECT_EQ(fly->PoolSize(), 25) << "a second play reuses the pool";
}

TEST_F(CoinFlyTest, ACoinSlowsDownGrowsToTheIconsScaleAndVanishesNextToIt) {
  fly->Play();
  // Taken after Play, which launches the first coin, so the first child is particle 0.
  auto* coin = fly->GetTransform().Children().front();
  EXPECT_FLOAT_EQ(coin->LocalScale().x, 0.8f * 1.5f) << "starts at 0.8 of the icon's scale";
  std::vector<float> steps;
  float last = Distance(0);
  while (fly->IsParticleVisible(0)) {
    RunFrames(1);
    const float now = Distance(0);
    // A step counts only if the coin is still visible after the frame, so last stays at the final
    // position that was shown.
    if (fly->IsParticleVisible(0)) {
      steps.push_back(last - now);
      last = now;
    }
  }
  ASSERT_GT(steps.size(), 10u);
  for (size_t i = 1; i < steps.size(); ++i) EXPECT_LT(steps[i], steps[i - 1]) << "frame " << i;
  // Each frame covers 5 / 60 of what is left.
  EXPECT_NEAR(steps[1] / steps[0], 1 - 5.0f / 60, 1e-3f);
  EXPECT_LE(last, UIParticleSystem::kArrivalDistance) << "hidden once within 10 units";
  // Adding the final step back gives the distance one frame earlier, which must still be beyond
  // the limit. With 11 / 12 of the way left each frame, 762 units shrink to about 9.8 after 50
  // frames.
  EXPECT_GT(last + steps.back(), UIParticleSystem::kArrivalDistance) << "and not before";
  EXPECT_NEAR(coin->LocalScale().x, 1.5f, 0.02f);
}

TEST_F(CoinFlyTest, StopHidesEveryCoinAtOnceAndTheNextPlayStartsAgain) {
  fly->GetObject().SetActive(false);
  fly->Play();
  EXPECT_FALSE(fly->IsPlaying()) << "a hidden effect launches nothing and blocks no later play";
  fly->GetObject().SetActive(true);
  fly->Play();
  RunFrames(30);
  EXPECT_GT(fly->Flying(), 1);
  // Half a second in, several coins are in mid-air. Stop has to hide those as well as end the
  // launching, and the next Play counts from 1 again.
  fly->Stop();
  EXPECT_FALSE(fly->IsPlaying());
  EXPECT_EQ(fly->Flying(), 0);
  for (int i = 0; i < fly->PoolSize(); ++i) EXPECT_FALSE(fly->IsParticleVisible(i)) << i;
  fly->Play();
  EXPECT_TRUE(fly->IsPlaying());
  EXPECT_EQ(fly->Launched(), 1);
  EXPECT_TRUE(fly->IsParticleVisible(0));
  EXPECT_EQ(fly->ParticlePosition(0), Vec2(0)) << "from the effect's place again";
}

TEST_F(CoinFlyTest, APayOutFliesItsCoinsToTheCountersIcon) {
  int coins = 100;
  // These hooks refer to the local coins, so the test clears them before it returns.
  SelvarinKit::DatabaseFunctions::GETPlayerCoin = [&] { return coins; };
  SelvarinKit::DatabaseFunctions::UpdatePlayerCoin = [&](int change) { coins += change; };
  auto& counter = fly->GetObject().AddComponent<CurrentCoinsController>();
  counter.coinImage = fly->Destination;
  // The icon is handed to the counter and then cleared from the effect, so the check below shows
  // that PayCoins sets the destination itself.
  fly->Destination.Reset();
  PayCoins(120, 12, fly, &counter);
  EXPECT_EQ(coins, 220);
  EXPECT_EQ(fly->LerpParticleCount, 12);
  EXPECT_EQ(fly->Destination, counter.coinImage);
  EXPECT_TRUE(fly->IsPlaying());
  // Twelve coins at 0.1 s each are 1.2 s, or 72 frames, the last coin's own 0.1 s included.
  RunFrames(72);
  EXPECT_EQ(fly->Launched(), 12);
  EXPECT_FALSE(fly->IsPlaying());
  SelvarinKit::DatabaseFunctions::GETPlayerCoin = nullptr;
  SelvarinKit::DatabaseFunctions::UpdatePlayerCoin = nullptr;
}

// A pay-out that fails half-way (here content without the coin jingle) still ends its reward
// flow: the other reward buttons keep working.
TEST_F(RewardWidgetsTest, APayOutThatFailsEndsItsFlowSoTheOtherOffersStillWork) {
  // An audio manager with an empty sound list makes the jingle fail in the middle of the pay-out.
  scene->CreateObject("Audio").AddComponent<SelvarinKit::Audio::SelvarinAudioManager>(std::vector<SelvarinKit::Audio::Sound>{});
  auto& next = Widget<ContinueController>();
  next.Initialize("50金币", 50);
  next.OnContinue();
  RunFrames(2);
  EXPECT_EQ(coins, 1050) << "the coins were paid before the jingle failed";
  EXPECT_FALSE(GameState::IsGettingReward);
  auto& x3 = Widget<X3CoinController>();
  int asked = 0;
  // Counts the request and accepts it. The callback is reached only if the failed pay-out has
  // released the one reward flow.
  x3.showVideoCallback = [&](std::function<void()>, std::function<void()>) { return ++asked > 0; };
  x3.ShowVideo();
  EXPECT_EQ(asked, 1);
}

}  // namespace
