// The showcase in a real window under a display: the frame is not blank, the 3D stage is drawn
// where the camera says, the UI panel lies over it, and the command line saves it as a PNG.
#include <cstdlib>
#include <filesystem>
#include <set>

#include <sys/wait.h>

#include <stb_image.h>

#include "content/showcase/ShowcaseScene.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/ui/UiSystem.h"
#include "support/TestEngine.h"

using namespace Platform;

namespace {

struct Frame {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;

  const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
  /// Pixels around a screen point (origin bottom-left) that pass `test`, out of 25.
  template <class Test>
  int CountAround(const Vec3& screen, Test test) const {
    int n = 0;
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) {
        const int x = std::clamp(static_cast<int>(screen.x) + dx * 2, 0, width - 1);
        const int y = std::clamp(height - 1 - static_cast<int>(screen.y) + dy * 2, 0, height - 1);
        const uint8_t* p = At(x, y);
        n += test(p[0], p[1], p[2]) ? 1 : 0;
      }
    return n;
  }
};

class ShowcaseTest : public Testing::EngineTest {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (scripts/test starts Xvfb)";
  }
};

TEST_F(ShowcaseTest, StageCharacterAndPanelAllShow) {
  Window window(WindowOptions{.vsync = false});
  GlRenderer renderer(window);
  InputSystem input;
  auto ui = std::make_unique<Ui::UiSystem>();
  GetEngine().AddSystem(renderer);
  GetEngine().AddSystem(input);
  GetEngine().AddSystem(*ui);
  Content::RegisterShowcaseScene();
  GetEngine().Scenes().Load("showcase");
  RunFrames(45);

  Frame withUi;
  withUi.rgba = renderer.ReadPixels(withUi.width, withUi.height);
  GetEngine().RemoveSystem(*ui);
  RunFrames(1);
  Frame world;
  world.rgba = renderer.ReadPixels(world.width, world.height);
  GetEngine().RemoveSystem(input);
  GetEngine().RemoveSystem(renderer);
  ui.reset();  // while the context is current

  // Not blank: a real picture has many colours.
  std::set<int> colours;
  for (size_t i = 0; i < world.rgba.size(); i += 4)
    colours.insert((world.rgba[i] >> 4) << 8 | (world.rgba[i + 1] >> 4) << 4 | (world.rgba[i + 2] >> 4));
  EXPECT_GT(colours.size(), 60u);

  // The 3D stage, where the camera projects it: skin on the character's face, yellow floor.
  Scene* scene = GetEngine().Scenes().Find("showcase");
  ASSERT_NE(scene, nullptr);
  Camera* camera = Camera::Main();
  ASSERT_NE(camera, nullptr);
  Object* head = scene->FindByName("HeadMesh");
  ASSERT_NE(head, nullptr);
  const Vec3 face = camera->WorldToScreenPoint(head->GetTransform().TransformPoint(Vec3(0, -0.03f, 0.25f)));
  EXPECT_GE(world.CountAround(face, [](int r, int g, int b) { return r > 100 && r > g + 10 && g > b; }), 15)
      << "skin at " << face.x << "," << face.y;
  const Vec3 floor = camera->WorldToScreenPoint(Vec3(2.5f, 0, -3.5f));
  EXPECT_GE(world.CountAround(floor, [](int r, int g, int b) { return r > 190 && g > 150 && b < 150; }), 20)
      << "floor at " << floor.x << "," << floor.y;

  // The UI panel lies over the stage: a large part of the frame differs with it drawn.
  size_t changed = 0;
  for (size_t i = 0; i < world.rgba.size(); i += 4) {
    const int d = std::abs(world.rgba[i] - withUi.rgba[i]) + std::abs(world.rgba[i + 1] - withUi.rgba[i + 1]) +
                  std::abs(world.rgba[i + 2] - withUi.rgba[i + 2]);
    changed += d > 60 ? 1 : 0;
  }
  EXPECT_GT(changed, world.rgba.size() / 4 / 10) << "at least a tenth of the screen is UI";
}

TEST_F(ShowcaseTest, CommandLineSavesTheShowcaseAsPng) {
  Testing::TempDir dir;
  const auto png = dir.Path() / "showcase.png";
  const std::string command = std::string(DD_GAME_BINARY) + " --scene showcase --frames 20 --screenshot '" +
                              png.string() + "' --data-dir '" + (dir.Path() / "data").string() + "' 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load(png.string().c_str(), &w, &h, &n, 4);
  ASSERT_NE(px, nullptr);
  stbi_image_free(px);
  EXPECT_EQ(w, 540);
  EXPECT_EQ(h, 960);

  const std::string headless = std::string(DD_GAME_BINARY) + " --headless --screenshot x.png 2>/dev/null";
  EXPECT_EQ(WEXITSTATUS(std::system(headless.c_str())), 2) << "no window, no screenshot: a bad argument";
}

}  // namespace
