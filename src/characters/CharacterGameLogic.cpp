/*
 * Ties one character's components together: storing the record also searches the character's
 * objects for its controllers and gives most of them a pointer back to this hub. Controllers then
 * reach each other through the hub's references. The fattiness calls are passed on to the
 * CharacterParts that CharacterLoader sets when it loads the model.
 */
#include "characters/CharacterGameLogic.h"

#include <algorithm>

#include "characters/ActionController.h"
#include "characters/AiController.h"
#include "characters/AnimatorController.h"
#include "characters/AudioController.h"
#include "characters/CanvasController.h"
#include "characters/CharacterLoader.h"
#include "characters/DumbbellHitDetector.h"
#include "characters/EffectsController.h"
#include "characters/CharacterParts.h"
#include "characters/InputController.h"
#include "characters/MuscleWayAutoMover.h"
#include "platform/core/Object.h"

namespace Selvarin::Game::Character {

// The hub must already be owned by a shared_ptr, or shared_from_this throws. A missing root ends
// the wiring early, with only the input and loader connected.
void CharacterGameLogic::SetCharacterInGameData(const Character::CharacterInGameData& data) {
  _characterInGameData = data;
  if (auto* input = InputController.Get()) input->SetCharacterGameLogic(shared_from_this());
  if (auto* loader = CharacterLoader.Get()) loader->CharacterGameLogic = shared_from_this();
  Platform::Object* root = Root.Get();
  if (!root) return;
  // The body's controllers, found once here so nothing looks them up by type later.
  auto wire = [&](auto& ref, auto* component) {
    // Assigned even when nothing was found, so a repeated call clears a stale reference.
    ref = component;
    if (component) component->CharacterGameLogic = shared_from_this();
  };
  wire(ActionController, root->GetComponentInChildren<Character::ActionController>(true));
  wire(EffectsController, root->GetComponentInChildren<Character::EffectsController>(true));
  wire(AnimatorController, root->GetComponentInChildren<Character::AnimatorController>(true));
  wire(DumbbellHitDetector, root->GetComponentInChildren<Character::DumbbellHitDetector>(true));
  wire(AiController, root->GetComponentInChildren<Character::AiController>(true));
  wire(MuscleWayAutoMover, root->GetComponentInChildren<Character::MuscleWayAutoMover>(true));
  // These two get no pointer back to the hub.
  AudioController = root->GetComponentInChildren<Character::AudioController>(true);
  CanvasController = root->GetComponentInChildren<Character::CanvasController>(true);
}

void CharacterGameLogic::ToggleHeadCanvas(bool isActive) {
  if (auto* canvas = HeadCanvas.Get()) canvas->SetActive(isActive);
}

void CharacterGameLogic::SetFattiness(float value) {
  // Only the top is limited: 250 becomes 100, while a negative value is passed on as it is.
  if (auto* parts = CharacterParts.Get()) parts->SetFattiness(std::min(100.0f, value));
}

float CharacterGameLogic::GetFattiness() const {
  const auto* parts = CharacterParts.Get();
  return parts ? parts->GetFattiness() : 0;
}

}  // namespace Selvarin::Game::Character
