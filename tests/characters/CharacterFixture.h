#pragma once
// A headless level stage for characters: the shipped content as the database, physics, input,
// headless sound, a floor box with a spawn box on it, the "Players" parent and a creator with the real templates.
#include <memory>

#include "characters/CharacterCreator.h"
#include "characters/CharacterGameLogic.h"
#include "platform/audio/AudioSystem.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "support/TestEngine.h"

namespace Testing {

class CharacterTest : public ::testing::Test {
 protected:
  CharacterTest();
  ~CharacterTest() override;

  void RunFrames(int frames) { engine_->RunFrames(frames); }
  Selvarin::Game::Character::CharacterCreator& Creator() { return *creator_; }
  Platform::InputSystem& InputSource() { return *input_; }
  /// A screen position from fractions of the screen (origin bottom-left).
  static Platform::Vec2 Screen(float x, float y);

 private:
  TempDir data_, packaged_;
  std::unique_ptr<TestEngine> engine_;
  std::unique_ptr<Platform::PhysicsWorld> physics_;
  std::unique_ptr<Platform::AudioSystem> audio_;  // headless: the null back end, which tracks what plays
  std::unique_ptr<Platform::InputSystem> input_;
  Selvarin::Game::Character::CharacterCreator* creator_ = nullptr;
};

}  // namespace Testing
