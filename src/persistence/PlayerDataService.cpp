/*
 * Loads the single player record on demand, holds it in a process-wide cache and writes it back
 * through the main data service. GetPlayer fills the cache; UpdatePlayer empties it before saving,
 * so the next read comes from the database. Opponent lists combine the analytics band with the
 * last stage, and character reads bypass the cache.
 */
#include "persistence/PlayerDataService.h"

#include <stdexcept>

#include "persistence/AnalyticsDataService.h"
#include "persistence/LevelDataService.h"
#include "persistence/MainDataService.h"
#include "persistence/UserPropertySink.h"

namespace Selvarin::Database {

using namespace Tables;

namespace {
std::unique_ptr<PlayerDataService>& Slot() {
  static std::unique_ptr<PlayerDataService> instance;
  return instance;
}
// Shared by every caller: a change made through one GetPlayer is seen by the next until a save.
std::unique_ptr<PlayerDetail>& CachedPlayer() {
  static std::unique_ptr<PlayerDetail> player;
  return player;
}
}  // namespace

PlayerDataService& PlayerDataService::GetInstance(int instanceId) {
  if (!Slot()) {
    MainDataService::GetInstance(instanceId);
    // The id counts only here: later calls return this object whatever id they pass.
    Slot().reset(new PlayerDataService(instanceId));
  }
  return *Slot();
}

void PlayerDataService::ResetInstance() {
  Slot().reset();
  // The record is a static of its own and would outlive the service, so the next service would
  // serve the old player.
  DropCache();
}

void PlayerDataService::DropCache() { CachedPlayer().reset(); }

MainDataService& PlayerDataService::Db() const { return MainDataService::GetInstance(instanceId_); }

PlayerDetail& PlayerDataService::GetPlayer() {
  if (!CachedPlayer()) {
    auto rows = Db().ExecuteRawQuery<PlayerDetail>("SELECT * FROM \"PlayerDetail\" WHERE \"Id\" = 1");
    if (rows.empty()) throw std::runtime_error("The database has no player row");
    CachedPlayer() = std::make_unique<PlayerDetail>(rows.front());
  }
  // The reference dies with the next save or DropCache; code that needs the record longer takes a
  // copy, as UpdatePlayerCoin does.
  return *CachedPlayer();
}

void PlayerDataService::UpdatePlayer(PlayerDetail playerDetail) {
  // The by-value parameter keeps the data alive here, even when the caller passed the cached
  // record itself.
  DropCache();
  playerDetail.id = 1;
  UserProperties().SetUserProperty("level", std::to_string(playerDetail.level));
  UserProperties().SetUserProperty("coin", std::to_string(playerDetail.coin));
  Db().Update(playerDetail);
}

void PlayerDataService::UpdatePlayerCoin(int changeAmount) {
  // Unsaved edits made through GetPlayer are in this copy and get saved too. With 120 coins, a
  // change of -50 stores 70.
  PlayerDetail player = GetPlayer();
  player.coin += changeAmount;
  UpdatePlayer(player);
}

std::vector<int> PlayerDataService::GetAiDifficulties() {
  const int band = AnalyticsDataService::GetInstance(instanceId_).GetLevelDifficulty();
  const Stage stage = LevelDataService::GetInstance(instanceId_).GetLastStage();
  switch (band) {
    case 0: return stage.aiDifficultyVeryEasy;
    case 1: return stage.aiDifficultyEasy;
    case 2: return stage.aiDifficultyMedium;
    case 3: return stage.aiDifficultyHard;
    case 4: return stage.aiDifficultyVeryHard;
    // A band outside 0 to 4 yields an empty list, not an error.
    default: return {};
  }
}

AiDifficulty PlayerDataService::GetAiDifficultyDetail(int level) {
  auto rows = Db().ExecuteRawQuery<AiDifficulty>("SELECT * FROM \"AiDifficulty\" WHERE \"Level\" = ? LIMIT 1",
                                                 {int64_t{level}});
  if (rows.empty()) throw std::runtime_error("There is no opponent profile of level " + std::to_string(level));
  return rows.front();
}

std::vector<CharacterDetail> PlayerDataService::GetAllCharacterDetails() { return Db().GetAllRows<CharacterDetail>(); }

CharacterDetail PlayerDataService::GetCharacter(int characterId) {
  auto rows = Db().ExecuteRawQuery<CharacterDetail>("SELECT * FROM \"CharacterDetail\" WHERE \"Id\" = ?",
                                                    {int64_t{characterId}});
  if (rows.empty()) throw std::runtime_error("There is no character " + std::to_string(characterId));
  return rows.front();
}

void PlayerDataService::MakeCharacterSeen(CharacterDetail characterDetail) {
  characterDetail.seen = true;
  Db().Update(characterDetail);
}

void PlayerDataService::UpgradeCharacter(int characterId) {
  // An unknown id throws here, before anything is written.
  CharacterDetail c = GetCharacter(characterId);
  ++c.userLevel;
  Db().Update(c);
}

}  // namespace Selvarin::Database
