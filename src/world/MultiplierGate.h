#pragma once
// What a new multiplier gate does to a character's dumbbells and whether it shows the
// rewarded-video icon, as the floor's dumbbell generator draws it.
namespace Selvarin::Game::World {

enum class MultiplierGateType { Multiply = 0, Plus = 1, Minus = 2, Divide = 3 };

/// A new gate's kind, count and video icon, as the generator draws them.
struct MultiplierGateChoice {
  MultiplierGateType type = MultiplierGateType::Plus;
  int count = 0;
  bool showAd = false;
};

/// Draws a gate for a player of level `playerLevel` when the highest level is `maxLevel`.
MultiplierGateChoice ChooseMultiplierGate(int playerLevel, int maxLevel, bool rewardVideoReady, float positiveChance,
                                          float showRewardChance);

}  // namespace Selvarin::Game::World
