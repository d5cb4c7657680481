#pragma once
// Named states of the small machines that the action and opponent logic run.
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Selvarin::Game::Character {

struct CharacterState {
  std::string ID;
  std::vector<const CharacterState*> AllowedStatesToTransition;
  bool IsTransitionAllowed = true;
};

using CharacterStates = std::map<std::string, CharacterState, std::less<>>;

/// The state after asking to switch from `current` to `nextStateId`; an unknown id throws.
CharacterState& ChangeCurrentState(CharacterStates& states, CharacterState& current, std::string_view nextStateId);

}  // namespace Selvarin::Game::Character
