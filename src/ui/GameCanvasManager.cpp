#include "ui/GameCanvasManager.h"

#include "analytics/AnalyticsData.h"
#include "persistence/PlayerDataService.h"

namespace Selvarin::Game::UI {

namespace {
GameCanvasManager* g_instance = nullptr;
}

GameCanvasManager* GameCanvasManager::GetInstance() { return g_instance; }

void GameCanvasManager::OnCreate() { g_instance = this; }

void GameCanvasManager::OnDestroy() {
  if (g_instance == this) g_instance = nullptr;
}

void GameCanvasManager::OnStart() { ToggleNormalMapCoinController(false); }

void GameCanvasManager::Show(const Platform::Ref<Platform::Object>& o, bool visible) {
  if (auto* object = o.Get()) object->SetActive(visible);
}

void GameCanvasManager::ActiveGameCanvas(bool gemLevel) {
  Show(mainMenuCanvas, false);
  Show(normalMapCanvas, !gemLevel);
  Show(gemLevelCanvas, gemLevel);
}

void GameCanvasManager::PauseGame() { Show(inGameCanvas, false); }
void GameCanvasManager::ResumeGame() { Show(inGameCanvas, true); }
void GameCanvasManager::IncreaseCoinWithBox(int coins) {
  Database::PlayerDataService::GetInstance(0).UpdatePlayerCoin(coins);
  if (Analytics::SelvarinAnalyticsData::IsGemLevel) Analytics::AnalyticsData::GemLevelCoins += coins;
}

void GameCanvasManager::ToggleNormalMapCoinController(bool status) { Show(normalMapCurrentCoinController, status); }

}  // namespace Selvarin::Game::UI
