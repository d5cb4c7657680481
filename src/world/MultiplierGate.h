#pragma once
// A multiplier gate on a floor: what it does to a character's dumbbells and whether it shows the
// rewarded-video icon. The dumbbell generator places and sets it; meeting characters and
// exploding belongs to the gate's own behaviour.
#include "platform/core/Component.h"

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

class MultiplierGate : public Platform::Component {
 public:
  /// The gate's video icon, count and kind.
  void Initialize(bool showAdInput, int countInput, MultiplierGateType typeInput) {
    showAd = showAdInput;
    count = countInput;
    type = typeInput;
  }

  bool showAd = false;
  int count = 0;
  MultiplierGateType type = MultiplierGateType::Plus;
};

}  // namespace Selvarin::Game::World
