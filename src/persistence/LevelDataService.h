#pragma once
// Where the player is (level, stage, floors), moving on stage by stage, and levels generated
// from the loop pool once the designed ones run out.
#include <vector>

#include "persistence/Tables.h"

namespace Selvarin::Database {

class MainDataService;

class LevelDataService {
 public:
  static LevelDataService& GetInstance(int instanceId = 0);
  static void ResetInstance();

  /// The player's current level, generating a batch of loop levels when it does not exist yet.
  Tables::Level GetLastLevel();
  Tables::Stage GetLastStage();
  /// The stage of a level; when missing, a batch is generated and the player's stage returned.
  Tables::Stage GetStage(int level, int stage);
  /// The floors of the player's level, ground floor first.
  std::vector<Tables::PlatformDetail> GetPlatformDetails();
  void IncreaseStage();
  /// Appends one batch of levels generated from the loop pool; a pool that cannot feed it throws.
  void AddLoopLevels();

 private:
  explicit LevelDataService(int instanceId) : instanceId_(instanceId) {}
  MainDataService& Db() const;
  int instanceId_;
};

}  // namespace Selvarin::Database
