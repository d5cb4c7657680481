#pragma once
// A character's periodic look around its feet for dumbbells it may collect (its colour or
// neutral ones), and on a reward bridge for the boxes it punches open.
#include <array>
#include <memory>
#include <unordered_set>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Platform {
class Collider;
}

namespace Selvarin::Game::World {
class CollectibleItemController;
}

namespace Selvarin::Game::Character {

class CharacterGameLogic;

class DumbbellHitDetector final : public Platform::Component {
 public:
  /// Collects the dumbbell when it has the character's colour or is neutral and active.
  void HitLogic(World::CollectibleItemController& dumbbell);
  /// The scan radius now: the base radius, up to 30 % more with the count carried.
  float Radius() const;

  std::shared_ptr<Character::CharacterGameLogic> CharacterGameLogic;

 protected:
  void OnCreate() override;

 private:
  Platform::Sequence Scan();
  void Pass();
  void StrikeBox(Platform::Collider& box);
  Platform::Sequence OpenBox(Platform::Ref<Platform::Object> box);

  static constexpr int kMaxHits = 11;
  std::array<Platform::Collider*, kMaxHits> _hits{};
  std::array<Platform::Collider*, 2> _boxHits{};
  std::unordered_set<uint32_t> _itemBoxHittingData;
  float _baseRadius = 1;
  uint32_t _mask = 0;
  int _capacity = 0;
};

}  // namespace Selvarin::Game::Character
