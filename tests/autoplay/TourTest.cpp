// `dumbbell-dash --tour DIR` in a real window (needs a display; scripts/test starts Xvfb): every
// screen it lists in tour.json is a PNG of the window's size, in the table's order, and every
// screen it could not reach is named, with exit status 1.
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <sys/wait.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <stb_image.h>

#include "autoplay/Tour.h"
#include "support/TestEngine.h"

namespace {


// The status starts at -1, a value no normal exit can give, so a run that never exited cannot be
// mistaken for one that returned 0, 1 or 2.
struct TourRun {
  int status = -1;
  std::string err;
};

// Runs the game through the shell and waits for it to end. The environment text goes in front of
// the binary, so it can be assignments or a whole "env -u NAME" prefix. The arguments go in
// unquoted, which leaves quoting of paths to the caller.
TourRun Tour(const std::string& args, const std::filesystem::path& errFile, const std::string& environment = "") {
  const std::string command = environment + " " + DD_GAME_BINARY + " " + args + " >/dev/null 2>'" + errFile.string() + "'";
  const int status = std::system(command.c_str());
  TourRun r;
  // std::system returns a wait status, not the exit code, so the code has to be unpacked. An end
  // by signal carries no exit code and becomes -1.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::stringstream err;
  err << std::ifstream(errFile).rdbuf();
  r.err = err.str();
  return r;
}

class TourTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip raised in SetUp also keeps the test body from running.
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (scripts/test starts Xvfb)";
  }
  Testing::TempDir dir_;
};

TEST_F(TourTest, SavesEveryScreenItReachesAndNamesTheRest) {
  const auto shots = dir_.Path() / "shots";
  const TourRun r = Tour(fmt::format("--tour '{}' --data-dir '{}' --seed 7", shots.string(), (dir_.Path() / "data").string()),
                     dir_.Path() / "err.txt");

  std::ifstream in(shots / "tour.json");
  ASSERT_TRUE(in) << r.err;
  const nlohmann::json list = nlohmann::json::parse(in);
  ASSERT_TRUE(list.is_array());

  const auto& screens = Autoplay::TourScreens();
  std::set<std::string> reached;
  // The index only moves forward. With a table A, B, C and a list A, C it goes from 0 to 2. With a
  // list B, A the search for A runs off the end and the assertion below stops the test.
  size_t next = 0;  // the listed screens keep the table's order
  double lastSeconds = 0;
  for (const auto& shot : list) {
    const std::string name = shot.at("screen");
    while (next < screens.size() && screens[next].name != name) ++next;
    ASSERT_LT(next, screens.size()) << name << " is not in the table, or out of order";
    // The number in the file name is the screen's place in the table counted from 1, not its place
    // in the list. A skipped screen leaves a gap: A, C gives 01-A.png and 03-C.png.
    EXPECT_EQ(shot.at("file"), fmt::format("{:02}-{}.png", next + 1, name));
    EXPECT_GE(shot.at("seconds").get<double>(), lastSeconds) << name;
    lastSeconds = shot.at("seconds");
    reached.insert(name);

    int w = 0, h = 0, n = 0;
    // Decoding the whole picture shows that the file is a readable image. The pixels can be freed
    // at once because only the size is compared.
    unsigned char* pixels = stbi_load((shots / shot.at("file").get<std::string>()).string().c_str(), &w, &h, &n, 4);
    ASSERT_NE(pixels, nullptr) << shot.at("file");
    stbi_image_free(pixels);
    EXPECT_EQ(w, 540) << name;
    EXPECT_EQ(h, 960) << name;
  }

  for (const auto& screen : screens) EXPECT_TRUE(reached.contains(screen.name)) << "the tour did not reach " << screen.name;
  EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(TourTest, NeedsAWindow) {
  const std::string args = fmt::format("--tour '{}'", (dir_.Path() / "shots").string());
  // Both runs write to the same err.txt. The redirection truncates it, so each result holds only
  // its own messages.
  const TourRun headless = Tour("--headless " + args, dir_.Path() / "err.txt");
  EXPECT_EQ(headless.status, 2);
  EXPECT_NE(headless.err.find("--tour"), std::string::npos) << headless.err;

  // Removing both display variables is not enough to fix the outcome, because SDL could choose
  // another video driver. Naming x11 makes the start depend on the missing display.
  const TourRun noDisplay = Tour(args, dir_.Path() / "err.txt", "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11");
  EXPECT_EQ(noDisplay.status, 2);
  EXPECT_NE(noDisplay.err.find("--tour needs a display"), std::string::npos) << noDisplay.err;
  EXPECT_FALSE(std::filesystem::exists(dir_.Path() / "shots" / "tour.json"));
}

}  // namespace
