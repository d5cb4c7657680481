// The reward widgets on their own: the coin counter's counting, and the one-flow rule between
// the offers, with the player's coins behind the kit's hooks.
#include <gtest/gtest.h>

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

class RewardWidgetsTest : public Testing::EngineTest {
 protected:
  RewardWidgetsTest() {
    GameState::IsGettingReward = false;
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
    SelvarinKit::DatabaseFunctions::GETPlayerCoin = nullptr;
    SelvarinKit::DatabaseFunctions::UpdatePlayerCoin = nullptr;
    GameState::IsGettingReward = false;
  }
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
  for (int i = 0; i < 120; ++i) {
    RunFrames(1);
    if (label->GetText() != shown.back()) shown.push_back(label->GetText());
  }
  const std::vector<std::string> steps{"1000", "1025", "1050", "1075", "1100", "1125", "1150",
                                       "1175", "1200", "1225", "1250"};
  EXPECT_EQ(shown, steps);
  PayCoins(5, 0, nullptr, counter);
  EXPECT_EQ(label->GetText(), "1250");
  RunFrames(31);
  EXPECT_EQ(label->GetText(), "1255") << "the new total after half a second";
}

TEST_F(RewardWidgetsTest, ACountNeverShowsMoreThanTheNewTotal) {
  PayCoins(75, 0, nullptr, counter);  // steps of 7 overshoot the 75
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
  x3.showVideoCallback = [&](std::function<void()> r, std::function<void()> c) { reward = r, cancel = c; };
  int continued = 0;
  auto& next = Widget<ContinueController>();
  next.Initialize("120金币", 120);
  next.clickCallback = [&] { ++continued; };
  x3.ShowVideo();
  next.OnContinue();  // the x3 video runs: the tap does nothing
  EXPECT_EQ(coins, 1000);
  reward();
  EXPECT_EQ(coins, 1360);
  RunFrames(60 * 3);
  EXPECT_FALSE(GameState::IsGettingReward) << "cleared once the reward event has fired";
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
  replay.showVideoCallback = [&](std::function<void()> r, std::function<void()> c) { reward = r, cancel = c; };
  int replays = 0;
  replay.rewardGetCallback = [&] { ++replays; };
  replay.ShowVideo();
  cancel();
  EXPECT_FALSE(GameState::IsGettingReward);
  EXPECT_EQ(Platform::Settings::GetInt("Analytics_Level_Number", 1), 7);
  replay.ShowVideo();
  reward();
  RunFrames(2);
  EXPECT_EQ(Platform::Settings::GetInt("Analytics_Level_Number", 1), 6) << "the level is played again under its number";
  EXPECT_EQ(coins, 1040);
  EXPECT_EQ(replays, 1);
  EXPECT_FALSE(GameState::IsGettingReward);
}

}  // namespace
