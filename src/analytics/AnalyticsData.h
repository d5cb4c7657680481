#pragma once
// Counters of the current run, and of the time since the app started, that the analytics and
// the ad scheduling read.
namespace Selvarin::Analytics {

struct AnalyticsData {
  static inline double StartTime = 0;
  static inline double EndTime = 0;
  static inline double StageStartTime = 0;
  static inline double StageEndTime = 0;
  static inline int HitByOtherCount = 0;
  static inline int HitOtherCount = 0;
  static inline int EatCount = 0;
  static inline int HitByTrapCount = 0;
  static inline int CurrentStage = 1;
  static inline int GemLevelCoins = 0;

  /// A run starts now.
  static void Reset();
  /// Start-up values (a new engine in tests).
  static void Clear();
};

struct SelvarinAnalyticsData {
  static inline int NumberOfGamesSoFar = 0;
  static inline int NumberOfAdsDisplayedInGame = 0;
  static inline int PlayerLevel = 0;
  static inline bool IsGemLevel = false;

  /// A run starts with the player at `playerLevelInput`.
  static void Reset(int playerLevelInput, bool isGemLevelInput);
  /// Start-up values (a new engine in tests).
  static void Clear();
};

}  // namespace Selvarin::Analytics
