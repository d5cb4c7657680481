/*
 * Copies each character's floor, level and colour from its live record into the list the level
 * world reads.
 */
#include "characters/CharacterRoster.h"

#include "characters/CharacterGameLogic.h"

namespace Selvarin::Game::Character {

void CharacterRoster::GetRacers(std::vector<World::RacerColor>& out) const {
  out.clear();
  if (!characters) return;
  for (const auto& [id, hub] : *characters) {
    auto& record = hub->CharacterInGameData();
    // The colour is a pointer into the record, so an entry is valid only while that character
    // exists.
    out.push_back({.color = &record.DumbbellColor,
                   .floorNumber = record.FloorNumber,
                   .level = record.Level,
                   .isPlayer = hub.get() == player});
  }
}

int CharacterRoster::PlayerColorId() const {
  return player ? player->CharacterInGameData().DumbbellColor.ColorId : -1;
}

}  // namespace Selvarin::Game::Character
