#pragma once
// What the analytic events need to know about the player's progress. The database-backed
// implementation (BindAnalyticsToDatabase) is the one the game uses; tests can set their own.
namespace Selvarin::Analytics {

/// The kind of a level's first stage, with the stored values of the database.
enum class LevelKind { Gem = 0, Boss = 1, Normal = 2 };

class GameFacts {
 public:
  virtual ~GameFacts() = default;
  /// Id of the player's current level.
  virtual int CurrentLevelId() = 0;
  /// Kind of the first stage of level `levelId` (levels past the end are generated).
  virtual LevelKind FirstStageKind(int levelId) = 0;
  /// Runs the player has played in total.
  virtual int TotalGamesCount() = 0;
  /// The player's difficulty band (0 to 4).
  virtual int DifficultyBand() = 0;
  /// Floors of the level being played.
  virtual int FloorCount() = 0;
};

/// The facts in use; throws when none is set.
GameFacts& Facts();
/// Not owned; it must outlive its use. Null clears it.
void SetGameFacts(GameFacts* facts);

}  // namespace Selvarin::Analytics
