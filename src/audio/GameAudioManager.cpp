/*
 * Keeps the latest created manager reachable; destroying an older one leaves its successor
 * registered.
 */
#include "audio/GameAudioManager.h"

namespace Selvarin::Game::Audio {

namespace {
GameAudioManager* g_instance = nullptr;
}

GameAudioManager* GameAudioManager::GetInstance() { return g_instance; }
void GameAudioManager::OnCreate() { g_instance = this; }
void GameAudioManager::OnDestroy() {
  if (g_instance == this) g_instance = nullptr;
}

}  // namespace Selvarin::Game::Audio
