#include "characters/CharacterGameLogic.h"

#include <algorithm>

#include "characters/CharacterLoader.h"
#include "characters/CharacterParts.h"
#include "characters/InputController.h"
#include "platform/core/Object.h"

namespace Selvarin::Game::Character {

void CharacterGameLogic::SetCharacterInGameData(const Character::CharacterInGameData& data) {
  _characterInGameData = data;
  if (auto* input = InputController.Get()) input->SetCharacterGameLogic(shared_from_this());
  if (auto* loader = CharacterLoader.Get()) loader->CharacterGameLogic = shared_from_this();
}

void CharacterGameLogic::ToggleHeadCanvas(bool isActive) {
  if (auto* canvas = HeadCanvas.Get()) canvas->SetActive(isActive);
}

void CharacterGameLogic::SetFattiness(float value) {
  if (auto* parts = CharacterParts.Get()) parts->SetFattiness(std::min(100.0f, value));
}

float CharacterGameLogic::GetFattiness() const {
  const auto* parts = CharacterParts.Get();
  return parts ? parts->GetFattiness() : 0;
}

}  // namespace Selvarin::Game::Character
