/*
 * Runs a one-second countdown as a sequence: StartTimer shows the label and its plate, and the
 * sequence rewrites the text on each tick. When the count runs out it marks the player as the
 * winner, triggers the cheer and only then asks EndGameManager to end the run as won.
 */
#include "managers/GameTimeManager.h"

#include "characters/CharacterGameLogic.h"
#include "core/EndGameManager.h"
#include "managers/SelvarinGameManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/Object.h"
#include "platform/core/Texts.h"

namespace Selvarin::Game::Managers {

namespace {
GameTimeManager* g_instance = nullptr;
}

GameTimeManager* GameTimeManager::GetInstance() { return g_instance; }

void GameTimeManager::OnCreate() {
  g_instance = this;
  ShowLabel(false);
}

void GameTimeManager::OnDestroy() {
  if (g_instance == this) g_instance = nullptr;
}

std::string GameTimeManager::TimerLabel(int secondsLeft) { return Platform::TrF(Platform::TextId::RaceTimer, secondsLeft); }

void GameTimeManager::ShowLabel(bool visible) {
  if (auto* text = timerText.Get()) text->GetObject().SetActive(visible);
  if (auto* plate = timerPlate.Get()) plate->SetActive(visible);
}

void GameTimeManager::StartTimer() {
  ShowLabel(true);
  StartSequence(Countdown());
}

Platform::Sequence GameTimeManager::Countdown() {
  int t = maxTime;
  // The body runs before the test, so a maxTime of 0 still shows its label and waits one second.
  // With 3 the label reads 3, 2, 1, and the win comes after three waits.
  do {
    if (auto* text = timerText.Get()) text->SetText(TimerLabel(t));
    co_await Platform::Seconds(1);
    --t;
  } while (t > 0);
  // Time is up: a gem level always ends as a win.
  if (auto* game = SelvarinGameManager::GetInstance(); game && game->RealPlayer) {
    game->RealPlayer->CharacterInGameData().IsWin = true;
    if (auto* model = game->RealPlayer->CharacterModel.Get())
      if (auto* animator = model->GetComponent<Platform::Animator>()) animator->SetTrigger("Cheering");
  }
  if (auto* end = EndGameManager::GetInstance()) end->EndGame(true);
  ShowLabel(false);
}

}  // namespace Selvarin::Game::Managers
