#pragma once
// The racers of a run as the level world sees them: the run's owner points it at its character
// map and player and installs it as the world's roster.
#include <functional>
#include <map>
#include <memory>

#include "world/RaceRoster.h"

namespace Selvarin::Game::Character {

class CharacterGameLogic;

class CharacterRoster final : public World::RaceRoster {
 public:
  using CharacterMap = std::map<int, std::shared_ptr<CharacterGameLogic>>;

  void GetRacers(std::vector<World::RacerColor>& out) const override;
  int PlayerColorId() const override;
  bool IsRewardVideoReady() const override { return rewardVideoReady && rewardVideoReady(); }
  void ReduceGateCount(int floor) override {
    if (reduceGateCount) reduceGateCount(floor);
  }

  const CharacterMap* characters = nullptr;
  const CharacterGameLogic* player = nullptr;
  std::function<bool()> rewardVideoReady;
  std::function<void(int)> reduceGateCount;
};

}  // namespace Selvarin::Game::Character
