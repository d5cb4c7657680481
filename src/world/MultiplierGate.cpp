/*
 * Draws a gate in steps: gain or loss first, then the kind, then the count, with the gap between p
 * and m raising plus and minus counts.
 */
#include "world/MultiplierGate.h"

#include <algorithm>

#include "platform/core/Random.h"
#include "util/GameUtility.h"

namespace Selvarin::Game::World {

MultiplierGateChoice ChooseMultiplierGate(int p, int m, bool rewardVideoReady, float positiveChance,
                                          float showRewardChance) {
  using SelvarinKit::Utility::GameUtility::ShouldDoSomethingWithChanceOf;
  MultiplierGateChoice c;
  // The draws keep this order so a seed gives the same gates.
  if (ShouldDoSomethingWithChanceOf(positiveChance)) {
    // With no video ready the && skips the second chance call.
    c.showAd = rewardVideoReady && ShouldDoSomethingWithChanceOf(showRewardChance);
    // Drawn before the level test, so levels above 24 use up this draw too.
    const bool multiply = ShouldDoSomethingWithChanceOf(0.5f);
    if (p <= 24 && multiply) {
      c.type = MultiplierGateType::Multiply;
      const int upper = p <= 9 ? 5 : p <= 19 ? 4 : 3;
      c.count = Platform::Random::Range(2, upper);
    } else {
      c.type = MultiplierGateType::Plus;
      // The gap counts only when p is below m: p = 4 and m = 10 add 6 to the draw, and the icon
      // adds 3 more.
      c.count = std::max(0, m - p) + (c.showAd ? 3 : 0) + Platform::Random::Range(1, 5);
    }
  } else if (ShouldDoSomethingWithChanceOf(0.5f)) {
    c.type = MultiplierGateType::Divide;
    c.showAd = ShouldDoSomethingWithChanceOf(showRewardChance);
    c.count = Platform::Random::Range(2, 5);
  } else {
    c.type = MultiplierGateType::Minus;
    c.showAd = ShouldDoSomethingWithChanceOf(showRewardChance);
    c.count = std::max(0, p - m) + Platform::Random::Range(1, 5);
  }
  return c;
}

}  // namespace Selvarin::Game::World
