/*
 * Drives the dialogs that follow a run. When either one starts, it moves the game state to
 * InEndGame, turns the counters left in AnalyticsData into coins through
 * EndGameManager::CalculateCoin, and hands the sums to its continue and triple-coin controllers.
 * The win side also picks between the ordinary and gem panels, and advances the stage before it
 * leaves for the menu.
 */
#include "core/EndDialogManagers.h"

#include <string>

#include "analytics/AnalyticsData.h"
#include "core/EndGameManager.h"
#include "core/GameState.h"
#include "core/SceneLoader.h"
#include "core/SelvarinGameManager.h"
#include "persistence/LevelDataService.h"
#include "platform/core/Object.h"
#include "platform/ui/Text.h"
#include "ui/RewardWidgets.h"

namespace Selvarin::Game::Managers {

namespace {
LevelCompleteManager* g_levelComplete = nullptr;
LooseDialogManager* g_loose = nullptr;
using Analytics::AnalyticsData;

// The live game manager decides; the static analytics flag answers when no manager exists.
bool RunWasGemLevel() {
  if (const auto* game = SelvarinGameManager::GetInstance()) return game->IsGemLevel();
  return Analytics::SelvarinAnalyticsData::IsGemLevel;
}

std::string CoinsLabel(int coins) { return std::to_string(coins) + "金币"; }

void Show(const Platform::Ref<Platform::Object>& o, bool visible) {
  if (auto* object = o.Get()) object->SetActive(visible);
}
}  // namespace

LevelCompleteManager* LevelCompleteManager::GetInstance() { return g_levelComplete; }
void LevelCompleteManager::OnCreate() { g_levelComplete = this; }
// The comparison keeps an instance destroyed late from clearing the pointer of a newer one that
// has already registered.
void LevelCompleteManager::OnDestroy() {
  if (g_levelComplete == this) g_levelComplete = nullptr;
}

void LevelCompleteManager::OnStart() {
  GameState::ChangeGameState(GameStateType::InEndGame, true);
  const bool gem = RunWasGemLevel();
  Show(gemLevelDialog, false);
  Show(gemLevelCompleteDialog, gem);
  Show(ordinaryLevelCompleteDialog, !gem);
  // The wheel and the ordinary continue button get the ordinary win formula even after a gem run:
  // 12 eaten and 3 hits give 12 + 30 + 100 = 142. The sum below follows the gem flag, so the two
  // differ only for a gem level.
  _reward = EndGameManager::CalculateCoin(AnalyticsData::HitOtherCount, AnalyticsData::EatCount, true, false);
  if (auto* wheel = spinWheelEol.Get()) wheel->Initialize(_reward);
  const int coins = EndGameManager::CalculateCoin(AnalyticsData::HitOtherCount, AnalyticsData::EatCount, true, gem);
  if (auto* x3 = x3CoinController.Get()) x3->Initialize(3, coins);
  if (auto* next = levelCompleteContinueController.Get()) next->Initialize(CoinsLabel(_reward), _reward);
  if (auto* next = gemLevelContinueController.Get()) next->Initialize(CoinsLabel(coins), coins);
  if (auto* label = gemLevelCoinText.Get()) label->SetText(std::to_string(coins));
}

// The stage is advanced first, so the type tested is that of the stage just reached. If that is a
// gem level, its dialog replaces the completion panels and the menu is not loaded.
void LevelCompleteManager::LoadMenu() {
  auto& levels = Database::LevelDataService::GetInstance(0);
  levels.IncreaseStage();
  if (levels.GetLastStage().stageType != Database::Tables::StageType::GemLevel) {
    SceneLoader::LoadMenu();
    return;
  }
  Show(gemLevelDialog, true);
  Show(ordinaryLevelCompleteDialog, false);
  Show(gemLevelCompleteDialog, false);
}

void LevelCompleteManager::ReplayReward() { SceneLoader::LoadMenu(); }

LooseDialogManager* LooseDialogManager::GetInstance() { return g_loose; }
void LooseDialogManager::OnCreate() { g_loose = this; }
void LooseDialogManager::OnDestroy() {
  if (g_loose == this) g_loose = nullptr;
}

void LooseDialogManager::OnStart() {
  GameState::ChangeGameState(GameStateType::InEndGame, true);
  // A loss always uses the ordinary formula: 12 eaten and 3 hits give 12 + 30 + 25 = 67.
  const int coins = EndGameManager::CalculateCoin(AnalyticsData::HitOtherCount, AnalyticsData::EatCount, false, false);
  if (auto* next = continueController.Get()) next->Initialize(CoinsLabel(coins), coins);
  if (auto* x3 = x3CoinController.Get()) x3->Initialize(3, coins);
}

void LooseDialogManager::LoadMenu() { SceneLoader::LoadMenu(); }

}  // namespace Selvarin::Game::Managers
