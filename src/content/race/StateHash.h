#pragma once
// One number for the state a run ended in: every racer's position, carried dumbbells, level and
// floor, and the player's rows of the database (progress, counters, shop ownership). Two runs
// with the same seed and touches end with the same hash; `--hash` prints it.
#include <cstdint>
#include <string>

namespace Content {

/// Hashes the racers of the current level scene (none outside a level) and, when the player's
/// database is open, its player rows by Id; the login table's wall-clock times are left out.
uint64_t ComputeStateHash();
/// "state-hash <16 hex digits>".
std::string FormatStateHash(uint64_t hash);

}  // namespace Content
