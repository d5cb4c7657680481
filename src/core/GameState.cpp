/*
 * Tracks the current state and one remembered state, so that closing an advertisement or warning
 * can resume what it interrupted. The memory is a single step deep: entering another state
 * overwrites it.
 */
#include "core/GameState.h"

namespace Selvarin::Game::Managers {

void GameState::ChangeGameState(GameStateType state, bool status) {
  if (status) {
    prevState_ = currentState_;
    currentState_ = state;
    return;
  }
  // A late close of a state that has already been replaced must not disturb the newer one.
  if (state != currentState_) return;
  switch (state) {
    case GameStateType::InShopDialog:
    case GameStateType::InRewardDialog:
    case GameStateType::InRateUs:
      currentState_ = GameStateType::InMenu;
      prevState_ = GameStateType::InMenu;
      break;
    case GameStateType::InAdvertising:
    case GameStateType::InWarningDialog:
      // An advertisement entered from InGame stored InGame as the previous state, so leaving it
      // resumes the run and empties the memory.
      currentState_ = prevState_;
      prevState_ = GameStateType::None;
      break;
    case GameStateType::InGdrpDialog:
      currentState_ = GameStateType::InMenu;
      prevState_ = GameStateType::None;
      break;
    case GameStateType::None:
    case GameStateType::InMenu:
    case GameStateType::InGame:
    case GameStateType::InEndGame:
      currentState_ = GameStateType::None;
      break;
  }
}

void GameState::Reset() {
  currentState_ = GameStateType::None;
  prevState_ = GameStateType::None;
  IsGettingReward = false;
}

const char* ToString(GameStateType state) {
  switch (state) {
    case GameStateType::None: return "None";
    case GameStateType::InShopDialog: return "InShopDialog";
    case GameStateType::InGdrpDialog: return "InGdrpDialog";
    case GameStateType::InAdvertising: return "InAdvertising";
    case GameStateType::InWarningDialog: return "InWarningDialog";
    case GameStateType::InRewardDialog: return "InRewardDialog";
    case GameStateType::InMenu: return "InMenu";
    case GameStateType::InGame: return "InGame";
    case GameStateType::InEndGame: return "InEndGame";
    case GameStateType::InRateUs: return "InRateUs";
  }
  // Every enumerator returns above, so only a value cast from outside the enum gets here.
  return "?";
}

}  // namespace Selvarin::Game::Managers
