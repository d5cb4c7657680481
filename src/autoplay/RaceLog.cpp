/*
 * Turns each race into a RaceRecord by subtracting figures noted at the start from those found at
 * the end. FrameEnd is a three-phase machine: Waiting notes the baselines when a new game manager
 * reports its game started, Running waits for an end dialog and fills in the result, and Finished
 * waits for the next menu to add the coins. The manager held in race_ ties the phases together,
 * since the same one must not be logged twice and its replacement marks the next level.
 */
#include "autoplay/RaceLog.h"

#include <algorithm>

#include <fmt/format.h>

#include "analytics/AnalyticsData.h"
#include "characters/AiController.h"
#include "characters/CharacterGameLogic.h"
#include "characters/InputController.h"
#include "managers/EndDialogManagers.h"
#include "core/GameState.h"
#include "core/LevelData.h"
#include "managers/SelvarinGameManager.h"
#include "persistence/AnalyticsDataService.h"
#include "persistence/PlayerDataService.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"

namespace Autoplay {

using Selvarin::Analytics::AnalyticsData;
using Selvarin::Database::AnalyticsDataService;
using Selvarin::Database::PlayerDataService;
using Selvarin::Game::Managers::GameState;
using Selvarin::Game::Managers::LevelCompleteManager;
using Selvarin::Game::Managers::LooseDialogManager;
using Selvarin::Game::Managers::SelvarinGameManager;

namespace {

// The normal case leaves the switch for the last return, so a value outside the enumeration is
// logged as normal too.
const char* KindOf(Selvarin::Database::Tables::StageType type) {
  switch (type) {
    case Selvarin::Database::Tables::StageType::GemLevel: return "gem";
    case Selvarin::Database::Tables::StageType::BossLevel: return "boss";
    case Selvarin::Database::Tables::StageType::NormalLevel: break;
  }
  return "normal";
}

}  // namespace

// startedAt_ still holds the previous race's start while Waiting, so that phase answers 0 instead
// of a stale span.
double RaceLog::RunningSeconds() const {
  return phase_ == Phase::Waiting ? 0 : Platform::Time::RealTime() - startedAt_;
}

double RaceLog::SecondsSinceLastRace() const { return Platform::Time::RealTime() - lastPaidAt_; }

std::string RaceLog::DescribeRacers() const {
  std::string out;
  const auto* race = race_.Get();
  if (!race) return out;
  for (const auto& [id, racer] : race->AiGameLogics()) {
    const auto& r = racer->CharacterInGameData();
    const auto* body = racer->Character.Get();
    // A racer without a body is still listed, placed at the origin.
    const Platform::Vec3 p = body ? body->GetTransform().Position() : Platform::Vec3(0);
    const auto* input = racer->InputController.Get();
    const auto* ai = racer->AiController.Get();
    out += fmt::format("{}{} \"{}\" on floor {} with {} dumbbells (level {}){} at ({:.1f}, {:.1f}, {:.1f}), speed {:.1f}{}{}",
                       out.empty() ? "" : "; ", id == 0 ? "player" : "opponent " + std::to_string(id), r.Name, r.FloorNumber,
                       r.CollectedItemCount, r.Level, racer->IsInMiddle ? " held" : "", p.x, p.y, p.z,
                       input ? input->MotorForce() : 0.0f, input && input->LockInput() ? ", input locked" : "",
                       ai ? fmt::format(", task {}", static_cast<int>(ai->CurrentTask())) : "");
  }
  return out;
}

void RaceLog::FrameEnd() {
  SelvarinGameManager* game = SelvarinGameManager::GetInstance();
  switch (phase_) {
    case Phase::Waiting: {
      if (!game || !game->isGameStarted || game == race_.Get()) return;
      race_ = Platform::Ref<SelvarinGameManager>(game);
      auto& players = PlayerDataService::GetInstance(0);
      auto& analytics = AnalyticsDataService::GetInstance(0);
      const auto& player = players.GetPlayer();
      const auto figures = analytics.GetPlayerAnalytics();
      // Assigning a whole new record resets the fields not named here, which matters because
      // Finished moved the previous one away.
      current_ = RaceRecord{.level = player.level,
                            .stage = player.stage,
                            .kind = KindOf(game->CurrentStage().stageType),
                            .band = analytics.GetLevelDifficulty()};
      // Without a layout the total is 0, and the cap in Running then keeps floorsReached from
      // rising above 0.
      const auto* layout = Selvarin::Game::Managers::LevelData::GetInstance();
      current_.floorsTotal = layout ? static_cast<int>(layout->platformDetails.size()) : 0;
      for (const auto& [id, racer] : game->AiGameLogics())
        if (const auto& row = racer->CharacterInGameData().Difficulty; racer->CharacterInGameData().IsAi && row)
          current_.opponentLevels.push_back(row->level);
      // These are running totals, so they must be read before the run adds to them: 40 pickups
      // here and 55 at the end give 15 for this race.
      coinsBefore_ = player.coin;
      eatBefore_ = figures.eatCount;
      hitOtherBefore_ = figures.hitOtherCount;
      hitByOtherBefore_ = figures.hitByOtherCount;
      startedAt_ = Platform::Time::RealTime();
      phase_ = Phase::Running;
      return;
    }
    case Phase::Running: {
      // The dialogs open after the end of the run has written its figures.
      const bool won = LevelCompleteManager::GetInstance() != nullptr;
      if (!won && !LooseDialogManager::GetInstance()) return;
      const auto figures = AnalyticsDataService::GetInstance(0).GetPlayerAnalytics();
      current_.win = won;
      current_.raceSeconds = AnalyticsData::EndTime - AnalyticsData::StartTime;
      // Capped at the layout's size: a CurrentStage of 6 with 5 floors is logged as 5.
      current_.floorsReached = std::min(AnalyticsData::CurrentStage, current_.floorsTotal);
      current_.pickups = figures.eatCount - eatBefore_;
      current_.punchesGiven = figures.hitOtherCount - hitOtherBefore_;
      current_.punchesTaken = figures.hitByOtherCount - hitByOtherBefore_;
      // The manager or its player may be gone by now; playerLevel then keeps the 0 it got at the
      // start.
      if (auto* race = race_.Get(); race && race->RealPlayer) current_.playerLevel = race->RealPlayer->CharacterInGameData().Level;
      phase_ = Phase::Finished;
      return;
    }
    case Phase::Finished: {
      // Paid once the next race's menu is up.
      if (!game || game == race_.Get() || !GameState::IsRightPlaceToStartGame()) return;
      // Net change in the player's coins, so coins spent since the start lower it.
      current_.coinsEarned = PlayerDataService::GetInstance(0).GetPlayerCoin() - coinsBefore_;
      races_.push_back(std::move(current_));
      lastPaidAt_ = Platform::Time::RealTime();
      phase_ = Phase::Waiting;
      return;
    }
  }
}

}  // namespace Autoplay
