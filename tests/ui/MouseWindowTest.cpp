// The game in a real window, played with the mouse alone through xdotool: the sound button
// mutes the game, and in test mode the "Test" button opens the developer menu, whose switches
// and Accept button reach the player's database.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include <stb_image.h>

#include "support/ChildProcess.h"
#include "support/TestEngine.h"

namespace {

std::string Shell(const std::string& command) { return Testing::RunCommand(command + " 2>/dev/null").out; }

std::string ReadFile(const std::filesystem::path& file) {
  std::stringstream s;
  s << std::ifstream(file).rdbuf();
  return s.str();
}

// A real window answers in real time: poll for what it should show, for at most `seconds`.
bool WaitFor(const std::function<bool()>& condition, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return condition();
}

class Game {
 public:
  explicit Game(const std::filesystem::path& dataDir) {
    pid_ = fork();
    if (pid_ == 0) {
      const std::string dir = dataDir.string();
      execl(DD_GAME_BINARY, DD_GAME_BINARY, "--test-menu", "--data-dir", dir.c_str(), "--seconds", "90", nullptr);
      _exit(127);
    }
  }
  ~Game() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  pid_t Pid() const { return pid_; }
  /// Presses and lifts the left button at (x, y) pixels from the window's top-left corner, then
  /// gives the game a second to draw what the click opened: on a loaded two-core machine the
  /// software renderer manages only a few frames a second, and a click on a panel that is not
  /// drawn yet lands on what lies under it.
  void Click(const std::string& window, int x, int y) const {
    Shell("xdotool windowraise " + window + " mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) +
        " mousedown 1 sleep 0.1 mouseup 1 sleep 1");
  }

 private:
  pid_t pid_ = -1;
};

// Where the buttons are on the 540 × 960 window (the canvas's 1080 × 1920 units at half size).
constexpr int kSound[2] = {486, 64};
constexpr int kTestButton[2] = {57, 861};
constexpr int kUnlockAllToggle[2] = {445, 608};
constexpr int kAccept[2] = {372, 725};

TEST(MouseWindowTest, TheMouseMutesTheGameAndOpensTheTestMenuInTestMode) {
  ASSERT_FALSE(Shell("command -v xdotool").empty()) << "xdotool is missing: run scripts/setup";
  Testing::TempDir dir;
  std::ofstream(dir.Path() / "services.json") << R"({"ads": {"consent": "not_applicable"}})";
  Game game(dir.Path());
  std::string window;
  ASSERT_TRUE(WaitFor([&] {
    window = Shell("xdotool search --pid " + std::to_string(game.Pid()) + " --name '^Dumbbell Dash$'");
    return !window.empty();
  }, 60));  // generous: a loaded or sanitised build takes a while to open its window
  window = window.substr(0, window.find('\n'));
  const auto settings = dir.Path() / "settings.json";
  // The gift countdown writes its start time on the menu's first frame.
  ASSERT_TRUE(WaitFor([&] { return ReadFile(settings).find("last_weekly_achievement_time") != std::string::npos; }, 60));

  game.Click(window, kSound[0], kSound[1]);
  EXPECT_TRUE(WaitFor([&] { return ReadFile(settings).find("\"is_muted\": 1") != std::string::npos; }, 10));

  const std::string db = (dir.Path() / "database.db").string();
  const std::string locked =
      "sqlite3 " + db + " \"SELECT COUNT(*) FROM ShopItem WHERE UseInRewardSection != 0 OR "
      "BuyProgress < (CASE WHEN PriceType = 1 THEN Price ELSE 1 END)\"";
  ASSERT_NE(Shell(locked), "0\n") << "a new player has items to win";
  game.Click(window, kTestButton[0], kTestButton[1]);
  game.Click(window, kUnlockAllToggle[0], kUnlockAllToggle[1]);
  game.Click(window, kAccept[0], kAccept[1]);
  EXPECT_TRUE(WaitFor([&] { return Shell(locked) == "0\n"; }, 10)) << "unlock-all reached the database";
}

// Full screen on a display without a window manager: the window itself must grow to the screen,
// or only its first 540 × 960 corner gets drawn.
TEST(MouseWindowTest, FullScreenFillsTheWholeScreen) {
  Testing::TempDir dir;
  std::ofstream(dir.Path() / "services.json") << R"({"ads": {"consent": "not_applicable"}})";
  const auto png = dir.Path() / "full.png";
  const std::string command = std::string(DD_GAME_BINARY) + " --fullscreen --data-dir " + dir.Path().string() +
                              " --screenshot " + png.string() + " --frames 90 > /dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string screen = Shell("xdotool getdisplaygeometry");
  int width = 0, height = 0, channels = 0;
  unsigned char* pixels = stbi_load(png.string().c_str(), &width, &height, &channels, 3);
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(std::to_string(width) + " " + std::to_string(height) + "\n", screen);
  // Far right and bottom, where a 540 × 960 window would have left the screen black.
  int lit = 0;
  for (int y = height / 4; y < height * 3 / 4; y += 16) {
    const unsigned char* p = pixels + (static_cast<size_t>(y) * width + width - 20) * 3;
    lit += (p[0] + p[1] + p[2]) > 60 ? 1 : 0;
  }
  stbi_image_free(pixels);
  EXPECT_GT(lit, 0);
}

}  // namespace
