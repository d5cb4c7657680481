#pragma once
// The whole game headless, as `dumbbell-dash --headless` runs it: every back end a game run
// needs, the local services, the shipped database, and the loading scene as the first scene.
#include <memory>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Math.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Renderer.h"
#include "platform/services/Services.h"
#include "platform/ui/UiSystem.h"
#include "support/TestEngine.h"

namespace Selvarin::Game::Managers {
class SelvarinGameManager;
}

namespace Testing {

class GameSession {
 public:
  /// Starts the game on `dataDir` with the consent step answered already.
  explicit GameSession(const std::filesystem::path& dataDir, uint64_t seed = 1);
  ~GameSession();

  Platform::Engine& Engine() { return engine_->Engine(); }
  void RunFrames(int frames) { engine_->RunFrames(frames); }
  bool RunUntil(const std::function<bool()>& condition, int maxFrames = 60 * 60) {
    return engine_->RunUntil(condition, maxFrames);
  }
  /// Runs until the level scene is in menu mode and taps start a run; false if it never is.
  bool WaitForMenu();
  /// A finger going down, moving and up at fractions of the screen from its top-left corner.
  void Touch(Platform::PointerAction action, Platform::Vec2 fraction);
  Selvarin::Game::Managers::SelvarinGameManager* Game() const;

 private:
  std::unique_ptr<TestEngine> engine_;
  std::unique_ptr<Platform::NullRenderer> renderer_;
  std::unique_ptr<Platform::PhysicsWorld> physics_;
  std::unique_ptr<Platform::AudioSystem> audio_;
  std::unique_ptr<Platform::InputSystem> input_;
  std::unique_ptr<Platform::Ui::UiSystem> ui_;
};

}  // namespace Testing
