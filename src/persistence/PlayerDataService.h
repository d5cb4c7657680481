#pragma once
// The player record behind a shared cache, the coin balance and the current stage's opponents.
#include <memory>
#include <vector>

#include "persistence/Tables.h"

namespace Selvarin::Database {

class MainDataService;

class PlayerDataService {
 public:
  /// The single instance, made with data service `instanceId` on first use.
  static PlayerDataService& GetInstance(int instanceId = 0);
  static void ResetInstance();
  /// Forgets the cached player record so the next GetPlayer reads the database.
  static void DropCache();

  /// The cached record (the same object until the next save); no player row throws.
  Tables::PlayerDetail& GetPlayer();
  /// Saves the record as row 1 and reports "level" and "coin".
  void UpdatePlayer(Tables::PlayerDetail playerDetail);
  int GetPlayerCoin() { return GetPlayer().coin; }
  bool HaveEnoughCoin(int coin) { return GetPlayer().coin >= coin; }
  /// Adds a signed amount and saves; callers check HaveEnoughCoin before spending.
  void UpdatePlayerCoin(int changeAmount);
  /// Opponent profile levels of the current stage for the player's difficulty band.
  std::vector<int> GetAiDifficulties();
  /// The first profile with that level; none throws.
  Tables::AiDifficulty GetAiDifficultyDetail(int level);

  std::vector<Tables::CharacterDetail> GetAllCharacterDetails();
  Tables::CharacterDetail GetCharacter(int characterId);
  Tables::CharacterDetail GetSelectedCharacter() { return GetCharacter(GetPlayer().selectedCharacterId); }
  void MakeCharacterSeen(Tables::CharacterDetail characterDetail);
  void UpgradeCharacter(int characterId);

 private:
  explicit PlayerDataService(int instanceId) : instanceId_(instanceId) {}
  MainDataService& Db() const;
  int instanceId_;
};

}  // namespace Selvarin::Database
