#pragma once
// Builds a character's model and dresses it: colour, head, sticker and hammers.
#include <memory>
#include <optional>
#include <vector>

#include "persistence/Tables.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Templates.h"
#include "platform/render/Mesh.h"

namespace Platform {
class Object;
class ParticleSystem;
}  // namespace Platform

namespace Selvarin::Game::Character {

class CharacterGameLogic;

class CharacterLoader final : public Platform::Component {
 public:
  /// Creates the model under the body's holder and dresses it (the record must be set).
  void LoadCharacter(bool isAi, int colorId, int headLocation);
  /// Puts the opponent's random or the player's chosen sticker on the body's sticker slot.
  void LoadSticker(bool isAi, Platform::Object& model);
  /// The player's selected head item, if any.
  std::optional<Database::Tables::ShopItem> LoadCharacterHead() const;
  /// The theme's character colours, read when the loader was created.
  const std::vector<Platform::Color>& Colors() const { return _colors; }

  Platform::TemplateId character;  // the model
  Platform::Ref<Platform::ParticleSystem> levelUpParticle;
  Platform::Ref<Platform::Object> backSword, handSword, crownObject;
  std::shared_ptr<Character::CharacterGameLogic> CharacterGameLogic;

 protected:
  void OnCreate() override;

 private:
  std::vector<Platform::Color> _colors;
};

}  // namespace Selvarin::Game::Character
