#pragma once
// The whole game headless, exactly as `dumbbell-dash --headless` runs it, on a test's data
// folder with the shipped database; the consent step is answered in services.json already.
#include <memory>

#include "app/GameHost.h"
#include "platform/core/Engine.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "support/TestEngine.h"

namespace Selvarin::Game::Managers {
class SelvarinGameManager;
}

namespace Platform {
class Object;
}

namespace Testing {

class GameSession {
 public:
  /// Starts the game in its loading scene; every class-level game state starts fresh.
  /// `hints`: the first race's hints show, as in a player's window session.
  explicit GameSession(const std::filesystem::path& dataDir, uint64_t seed = 1, bool testMenu = false, bool hints = false);
  ~GameSession();

  Platform::Engine& Engine() { return host_->Engine(); }
  /// The input every touch goes through (more fingers than Touch gives).
  Platform::InputSystem& Input() { return host_->Input(); }
  void RunFrames(int frames);
  bool RunUntil(const std::function<bool()>& condition, int maxFrames = 60 * 60);
  /// Runs until the level scene is in menu mode and taps start a run; false if it never is. The
  /// level-progress reward and the rate-us stars over the menu are closed as a player would.
  bool WaitForMenu();
  /// Taps the level-progress reward's continue button, or the rate-us dialog's close button,
  /// whichever is up.
  void CloseMenuOverlays();
  /// A finger down and up on the middle of a UI element, one frame each.
  void TapCentre(const Platform::Object& element);
  /// Waits for the menu and taps it to start a run; true once the run has started.
  bool StartRun();
  /// Finger 0 at fractions of the screen from its top-left corner.
  void Touch(Platform::PointerAction action, Platform::Vec2 fraction);
  Selvarin::Game::Managers::SelvarinGameManager* Game() const;
  /// The first component of type T on an object of an open scene, or null.
  template <class T>
  T* Find() {
    for (const auto& scene : Engine().Scenes().Open())
      for (const auto& o : scene->Objects())
        if (auto* c = o->template GetComponent<T>()) return c;
    return nullptr;
  }

 private:
  std::unique_ptr<App::GameHost> host_;
};

}  // namespace Testing
