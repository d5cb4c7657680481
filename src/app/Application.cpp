#include "app/Application.h"

#include <iostream>
#include <memory>

#include "analytics/AnalyticsTransports.h"
#include "content/characters/CharacterTemplates.h"
#include "content/scenes/LevelScene.h"
#include "content/scenes/LoadingScene.h"
#include "content/showcase/ShowcaseScene.h"
#include "content/world/WorldTemplates.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Paths.h"
#include "platform/core/Scene.h"
#include "platform/audio/AudioSystem.h"
#include "platform/input/InputScript.h"
#include "platform/input/InputSystem.h"
#include "platform/input/SdlInput.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/services/Services.h"
#include "platform/services/views/ServiceViews.h"
#include "platform/ui/UiSystem.h"

namespace App {

namespace {

// Every scene and template the game can open; the loading scene comes first.
void RegisterContent() {
  Content::RegisterLoadingScene();
  Content::RegisterLevelScene();
  Content::RegisterShowcaseScene();
  Content::RegisterWorldTemplates();
  Content::RegisterCharacterTemplates();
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

  RegisterContent();
  const std::string first = options.scene.empty() ? Content::kLoadingScene : options.scene;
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
      // Screenshots run on the fixed clock so the same frame looks the same every time.
      .useRealClock = !options.headless && options.screenshot.empty(),
  };
  Platform::Engine engine(engineOptions);
  Platform::Debug::Log("Dumbbell Dash starting{} with seed {}, data in {}", options.headless ? " headless" : "",
                       options.seed, dataDir.string());
  // Bodies and sound sources register with these as they are enabled, so they come first.
  Platform::PhysicsWorld physics(engine);
  Platform::AudioSystem audio(engine);
  Platform::Services::Start(dataDir, {.remoteConfigFile = options.remoteConfigFile});
  Platform::AttachServiceViews();
  SelvarinKit::Analytics::PlatformAnalyticsDisabler();
  // The window pumps events first, then input, so the UI sees this frame's touches; the
  // world draws before the UI, and the window shows the frame last.
  std::unique_ptr<Platform::Window> window;
  std::unique_ptr<Platform::GlRenderer> renderer;
  Platform::NullRenderer nullRenderer;
  uint64_t frames = options.frames;
  if (options.headless) {
    engine.AddSystem(nullRenderer);
  } else {
    try {
      window = std::make_unique<Platform::Window>(Platform::WindowOptions{
          .fullscreen = options.fullscreen, .vsync = options.screenshot.empty()});
      renderer = std::make_unique<Platform::GlRenderer>(*window);
    } catch (const std::exception& e) {
      std::cerr << "dumbbell-dash: " << e.what() << " (try --headless)\n";
      return 1;
    }
    engine.AddSystem(*renderer);
    if (!options.screenshot.empty()) {
      if (frames == 0) frames = 60;
      renderer->RequestScreenshot(options.screenshot, frames);
    }
  }
  Platform::InputSystem input;
  if (window) window->AddEventListener([&input](const SDL_Event& e) { Platform::HandleSdlEvent(input, e); });
  engine.AddSystem(input);
  input.PlayScript(std::move(script));
  Platform::Ui::UiSystem ui;
  engine.AddSystem(ui);
  engine.Scenes().Load(first);
  engine.Run(frames, options.seconds);
  engine.Shutdown();
  Platform::Debug::Log("Dumbbell Dash stopped after {} frames", engine.TimeState().frame);
  if (renderer && !options.screenshot.empty() && !renderer->ScreenshotSaved()) {
    const std::string& why = renderer->ScreenshotError();
    std::cerr << "dumbbell-dash: no screenshot saved: "
              << (why.empty() ? "the game stopped before frame " + std::to_string(frames) : why) << "\n";
    return 1;
  }
  return 0;
}

}  // namespace App
