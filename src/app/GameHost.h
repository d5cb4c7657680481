#pragma once
// The running game: the engine with every back end, the local services and the game's content,
// put together in the order the frame needs. The app, the scenario tests and the benchmarks
// all run the game through this, so they run the same thing.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/ui/UiSystem.h"

namespace App {

struct GameHostOptions {
  Platform::EngineOptions engine;
  /// A window with the GL renderer; none means the null renderer.
  std::optional<Platform::WindowOptions> window;
  std::filesystem::path remoteConfigFile;  // empty: <data-dir>/remote_config.json
  bool testMenu = false;                   // test mode: the developer test menu, bound by the boot
  std::string language;                    // "en" or "zh" for this run only; empty: the stored choice
  bool hints = false;                      // the first race's hints (a player's session, or asked for)
};

class GameHost {
 public:
  /// Starts everything but the first scene; throws when the window cannot open.
  explicit GameHost(const GameHostOptions& options);
  /// Says goodbye to the game (quit hooks, settings) and takes the back ends down in order.
  ~GameHost();
  GameHost(const GameHost&) = delete;
  GameHost& operator=(const GameHost&) = delete;

  /// Registers every scene and template of the game, once per process.
  static void RegisterContent();
  /// Clears the game's class-level state, which lives as long as the process: a host made after
  /// it starts as a fresh app start does (tests and benchmarks run many in one process).
  static void ResetProcessState();

  /// Opens the first scene at the end of the next frame (in test mode with the test menu).
  void Start(const std::string& firstScene);
  Platform::Engine& Engine() { return *engine_; }
  Platform::InputSystem& Input() { return *input_; }
  /// The GL renderer of a windowed game, or null.
  Platform::GlRenderer* Renderer() { return glRenderer_.get(); }

 private:
  std::unique_ptr<Platform::Engine> engine_;
  std::unique_ptr<Platform::PhysicsWorld> physics_;
  std::unique_ptr<Platform::AudioSystem> audio_;
  std::unique_ptr<Platform::Window> window_;
  std::unique_ptr<Platform::GlRenderer> glRenderer_;
  std::unique_ptr<Platform::NullRenderer> nullRenderer_;
  std::unique_ptr<Platform::InputSystem> input_;
  std::unique_ptr<Platform::Ui::UiSystem> ui_;
  bool testMenu_ = false;
};

}  // namespace App
