// What the camera shows at the start of a race, in a real window: ground below the floors, never
// the sky, even for a racer that starts by a floor's edge.
#include <cstdlib>
#include <fstream>

#include <sys/wait.h>

#include <fmt/format.h>
#include <stb_image.h>

#include "support/TestEngine.h"

namespace {

// The share of sky-blue pixels in the picture's lower part (below any horizon the camera shows).
double SkyBelowTheHorizon(const std::filesystem::path& png) {
  int w = 0, h = 0, n = 0;
  unsigned char* pixels = stbi_load(png.string().c_str(), &w, &h, &n, 3);
  if (!pixels) return -1;
  int sky = 0, all = 0;
  for (int y = h * 35 / 100; y < h * 90 / 100; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned char* p = pixels + 3 * (y * w + x);
      const double r = p[0] / 255.0, g = p[1] / 255.0, b = p[2] / 255.0;
      ++all;
      if (b > 0.85 && b > r + 0.12 && g > 0.55) ++sky;
    }
  stbi_image_free(pixels);
  return double(sky) / all;
}

TEST(CameraViewTest, TheRaceStartsOverGroundNotSky) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (scripts/test starts Xvfb)";
  Testing::TempDir dir;
  // Seed 3 starts the player at the floor's left edge; a tap starts the run, then it stands.
  std::ofstream(dir.Path() / "services.json") << R"({"ads": {"consent": "not_applicable"}})";
  std::ofstream(dir.Path() / "tap.txt") << "4.0 down 0.5 0.6\n4.1 up 0.5 0.6\n";
  const auto png = dir.Path() / "start.png";
  const std::string command = fmt::format("{} --data-dir '{}' --seed 3 --input-script '{}' --screenshot '{}' --frames 420 >/dev/null 2>&1",
                                          DD_GAME_BINARY, dir.Path().string(), (dir.Path() / "tap.txt").string(), png.string());
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
  const double sky = SkyBelowTheHorizon(png);
  ASSERT_GE(sky, 0) << "the picture was saved";
  EXPECT_LT(sky, 0.01) << "sky shows under the floor";
}

}  // namespace
