#pragma once
// Where the player is (level, stage, floors), moving on stage by stage, and levels generated
// from the loop pool once the designed ones run out.
#include <vector>

#include "persistence/Tables.h"

namespace Selvarin::Database {

class MainDataService;

class LevelDataService {
 public:
  /// The last level the game generates or accepts: a stored or remote level beyond it is refused.
  static constexpr int kMaxLevel = 10000;
  /// True for a level number the game can reach, 1 to kMaxLevel.
  static constexpr bool IsReachableLevel(int level) { return level >= 1 && level <= kMaxLevel; }

  static LevelDataService& GetInstance(int instanceId = 0);
  static void ResetInstance();

  /// The player's current level, generating loop levels up to it when it does not exist yet.
  Tables::Level GetLastLevel();
  Tables::Stage GetLastStage();
  /// The stage of a level. A level that does not exist yet gets a batch generated and the player's
  /// stage is returned; a stage missing from a level that exists throws.
  Tables::Stage GetStage(int level, int stage);
  /// The floors of the player's level, ground floor first.
  std::vector<Tables::PlatformDetail> GetPlatformDetails();
  /// The next stage; at the end of the last reachable level the player plays it again.
  void IncreaseStage();
  /// Appends one batch of levels generated from the loop pool, none past `lastLevel`; a pool that
  /// cannot feed it throws. The batch carries on the boss and gem rhythm of the levels before it,
  /// and no generated stage is easier than the latest level of its type.
  void AddLoopLevels(int lastLevel = kMaxLevel);
  /// The highest level Id in the database, 0 when there is none.
  int LastLevelId();

 private:
  explicit LevelDataService(int instanceId) : instanceId_(instanceId) {}
  MainDataService& Db() const;
  /// One batch on the way to `level`: a player far past the last level gets no more than it needs.
  void GenerateTowards(int level);
  int instanceId_;
};

}  // namespace Selvarin::Database
