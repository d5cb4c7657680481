#pragma once
// What the level world needs to know about the racers, handed down by the run that owns them:
// each racer's colour and floor, and the player's colour. The game manager installs one.
#include <vector>

#include "world/DumbbellColor.h"

namespace Selvarin::Game::World {

/// One racer as the dumbbells see it; `color` stays valid until the roster changes.
struct RacerColor {
  const DumbbellColor* color = nullptr;
  int floorNumber = 0;
  int level = 1;
  bool isPlayer = false;
};

class RaceRoster {
 public:
  virtual ~RaceRoster() = default;
  /// Every racer of the run, in id order (the player first).
  virtual void GetRacers(std::vector<RacerColor>& out) const = 0;
  /// The player's colour id, -1 while there is no player.
  virtual int PlayerColorId() const = 0;
  /// A rewarded video could be shown now (gates may then offer one).
  virtual bool IsRewardVideoReady() const = 0;

  /// A gate of `floor` is gone: the floor may spawn another.
  virtual void ReduceGateCount(int /*floor*/) {}

  /// The roster of the running level, or null.
  static RaceRoster* Current();
  /// Installs (or with null removes) the roster of the running level.
  static void SetCurrent(RaceRoster* roster);
};

}  // namespace Selvarin::Game::World
