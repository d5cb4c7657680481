/*
 * Holds one callback in a function-local static, built on first use, and asks it anew on each
 * query.
 */
#include "characters/RunStatus.h"

namespace Selvarin::Game::Character {

namespace {
std::function<bool()>& Source() {
  static std::function<bool()> source;
  return source;
}
}  // namespace

void SetRunFinishedSource(std::function<bool()> source) { Source() = std::move(source); }

bool IsRunFinished() { return Source() && Source()(); }

}  // namespace Selvarin::Game::Character
