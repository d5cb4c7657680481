/*
 * Picks the next state of a machine and leaves storing the returned reference to the caller.
 */
#include "characters/CharacterState.h"

#include <stdexcept>

#include "platform/core/Log.h"

namespace Selvarin::Game::Character {

CharacterState& ChangeCurrentState(CharacterStates& states, CharacterState& current, std::string_view nextStateId) {
  if (nextStateId == current.ID) return current;
  if (!current.IsTransitionAllowed) {
    Platform::Debug::Log("Transition " + current.ID + " is not allowed currently");
    return current;
  }
  auto it = states.find(nextStateId);
  if (it == states.end()) throw std::out_of_range("No character state named \"" + std::string(nextStateId) + "\"");
  // Entering a state reopens it, since a flag left false from an earlier stay would block leaving
  // it.
  it->second.IsTransitionAllowed = true;
  return it->second;
}

}  // namespace Selvarin::Game::Character
