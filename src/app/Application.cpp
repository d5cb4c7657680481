#include "app/Application.h"

#include <iostream>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Paths.h"
#include "platform/core/Scene.h"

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
  engine.Scenes().Load(first);
  engine.Run(options.frames, options.seconds);
  engine.Shutdown();
  Platform::Debug::Log("Dumbbell Dash stopped after {} frames", engine.TimeState().frame);
  return 0;
}

}  // namespace App
