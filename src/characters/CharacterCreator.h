#pragma once
// Creates the level's characters on the spawn boxes, keeps them in a registry by ID and removes
// them again. The player is ID 0; opponents get 1, 2, 3 ... in creation order.
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "persistence/Tables.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Templates.h"

namespace Platform {
class Object;
}

namespace Selvarin::Game::Character {

class CharacterGameLogic;

class CharacterCreator final : public Platform::Component {
 public:
  using Registry = std::map<int, std::shared_ptr<CharacterGameLogic>>;

  /// Stores the move speed and reads the game data.
  void Initialize(float moveSpeed);
  /// Creates the player with the selected colour; `onGameStart` runs at the first touch.
  CharacterGameLogic& CreateRealPlayer(std::function<void()> onGameStart);
  /// One opponent per difficulty level, each in a colour no other character wears.
  const Registry& CreateAiBlenders(const std::vector<int>& aiDifficulties, int charactersToOpen);
  /// Creates one character on a random spawn box and registers it under `id`.
  CharacterGameLogic& CreateABlender(int id, bool isAi, int difficulty, int colorId);
  /// The player; none created throws.
  CharacterGameLogic& GetRealPlayer() const;
  /// The registered character; an absent id throws.
  CharacterGameLogic& GetBlenderGameLogicById(int id) const;
  const Registry& Blenders() const { return _blendersGameLogic; }
  /// Tells every opponent who the player and the other opponents are.
  void UpdateAiControllerBlenders();
  /// Removes every opponent and keeps the player.
  void DestroyAllAis();
  void DestroyBlender(int id);
  void DestroyPlayer();

  Platform::TemplateId playerTemplate, aiTemplate;
  int headLocation = -1;  // of the character being created, -1 no head
  /// The spawn boxes (objects with a box collider).
  std::vector<Platform::Ref<Platform::Object>> blenderSpawnLocations;

 private:
  Registry _blendersGameLogic;
  std::shared_ptr<CharacterGameLogic> _realPlayer;
  float _moveSpeed = 0;
  Database::Tables::GameData _gameData;
};

}  // namespace Selvarin::Game::Character
