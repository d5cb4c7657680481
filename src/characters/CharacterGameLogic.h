#pragma once
// The hub of one character: its record, its objects and components, and its callbacks.
// Every component of the character points back here.
#include <functional>
#include <memory>

#include "characters/CharacterInGameData.h"
#include "persistence/Tables.h"
#include "platform/core/Ref.h"

namespace Platform {
class Animator;
class Object;
}  // namespace Platform

namespace Selvarin::Game::Character {

class ActionController;
class AiController;
class AnimatorController;
class AudioController;
class CanvasController;
class CharacterCreator;
class CharacterLoader;
class CharacterParts;
class DumbbellHitDetector;
class EffectsController;
class InputController;
class MuscleWayAutoMover;

class CharacterGameLogic final : public std::enable_shared_from_this<CharacterGameLogic> {
 public:
  /// Stores the game data.
  void Initialize(const Database::Tables::GameData& gameData) { _gameData = gameData; }
  const Database::Tables::GameData& GameData() const { return _gameData; }
  /// The record.
  Character::CharacterInGameData& CharacterInGameData() { return _characterInGameData; }
  const Character::CharacterInGameData& CharacterInGameData() const { return _characterInGameData; }
  /// Stores the record and wires the character's components to this hub.
  void SetCharacterInGameData(const Character::CharacterInGameData& data);
  /// Shows or hides the head canvas.
  void ToggleHeadCanvas(bool isActive);
  /// min(100, value) as the fat shape's weight.
  void SetFattiness(float value);
  /// Weight of the body's fat shape.
  float GetFattiness() const;

  std::function<void()> BeforeGameFinishCallback;  // player only
  std::function<void(int)> NewFloorReachedCallback;
  std::function<void(bool isPlayer)> GameFinishedCallback;  // the first onto the finish decides the race
  bool IsInMiddle = false;

  Platform::Ref<CharacterCreator> Creator;
  Platform::Ref<Platform::Object> Root;
  Platform::Ref<Platform::Object> Character;  // the body with the physics and the controllers
  Platform::Ref<Platform::Object> CharacterModel;
  Platform::Ref<Platform::Animator> ShopAnimator;  // player only, kept disabled
  Platform::Ref<Platform::Object> Crown;
  Platform::Ref<Platform::Object> HeadCanvas;
  Platform::Ref<Character::InputController> InputController;
  Platform::Ref<Character::CharacterLoader> CharacterLoader;
  Platform::Ref<Character::CharacterParts> CharacterParts;
  Platform::Ref<Character::ActionController> ActionController;
  Platform::Ref<Character::EffectsController> EffectsController;
  Platform::Ref<Character::AnimatorController> AnimatorController;
  Platform::Ref<Character::AudioController> AudioController;
  Platform::Ref<Character::CanvasController> CanvasController;
  Platform::Ref<Character::DumbbellHitDetector> DumbbellHitDetector;
  Platform::Ref<Character::AiController> AiController;  // opponents only
  Platform::Ref<Character::MuscleWayAutoMover> MuscleWayAutoMover;

 private:
  Database::Tables::GameData _gameData;
  Character::CharacterInGameData _characterInGameData;
};

}  // namespace Selvarin::Game::Character
