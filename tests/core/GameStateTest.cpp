/*
 * Drives the game's global state machine through short scripts of enter and leave steps and
 * compares the current and previous state at the end. The scripts are rows of one parameter table,
 * run by a single test body; a separate test checks the queries that depend on the state. The
 * machine is static, so each test resets it before its first step.
 */
#include <gtest/gtest.h>

#include "core/GameState.h"

namespace {

using Selvarin::Game::Managers::GameState;
using S = Selvarin::Game::Managers::GameStateType;

// One call to ChangeGameState: status true enters the state, false leaves it.
struct Step {
  S state;
  bool status;
};

struct Case {
  const char* name;
  std::vector<Step> steps;
  S current;
  S previous;
};

// Without the reset a row would start from the final states of the row before it, and the expected
// previous state would depend on the order of the tests.
class GameStateTransitions : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override { GameState::Reset(); }
};

TEST_P(GameStateTransitions, EndsInTheExpectedStates) {
  for (const Step& s : GetParam().steps) GameState::ChangeGameState(s.state, s.status);
  EXPECT_EQ(GameState::GetCurrentState(), GetParam().current) << ToString(GameState::GetCurrentState());
  EXPECT_EQ(GameState::GetPreviousState(), GetParam().previous) << ToString(GameState::GetPreviousState());
}

// Leaving an advertisement restores the previous state and sets previous to None. So after menu,
// ad, ad both states are InAdvertising: the first leave gives InAdvertising and None, the second
// None and None. Leaving the shop, reward or rating dialog gives InMenu whatever came before. The
// names become part of the test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, GameStateTransitions,
    ::testing::Values(
        Case{"EnterKeepsPrevious", {{S::InMenu, true}, {S::InGame, true}}, S::InGame, S::InMenu},
        Case{"EnterSameStateAgain", {{S::InMenu, true}, {S::InMenu, true}}, S::InMenu, S::InMenu},
        Case{"LeavingOtherStateChangesNothing",
             {{S::InMenu, true}, {S::InGame, true}, {S::InAdvertising, false}}, S::InGame, S::InMenu},
        Case{"AdvertisingReturnsToPrevious",
             {{S::InGame, true}, {S::InAdvertising, true}, {S::InAdvertising, false}}, S::InGame, S::None},
        Case{"AdvertisingTwiceLeftOnce",
             {{S::InMenu, true}, {S::InAdvertising, true}, {S::InAdvertising, true}, {S::InAdvertising, false}},
             S::InAdvertising, S::None},
        Case{"AdvertisingTwiceLeftTwice",
             {{S::InMenu, true},
              {S::InAdvertising, true},
              {S::InAdvertising, true},
              {S::InAdvertising, false},
              {S::InAdvertising, false}},
             S::None, S::None},
        Case{"WarningReturnsToPrevious", {{S::InMenu, true}, {S::InWarningDialog, true}, {S::InWarningDialog, false}},
             S::InMenu, S::None},
        Case{"ShopAlwaysReturnsToMenu", {{S::InEndGame, true}, {S::InShopDialog, true}, {S::InShopDialog, false}},
             S::InMenu, S::InMenu},
        Case{"RewardDialogReturnsToMenu", {{S::InGame, true}, {S::InRewardDialog, true}, {S::InRewardDialog, false}},
             S::InMenu, S::InMenu},
        Case{"RateUsReturnsToMenu", {{S::InEndGame, true}, {S::InRateUs, true}, {S::InRateUs, false}}, S::InMenu,
             S::InMenu},
        Case{"ConsentReturnsToMenu", {{S::InGdrpDialog, true}, {S::InGdrpDialog, false}}, S::InMenu, S::None},
        Case{"LeavingGameGivesNoneKeepsPrevious", {{S::InMenu, true}, {S::InGame, true}, {S::InGame, false}}, S::None,
             S::InMenu},
        Case{"LeavingMenuGivesNone", {{S::InMenu, true}, {S::InMenu, false}}, S::None, S::None},
        Case{"LeavingNoneStaysNone", {{S::None, false}}, S::None, S::None}),
    [](const auto& info) { return std::string(info.param.name); });

// InMenu allows a start but no steering, and InGame the reverse; right after a reset a start is
// refused.
TEST(GameStateQueries, TapsAndSteeringFollowTheState) {
  GameState::Reset();
  EXPECT_FALSE(GameState::IsRightPlaceToStartGame());
  GameState::ChangeGameState(S::InMenu, true);
  EXPECT_TRUE(GameState::IsRightPlaceToStartGame());
  EXPECT_FALSE(GameState::ShouldGetGameInput());
  GameState::ChangeGameState(S::InGame, true);
  EXPECT_FALSE(GameState::IsRightPlaceToStartGame());
  EXPECT_TRUE(GameState::ShouldGetGameInput());
}

}  // namespace
