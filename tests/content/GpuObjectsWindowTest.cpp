// Races back to back in a hidden window: what the renderers hold on the GPU does not pile up.
#include <fstream>

#include <gtest/gtest.h>

#include "app/GameHost.h"
#include "content/scenes/LoadingScene.h"
#include "core/GameState.h"
#include "core/SceneLoader.h"
#include "managers/SelvarinGameManager.h"
#include "platform/core/Device.h"
#include "platform/core/Ref.h"
#include "platform/render/GpuResource.h"
#include "support/TestEngine.h"

namespace {

using Selvarin::Game::Managers::GameState;
using Selvarin::Game::Managers::SelvarinGameManager;

class WindowSession {
 public:
  explicit WindowSession(const std::filesystem::path& dir) {
    std::ofstream(dir / "services.json") << R"({"ads": {"consent": "not_applicable"}})";
    App::GameHost::ResetProcessState();
    App::GameHostOptions options{.engine = {.headless = false, .seed = 2, .dataDir = dir, .packagedDir = DD_PACKAGED_DIR, .useRealClock = false}};
    options.window = Platform::WindowOptions{.width = 180, .height = 320};
    options.window->hidden = true;
    options.window->vsync = false;
    options.window->headlessScreen = true;
    host_ = std::make_unique<App::GameHost>(options);
    host_->Start(Content::kLoadingScene);
  }
  ~WindowSession() {
    host_.reset();
    App::GameHost::ResetProcessState();
  }

  bool WaitForMenu() {
    for (int i = 0; i < 60 * 20; ++i) {
      if (SelvarinGameManager::GetInstance() && GameState::IsRightPlaceToStartGame()) return true;
      host_->Engine().Frame();
    }
    return false;
  }

  /// A tap starts the run, the finger is held up the floors for `seconds`, and the level reloads
  /// as the end dialogs' continue does: a race cut short leaves the player on the same level, so
  /// every race meets the same kinds of things and only new racers' looks are new.
  bool Race(double seconds) {
    if (!WaitForMenu()) return false;
    Touch(Platform::PointerAction::Down, {0.5f, 0.6f});
    host_->Engine().Frame();
    if (!SelvarinGameManager::GetInstance()->isGameStarted) return false;
    Touch(Platform::PointerAction::Move, {0.5f, 0.45f});
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) host_->Engine().Frame();
    Touch(Platform::PointerAction::Up, {0.5f, 0.45f});
    const Platform::Ref<SelvarinGameManager> race(SelvarinGameManager::GetInstance());
    Selvarin::Game::Managers::SceneLoader::LoadMenu();
    for (int i = 0; i < 60 * 20 && race.Get(); ++i) host_->Engine().Frame();
    return !race.Get() && WaitForMenu();
  }

 private:
  void Touch(Platform::PointerAction action, Platform::Vec2 fraction) {
    const auto& facts = Platform::Device::Facts();
    host_->Input().InjectTouch(0, action, {fraction.x * facts.screenWidth, (1 - fraction.y) * facts.screenHeight});
  }

  std::unique_ptr<App::GameHost> host_;
};

TEST(GpuObjectsWindowTest, RacesBackToBackHoldTheSameMeshesAndPicturesOnTheGpu) {
  Testing::TempDir dir;
  WindowSession game(dir.Path());
  ASSERT_TRUE(game.Race(6));
  const Platform::GpuObjectCounts first = Platform::LiveGpuObjects();
  ASSERT_GT(first.meshes, 0);
  for (int race = 2; race <= 3; ++race) ASSERT_TRUE(game.Race(6)) << race;
  const Platform::GpuObjectCounts last = Platform::LiveGpuObjects();
  EXPECT_EQ(last.meshes, first.meshes);
  EXPECT_EQ(last.pictures, first.pictures);
  // Textures are left out: the looks of racers met for the first time stay made for later races,
  // up to the number of looks the game has.
}

}  // namespace
