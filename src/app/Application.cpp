#include "app/Application.h"

#include <iostream>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Paths.h"
#include "platform/core/Scene.h"
#include "platform/input/InputScript.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/UiSystem.h"

namespace App {

namespace {

constexpr const char* kFirstScene = "Placeholder";

// Stands in for the loading scene until the boot exists: an empty lit stage.
void RegisterPlaceholderScene() {
  Platform::SceneManager::Register(kFirstScene, [](Platform::Scene& scene) { scene.CreateObject("Stage"); });
}

}  // namespace

int RunGame(const AppOptions& options) {
  namespace fs = std::filesystem;
  const fs::path dataDir = options.dataDir.empty() ? Platform::Paths::DefaultDataDir() : options.dataDir;
  std::error_code ec;
  fs::create_directories(dataDir, ec);
  if (ec) {
    std::cerr << "dumbbell-dash: cannot create the data folder " << dataDir << ": " << ec.message() << "\n";
    return 1;
  }
  Platform::Debug::SetLogFile(dataDir / "logs" / "game.log");

  RegisterPlaceholderScene();
  const std::string first = options.scene.empty() ? kFirstScene : options.scene;
  if (!Platform::SceneManager::IsRegistered(first)) {
    std::cerr << "dumbbell-dash: there is no scene named \"" << first << "\" (see --help)\n";
    return 2;
  }

  Platform::InputScript script;
  if (!options.inputScript.empty()) {
    try {
      script = Platform::LoadInputScript(options.inputScript);
    } catch (const Platform::InputScriptError& e) {
      std::cerr << "dumbbell-dash: " << e.what() << "\n";
      return 2;
    }
  }

  Platform::EngineOptions engineOptions{
      .headless = options.headless,
      .seed = options.seed,
      .dataDir = dataDir,
      .packagedDir = options.packagedDir,
      .useRealClock = !options.headless,
  };
  Platform::Engine engine(engineOptions);
  Platform::Debug::Log("Dumbbell Dash starting{} with seed {}, data in {}", options.headless ? " headless" : "",
                       options.seed, dataDir.string());
  // Input first, so the UI sees this frame's touches; the UI draws after the world.
  Platform::InputSystem input;
  engine.AddSystem(input);
  input.PlayScript(std::move(script));
  Platform::Ui::UiSystem ui;
  engine.AddSystem(ui);
  engine.Scenes().Load(first);
  engine.Run(options.frames, options.seconds);
  engine.Shutdown();
  Platform::Debug::Log("Dumbbell Dash stopped after {} frames", engine.TimeState().frame);
  return 0;
}

}  // namespace App
