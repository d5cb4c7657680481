#include "core/EndGameManager.h"

#include "platform/core/Log.h"

namespace Selvarin::Game::Managers {

namespace {
EndGameManager* g_instance = nullptr;
}

EndGameManager* EndGameManager::GetInstance() { return g_instance; }
void EndGameManager::OnCreate() { g_instance = this; }
void EndGameManager::OnDestroy() {
  if (g_instance == this) g_instance = nullptr;
}

void EndGameManager::EndGame(bool win) {
  if (_finished) return;
  _finished = true;
  _win = win;
  Platform::Debug::Log("Run finished: {}", win ? "win" : "loss");
}

}  // namespace Selvarin::Game::Managers
