#pragma once
// The triggers of a fight: the one in front of a character that starts punches when it meets
// another character (and meets gates and boxes), and the one on each fist that lands the blow.
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Selvarin::Game::Character {

class ActionController;
class CharacterGameLogic;

enum class HitType { Punch = 0 };

class HitController final : public Platform::Component {
 public:
  HitType hitType = HitType::Punch;
  std::shared_ptr<Character::CharacterGameLogic> CharacterGameLogic;

 protected:
  void OnTriggerEnter(Platform::Collider& other) override;
};

class PunchHitController final : public Platform::Component {
 public:
  bool isLeftHand = false;
  std::shared_ptr<Character::CharacterGameLogic> CharacterGameLogic;

 protected:
  void OnTriggerEnter(Platform::Collider& other) override;
};

/// The character whose body carries this collider, or null.
ActionController* CharacterOfCollider(const Platform::Collider& collider);

}  // namespace Selvarin::Game::Character
