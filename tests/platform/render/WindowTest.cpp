// A real window with a GL 3.3 core context: what the camera sees lands where a player expects it,
// and a screenshot is written as a PNG.
#include <cstdlib>

#include <stb_image.h>

#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ProceduralMeshes.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "support/TestEngine.h"

using namespace Platform;

namespace {

// Desktop GL 3.3 core, and GL ES 3.0 as phones have: the same shaders with another version line.
class WindowTest : public Testing::EngineTest, public ::testing::WithParamInterface<bool> {
 protected:
  // Once the renderer is added as a system, RunFrames draws through it. GetParam() is false for
  // the core context and true for GL ES.
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (scripts/test starts Xvfb)";
    window_ = std::make_unique<Window>(WindowOptions{.width = 270, .height = 480, .gles = GetParam(), .vsync = false});
    renderer_ = std::make_unique<GlRenderer>(*window_);
    GetEngine().AddSystem(*renderer_);
  }
  void TearDown() override {
    // TearDown also runs after a skip in SetUp, and renderer_ is still null then. Otherwise the
    // engine has to let go of the renderer before the members below are destroyed.
    if (renderer_) GetEngine().RemoveSystem(*renderer_);
  }

  // Members are destroyed in reverse order, so the renderer goes while its window still exists.
  std::unique_ptr<Window> window_;
  std::unique_ptr<GlRenderer> renderer_;
};

TEST_P(WindowTest, ObjectAtPlusXShowsOnTheRightAndTheScreenshotIsSaved) {
  Scene& scene = EmptyScene();
  Object& cam = scene.CreateObject("Main Camera");
  cam.AddComponent<Camera>();
  Object& box = scene.CreateObject("Red Box");
  box.GetTransform().SetPosition(Vec3(2, 0, 8));
  box.AddComponent<MeshRenderer>(Meshes::Box(), std::make_shared<Material>("Red", Color(1, 0, 0, 1)));
  Testing::TempDir dir;
  // The test does not create the "shots" folder, so saving has to create it for ScreenshotSaved()
  // to hold.
  const auto file = dir.Path() / "shots" / "frame.png";
  renderer_->RequestScreenshot(file, 3);
  RunFrames(3);
  ASSERT_TRUE(renderer_->ScreenshotSaved()) << renderer_->ScreenshotError();
  EXPECT_TRUE(CurrentView().hasGpu);

  int w = 0, h = 0, channels = 0;
  // The final 4 asks for RGBA whatever the file holds, which the pixel step below relies on; the
  // file's own channel count lands in channels.
  unsigned char* px = stbi_load(file.string().c_str(), &w, &h, &channels, 4);
  ASSERT_NE(px, nullptr) << "the PNG reads back";
  EXPECT_EQ(w, window_->DrawableWidth());
  EXPECT_EQ(h, window_->DrawableHeight());
  int left = 0, right = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned char* p = px + (static_cast<size_t>(y) * w + x) * 4;
      // The limits are loose because lighting changes the shade of red. With w = 270, x from 0 to
      // 134 counts as left and 135 to 269 as right.
      if (p[0] > 120 && p[1] < 60 && p[2] < 60) ++(x < w / 2 ? left : right);
    }
  stbi_image_free(px);
  EXPECT_GT(right, 100) << "the red box is drawn, lit";
  EXPECT_EQ(left, 0) << "+x is on the right of the screen";
}

TEST_P(WindowTest, ScreenshotIntoAnUnwritablePlaceIsReportedNotClaimed) {
  EmptyScene().CreateObject("Main Camera").AddComponent<Camera>();
  // Folders cannot be created under /proc, even by root, so this save fails on any Linux account.
  renderer_->RequestScreenshot("/proc/no/such/place.png", 1);
  RunFrames(1);
  EXPECT_FALSE(renderer_->ScreenshotSaved());
  EXPECT_NE(renderer_->ScreenshotError().find("/proc/no/such/place.png"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Contexts, WindowTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "GlEs30" : "GlCore33"; });

}  // namespace
