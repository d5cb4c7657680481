/*
 * Keeps the running counters of the player, of each level and of logins in the database, and works
 * out achievement progress from them. Updates read the stored row, add the changes and write the
 * whole row back, so callers pass increments, not totals. The achievement service stores nothing
 * itself: it asks the analytics and player services for current figures on each call. Both
 * services are created on first use and share the main data service.
 */
#include "persistence/AnalyticsDataService.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

#include "persistence/MainDataService.h"
#include "persistence/PlayerDataService.h"
#include "persistence/UserPropertySink.h"
#include "platform/core/Device.h"

namespace Selvarin::Database {

using namespace Tables;

namespace {
std::unique_ptr<AnalyticsDataService>& AnalyticsSlot() {
  static std::unique_ptr<AnalyticsDataService> instance;
  return instance;
}
std::unique_ptr<AchievementDataService>& AchievementSlot() {
  static std::unique_ptr<AchievementDataService> instance;
  return instance;
}

// The difficulty moves in steps of 1/N; in floats N thirds add up to just under a whole number,
// whose floor is the band below. A sum that close to a whole number is that number.
double WholeIfNear(double difficulty) {
  // For example 2.99998 becomes 3, while 2.667 is returned unchanged.
  const double whole = std::round(difficulty);
  return std::abs(difficulty - whole) < 1e-4 ? whole : difficulty;
}

}  // namespace

// The id counts only on the call that creates the service; later calls get the existing one
// whatever id they pass, until ResetInstance.
AnalyticsDataService& AnalyticsDataService::GetInstance(int instanceId) {
  if (!AnalyticsSlot()) {
    // Comes before the slot is filled: if this throws, the slot stays empty and the next call
    // tries again.
    MainDataService::GetInstance(instanceId);
    AnalyticsSlot().reset(new AnalyticsDataService(instanceId));
  }
  return *AnalyticsSlot();
}

// References obtained from GetInstance dangle after this.
void AnalyticsDataService::ResetInstance() { AnalyticsSlot().reset(); }

MainDataService& AnalyticsDataService::Db() const { return MainDataService::GetInstance(instanceId_); }

// The player's counters live in the single row with id 1. Without it this throws, and so does
// every update of them.
PlayerAnalytics AnalyticsDataService::GetPlayerAnalytics() {
  auto rows = Db().ExecuteRawQuery<PlayerAnalytics>("SELECT * FROM \"PlayerAnalytics\" WHERE \"Id\" = 1");
  if (rows.empty()) throw std::runtime_error("The database has no player analytics row");
  return rows.front();
}

int AnalyticsDataService::GetLevelDifficulty() {
  return static_cast<int>(std::floor(WholeIfNear(GetPlayerAnalytics().levelDifficulty)));
}

// Adds `change` to the stored row, with two exceptions: winStreak is a signal (-1 resets, 1 adds
// one, anything else keeps the streak), and maxWinStreak is derived, so the caller's value is
// ignored. Difficulty stays within 0 to 4: 3.8 plus 0.5 is stored as 4.
void AnalyticsDataService::UpdatePlayerAnalytics(const PlayerAnalytics& change) {
  PlayerAnalytics cur = GetPlayerAnalytics();
  if (change.winStreak == -1) cur.winStreak = 0;
  else if (change.winStreak == 1) cur.winStreak += 1;

  const PlayerAnalytics next{
      .id = 1,
      .winStreak = cur.winStreak,
      .levelDifficulty = static_cast<float>(
          std::clamp(WholeIfNear(double{cur.levelDifficulty} + double{change.levelDifficulty}), 0.0, 4.0)),
      .maxWinStreak = std::max(cur.maxWinStreak, cur.winStreak),
      .totalPlayTime = cur.totalPlayTime + change.totalPlayTime,
      .hitOtherCount = cur.hitOtherCount + change.hitOtherCount,
      .hitByOtherCount = cur.hitByOtherCount + change.hitByOtherCount,
      .hitByTrapCount = cur.hitByTrapCount + change.hitByTrapCount,
      .eatCount = cur.eatCount + change.eatCount,
      .totalGamesCount = cur.totalGamesCount + change.totalGamesCount,
      .totalStagesCount = cur.totalStagesCount + change.totalStagesCount,
  };
  auto& sink = UserProperties();
  sink.SetUserProperty("win_streak", std::to_string(next.winStreak));
  sink.SetUserProperty("max_win_streak", std::to_string(next.maxWinStreak));
  sink.SetUserProperty("total_play_time", std::to_string(next.totalPlayTime));
  sink.SetUserProperty("hit_by_other", std::to_string(next.hitByOtherCount));
  sink.SetUserProperty("hit_other", std::to_string(next.hitOtherCount));
  sink.SetUserProperty("total_games_count", std::to_string(next.totalGamesCount));
  Db().Update(next);
}

void AnalyticsDataService::IncreasePlayerStageCount() { UpdatePlayerAnalytics({.totalStagesCount = 1}); }

void AnalyticsDataService::IncreasePlayerTotalGamesCount() { UpdatePlayerAnalytics({.totalGamesCount = 1}); }

// Returns the level's row, adding zeroed rows until it exists: with rows 1 to 3 present, level 5
// adds rows 4 and 5, and the third query finds it.
LevelAnalytics AnalyticsDataService::GetLevelAnalytics(int level) {
  // Ids start above zero, so without this check a level of 0 would add a useless row before
  // failing.
  if (level < 1) throw std::invalid_argument("There are no level counters for level " + std::to_string(level));
  while (true) {
    auto rows = Db().ExecuteRawQuery<LevelAnalytics>("SELECT * FROM \"LevelAnalytics\" WHERE \"Id\" = ?",
                                                     {int64_t{level}});
    if (!rows.empty()) return rows.front();
    LevelAnalytics zero;
    Db().CreateEntity(zero);
    // Ids only grow: once past the level without finding it, it can never appear.
    if (zero.id > level)
      throw std::runtime_error("The level counters cannot get row " + std::to_string(level));
  }
}

// Counts one run: startCount rises by one per call. The read also creates a missing row, so the
// update has one to write to.
void AnalyticsDataService::UpdateLevelAnalytics(int level, const RunFigures& run) {
  const LevelAnalytics cur = GetLevelAnalytics(level);
  const LevelAnalytics next{
      .id = level,
      .playTimeSoFar = cur.playTimeSoFar + static_cast<float>(run.endTime - run.startTime),
      .startCount = cur.startCount + 1,
      .hitOtherCount = cur.hitOtherCount + run.hitOtherCount,
      .hitByOtherCount = cur.hitByOtherCount + run.hitByOtherCount,
      .eatCount = cur.eatCount + run.eatCount,
      .hitByTrapCount = cur.hitByTrapCount + run.hitByTrapCount,
  };
  Db().Update(next);
}

void AnalyticsDataService::AddLoginTime() {
  LoginTime login{.time = Platform::Device::UnixTimeSeconds()};
  Db().CreateEntity(login);
}

std::vector<LoginTime> AnalyticsDataService::GetLoginTimes() {
  // GetAchievementValue relies on this order to take the first and last entries as oldest and
  // newest.
  return Db().ExecuteRawQuery<LoginTime>("SELECT * FROM \"LoginTime\" ORDER BY \"Time\"");
}

AchievementDataService& AchievementDataService::GetInstance(int instanceId) {
  if (!AchievementSlot()) {
    MainDataService::GetInstance(instanceId);
    AchievementSlot().reset(new AchievementDataService(instanceId));
  }
  return *AchievementSlot();
}

void AchievementDataService::ResetInstance() { AchievementSlot().reset(); }

int AchievementDataService::GetAchievementValue(AchievementType type) {
  switch (type) {
    case AchievementType::Open: return 1;
    // A player on level 1 has completed 0 levels, on level 4 three.
    case AchievementType::CompleteALevel: return PlayerDataService::GetInstance(instanceId_).GetPlayer().level - 1;
    // The best streak, so a later loss doesn't take progress away.
    case AchievementType::WinStreak: return AnalyticsDataService::GetInstance(instanceId_).GetPlayerAnalytics().maxWinStreak;
    case AchievementType::ConsecutiveLogin: {
      const auto logins = AnalyticsDataService::GetInstance(instanceId_).GetLoginTimes();
      if (logins.empty()) return 0;
      const double days = static_cast<double>(logins.back().time - logins.front().time) / 86400.0;
      return static_cast<int>(std::ceil(days));
    }
    case AchievementType::PlayerHit:
      return AnalyticsDataService::GetInstance(instanceId_).GetPlayerAnalytics().hitOtherCount;
  }
  return 0;
}

// A goal of 0 counts as 1, which avoids dividing by zero. The result is a fraction without an
// upper limit: 7 of 5 gives 1.4.
float AchievementDataService::GetAchievementPercent(AchievementType type, float maxAmount) {
  if (maxAmount == 0) maxAmount = 1;
  return static_cast<float>(GetAchievementValue(type)) / maxAmount;
}

// With a goal of 5, a value of 4 gives 0.8 and stays closed; 5 opens it.
bool AchievementDataService::IsCharacterOpen(AchievementType achievement, float maxCount) {
  return GetAchievementPercent(achievement, maxCount) > 0.99f;
}

}  // namespace Selvarin::Database
