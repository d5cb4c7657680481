#pragma once
// The player's lifetime and per-level counters, the difficulty, the record of app starts, and
// the achievement values that unlock characters.
#include <vector>

#include "persistence/Tables.h"

namespace Selvarin::Database {

class MainDataService;

/// The figures of one finished run that the level's counters add up.
struct RunFigures {
  double startTime = 0;
  double endTime = 0;
  int hitOtherCount = 0;
  int hitByOtherCount = 0;
  int eatCount = 0;
  int hitByTrapCount = 0;
};

class AnalyticsDataService {
 public:
  static AnalyticsDataService& GetInstance(int instanceId = 0);
  static void ResetInstance();

  Tables::PlayerAnalytics GetPlayerAnalytics();
  /// The difficulty band 0 to 4.
  int GetLevelDifficulty();
  /// Adds the amounts; WinStreak 1 = won, -1 = lost; the difficulty stays within [0, 4] and lands on a whole number it comes within 1e-4 of.
  void UpdatePlayerAnalytics(const Tables::PlayerAnalytics& changeAmount);
  void IncreasePlayerStageCount();
  void IncreasePlayerTotalGamesCount();
  /// The level's row, created (with any missing rows before it) when absent.
  Tables::LevelAnalytics GetLevelAnalytics(int level);
  void UpdateLevelAnalytics(int level, const RunFigures& run);
  void AddLoginTime();
  std::vector<Tables::LoginTime> GetLoginTimes();

 private:
  explicit AnalyticsDataService(int instanceId) : instanceId_(instanceId) {}
  MainDataService& Db() const;
  int instanceId_;
};

class AchievementDataService {
 public:
  static AchievementDataService& GetInstance(int instanceId = 0);
  static void ResetInstance();

  int GetAchievementValue(Tables::AchievementType achievementType);
  /// value / maxAmount, with 0 taken as 1.
  float GetAchievementPercent(Tables::AchievementType achievementType, float maxAmount);
  bool IsCharacterOpen(Tables::AchievementType achievement, float maxCount);

 private:
  explicit AchievementDataService(int instanceId) : instanceId_(instanceId) {}
  int instanceId_;
};

}  // namespace Selvarin::Database
