/*
 * Fills the two end-of-run dialogs and takes the player on from them. Each dialog's OnStart enters
 * the end-game state, hides the run's counters, works out the coins from the run's hit and pickup
 * counts and hands them to its widgets. The ranking step also saves the new high score, so it
 * belongs to OnStart, which runs once per dialog. The LoadMenu methods then leave the dialog, and
 * only the one for a win moves the saved stage on.
 */
#include "managers/EndDialogManagers.h"

#include <algorithm>
#include <string>

#include "analytics/AnalyticsData.h"
#include "core/EndGameManager.h"
#include "core/GameState.h"
#include "core/SceneLoader.h"
#include "managers/SelvarinGameManager.h"
#include "characters/CharacterGameLogic.h"
#include "core/LevelData.h"
#include "persistence/LevelDataService.h"
#include "persistence/PlayerDataService.h"
#include "platform/core/Object.h"
#include "platform/ui/Text.h"
#include "ui/RankingBox.h"
#include "ui/GameCanvasManager.h"
#include "ui/RewardWidgets.h"
#include "platform/core/Texts.h"

namespace Selvarin::Game::Managers {

namespace {

// The dialog's own coin counter takes the place of the run's, which would show through it.
void HideRunCounters() {
  if (auto* canvases = UI::GameCanvasManager::GetInstance()) canvases->HideRunCounters();
}

LevelCompleteManager* g_levelComplete = nullptr;
LooseDialogManager* g_loose = nullptr;
using Analytics::AnalyticsData;

// The running game decides; without a game manager the flag kept by the analytics stands in.
bool RunWasGemLevel() {
  if (const auto* game = SelvarinGameManager::GetInstance()) return game->IsGemLevel();
  return Analytics::SelvarinAnalyticsData::IsGemLevel;
}

std::string CoinsLabel(int coins) { return Platform::TrF(Platform::TextId::CoinsTight, coins); }

void Show(const Platform::Ref<Platform::Object>& o, bool visible) {
  if (auto* object = o.Get()) object->SetActive(visible);
}
// Floors the player climbed in this run: all of them after a win.
int FloorsClimbed(bool win) {
  const auto* game = SelvarinGameManager::GetInstance();
  const int reached = game && game->RealPlayer ? game->RealPlayer->CharacterInGameData().FloorNumber : 0;
  const auto* layout = LevelData::GetInstance();
  const int floors = layout ? static_cast<int>(layout->platformDetails.size()) : 0;
  // Floor numbers start at 0, so on the top floor of five the player has reached 4. A win raises
  // that to 5, while a loss on floor 2 counts 2.
  return win ? std::max(reached, floors) : reached;
}

void InitRanking(const Platform::Ref<SelvarinKit::Menu::RankingBoxController>& box, bool win) {
  // Saves as well as reads: a second call for the same run would add its metres again. The score
  // is saved even when the dialog has no ranking box.
  const auto [previous, best] = AddRunToHighScore(win);
  if (auto* ranking = box.Get()) ranking->Init(previous, best);
}
}  // namespace

std::pair<int, int> AddRunToHighScore(bool win) {
  auto& players = Database::PlayerDataService::GetInstance(0);
  auto player = players.GetPlayer();
  const int previous = player.highScore;
  // The stored score stays inside the range the saved game is checked against.
  constexpr int64_t kMostMetres = 1'000'000'000;
  // The sum is made in 64 bits, so it can't overflow before the cap applies. A score of 1200 and 3
  // floors give 1500; 999999950 and 3 floors stop at 1000000000.
  const int64_t best = std::min<int64_t>(kMostMetres, int64_t{previous} + int64_t{FloorsClimbed(win)} * kMetresPerFloor);
  // A run that climbed nothing, or a score already at the cap, causes no write.
  if (best != previous) {
    player.highScore = static_cast<int>(best);
    players.UpdatePlayer(player);
  }
  return {previous, static_cast<int>(best)};
}

LevelCompleteManager* LevelCompleteManager::GetInstance() { return g_levelComplete; }
void LevelCompleteManager::OnCreate() { g_levelComplete = this; }
void LevelCompleteManager::OnDestroy() {
  // Only the registered dialog clears the pointer, so a newer one that has already taken its place
  // stays reachable.
  if (g_levelComplete == this) g_levelComplete = nullptr;
}

void LevelCompleteManager::OnStart() {
  GameState::ChangeGameState(GameStateType::InEndGame, true);
  HideRunCounters();
  const bool gem = RunWasGemLevel();
  Show(gemLevelDialog, false);
  Show(gemLevelCompleteDialog, gem);
  Show(ordinaryLevelCompleteDialog, !gem);
  // The wheel's base leaves the gem flag false even on a gem level, while the amount below passes
  // the real one. On an ordinary level both calls get the same arguments.
  _reward = EndGameManager::CalculateCoin(AnalyticsData::HitOtherCount, AnalyticsData::EatCount, true, false);
  if (auto* wheel = spinWheelEol.Get()) wheel->Initialize(_reward);
  const int coins = EndGameManager::CalculateCoin(AnalyticsData::HitOtherCount, AnalyticsData::EatCount, true, gem);
  if (auto* x3 = x3CoinController.Get()) x3->Initialize(3, coins);
  if (auto* next = levelCompleteContinueController.Get()) next->Initialize(CoinsLabel(_reward), _reward);
  if (auto* next = gemLevelContinueController.Get()) next->Initialize(CoinsLabel(coins), coins);
  if (auto* label = gemLevelCoinText.Get()) label->SetText(std::to_string(coins));
  // A gem level is played on one floor: it climbs nothing and shows no ranking.
  if (!gem) InitRanking(rankingBox, true);
}

void LevelCompleteManager::LoadMenu() {
  auto& levels = Database::LevelDataService::GetInstance(0);
  // The stage moves on before it is read, so the test below is about the coming stage, not the one
  // just won. Each call moves it one further.
  levels.IncreaseStage();
  if (levels.GetLastStage().stageType != Database::Tables::StageType::GemLevel) {
    SceneLoader::LoadMenu();
    return;
  }
  // A coming gem level is offered first: the scene stays open and only the visible panel changes.
  Show(gemLevelDialog, true);
  Show(ordinaryLevelCompleteDialog, false);
  Show(gemLevelCompleteDialog, false);
}

// Unlike LoadMenu, leaves the saved stage as it is.
void LevelCompleteManager::ReplayReward() { SceneLoader::LoadMenu(); }

LooseDialogManager* LooseDialogManager::GetInstance() { return g_loose; }
void LooseDialogManager::OnCreate() { g_loose = this; }
void LooseDialogManager::OnDestroy() {
  if (g_loose == this) g_loose = nullptr;
}

void LooseDialogManager::OnStart() {
  GameState::ChangeGameState(GameStateType::InEndGame, true);
  HideRunCounters();
  const int coins = EndGameManager::CalculateCoin(AnalyticsData::HitOtherCount, AnalyticsData::EatCount, false, false);
  if (auto* next = continueController.Get()) next->Initialize(CoinsLabel(coins), coins);
  if (auto* x3 = x3CoinController.Get()) x3->Initialize(3, coins);
  // With no win, only the floors really reached add to the score.
  InitRanking(rankingBox, false);
  const auto* game = SelvarinGameManager::GetInstance();
  // Null without a game manager or when nobody has finished; the text then keeps what it had.
  const auto* winner = game ? game->FirstFinisher() : nullptr;
  if (auto* text = firstFinisherText.Get(); text && winner) {
    text->SetText(Platform::TrF(Platform::TextId::FirstFinisher, winner->CharacterInGameData().Name));
    // Lightened a little, so a dark colour still reads on the dimmed screen.
    text->SetColor(glm::mix(winner->CharacterInGameData().ShownColor, Platform::Vec4(1), 0.25f));
  }
}

// The saved stage isn't touched, so the player meets the lost stage again.
void LooseDialogManager::LoadMenu() { SceneLoader::LoadMenu(); }

}  // namespace Selvarin::Game::Managers
