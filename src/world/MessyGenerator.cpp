/*
 * Runs a one-step sequence whose only effect is to mark generation as done.
 */
#include "world/MessyGenerator.h"

namespace Selvarin::Game::World {

void MessyGenerator::Generate() { StartSequence(Generation()); }

Platform::Sequence MessyGenerator::Generation() {
  _generated = true;
  co_return;
}

}  // namespace Selvarin::Game::World
