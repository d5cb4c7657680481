#pragma once
// What the player is doing now, consulted by input, advertising, dialogs and the game manager.
namespace Selvarin::Game::Managers {

enum class GameStateType {
  None,
  InShopDialog,
  InGdrpDialog,
  InAdvertising,
  InWarningDialog,
  InRewardDialog,
  InMenu,
  InGame,
  InEndGame,
  InRateUs,
};

class GameState {
 public:
  static GameStateType GetCurrentState() { return currentState_; }
  /// The state an advertisement or warning returns to when it closes.
  static GameStateType GetPreviousState() { return prevState_; }
  /// A tap starts a run only in the menu.
  static bool IsRightPlaceToStartGame() { return currentState_ == GameStateType::InMenu; }
  /// Steering is read only during a run.
  static bool ShouldGetGameInput() { return currentState_ == GameStateType::InGame; }
  /// Enters `state` (status true) or leaves it (false; only when it is the current state).
  static void ChangeGameState(GameStateType state, bool status);
  /// Back to the start-up values (a new engine in tests).
  static void Reset();

  /// A reward button is handing out its reward; other reward buttons ignore presses meanwhile.
  static inline bool IsGettingReward = false;

 private:
  static inline GameStateType currentState_ = GameStateType::None;
  static inline GameStateType prevState_ = GameStateType::None;
};

/// Ends a reward flow when it goes out of scope, however the flow stops (its end, an error, its
/// widget destroyed): the reward buttons never stay dead.
struct RewardFlowEnd {
  RewardFlowEnd() = default;
  RewardFlowEnd(const RewardFlowEnd&) = delete;
  RewardFlowEnd& operator=(const RewardFlowEnd&) = delete;
  ~RewardFlowEnd() { GameState::IsGettingReward = false; }
};

const char* ToString(GameStateType state);

}  // namespace Selvarin::Game::Managers
