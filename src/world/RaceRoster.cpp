/*
 * Keeps the current roster in one global pointer and never deletes what it names.
 */
#include "world/RaceRoster.h"

namespace Selvarin::Game::World {

namespace {
RaceRoster* g_current = nullptr;
}

RaceRoster* RaceRoster::Current() { return g_current; }
void RaceRoster::SetCurrent(RaceRoster* roster) { g_current = roster; }

}  // namespace Selvarin::Game::World
