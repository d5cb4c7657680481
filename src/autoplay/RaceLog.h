#pragma once
// The figures of each race as the game itself records them: the player's row and stage before
// the run, the sums the end of the run adds to PlayerAnalytics, the run's clock and floors, and
// the coins the end screens paid by the time the next race's menu is up.
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Ref.h"

namespace Selvarin::Game::Managers {
class SelvarinGameManager;
}

namespace Autoplay {

struct RaceRecord {
  int level = 0;               // the player's level row and stage when the run started
  int stage = 0;
  std::string kind;            // "normal", "boss" or "gem"
  int band = 0;                // the player's difficulty band the opponents were drawn from
  bool win = false;
  double raceSeconds = 0;      // from the tap to the finish
  int floorsReached = 0;       // floors the player stood on, the ground floor counted
  int floorsTotal = 0;
  int coinsEarned = 0;         // coins added between the start and the next menu
  int pickups = 0;             // the end of run's sums in PlayerAnalytics
  int punchesGiven = 0;
  int punchesTaken = 0;
  int playerLevel = 0;         // the level over the player's head at the finish
  std::vector<int> opponentLevels;  // the opponents' difficulty profiles
};

class RaceLog final : public Platform::EngineSystem {
 public:
  /// Follows the run of the current level scene after the frame.
  void FrameEnd() override;
  /// Every race finished and paid so far, in order.
  const std::vector<RaceRecord>& Races() const { return races_; }
  /// Whether a run is under way: from the tap that started it to its finish.
  bool Racing() const { return phase_ == Phase::Running; }
  /// Unscaled game seconds the race in progress has run; 0 between races.
  double RunningSeconds() const;
  /// Unscaled game seconds since the last race was paid (or since the start).
  double SecondsSinceLastRace() const;
  /// Where each racer of the race in progress is: its floor, dumbbells, level and position.
  std::string DescribeRacers() const;

 private:
  enum class Phase { Waiting, Running, Finished };
  Phase phase_ = Phase::Waiting;
  Platform::Ref<Selvarin::Game::Managers::SelvarinGameManager> race_;
  RaceRecord current_;
  int coinsBefore_ = 0;
  int eatBefore_ = 0, hitOtherBefore_ = 0, hitByOtherBefore_ = 0;
  double startedAt_ = 0;
  double lastPaidAt_ = 0;
  std::vector<RaceRecord> races_;
};

}  // namespace Autoplay
