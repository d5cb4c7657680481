// A race played with the mouse in a real window of another size than the headless screen,
// recorded, replays headless to the same state hash.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "support/ChildProcess.h"
#include "support/TestEngine.h"

namespace {

namespace fs = std::filesystem;

// Starts the game in a real window, works it with xdotool and compares its state hash with those
// of headless runs. The test waits for the window, then for a setting that shows the menu is up,
// and only then sends a tap and a drag, which the game records to a file. Once the process has
// ended, that recording is replayed headless with the same seed and length and must give the same
// hash, while a run without touches must give another. A guard object kills the child if the test
// stops early.
std::string Shell(const std::string& command) { return Testing::RunCommand(command + " 2>/dev/null").out; }

std::string Read(const fs::path& file) {
  std::stringstream s;
  // A file that does not exist yet gives an empty string here rather than an error, which lets
  // WaitFor poll for one the game has still to write.
  s << std::ifstream(file).rdbuf();
  return s.str();
}

std::string LastLine(const std::string& text) {
  std::string line, last;
  for (std::istringstream lines(text); std::getline(lines, line);) last = line;
  return last;
}

// A real window answers in real time: poll for what it should show, for at most `seconds`.
bool WaitFor(const std::function<bool()>& condition, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // One more look after the deadline, as the condition may have come true during the last sleep.
  return condition();
}

fs::path FreshData(const Testing::TempDir& dir, const std::string& name) {
  const fs::path data = dir.Path() / name;
  fs::create_directories(data);
  std::ofstream(data / "services.json") << R"({"ads": {"consent": "not_applicable"}})";
  return data;
}

TEST(ReplayWindowTest, AWindowSessionRecordedWithTheMouseReplaysHeadless) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (scripts/test starts Xvfb)";
  ASSERT_FALSE(Shell("command -v xdotool").empty()) << "xdotool is missing: run scripts/setup";
  Testing::TempDir dir;
  const fs::path data = FreshData(dir, "window"), recording = dir.Path() / "recorded.txt", out = dir.Path() / "out.txt";
  // Started by fork and execl, not through a shell, so `pid` is the game's own: the window search
  // and waitpid both depend on that.
  const pid_t pid = fork();
  if (pid == 0) {
    // Runs in the child. Each way out of this branch is execl or _exit; falling through would run
    // the rest of the test in a second process.
    if (!freopen(out.c_str(), "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(126);
    execl(DD_GAME_BINARY, DD_GAME_BINARY, "--seed", "5", "--seconds", "8", "--hash", "--record", recording.c_str(),
          "--data-dir", data.c_str(), nullptr);
    _exit(127);
  }
  ASSERT_GT(pid, 0);
  // Ends the child when an ASSERT leaves the test early. SIGKILL cannot be caught, so the blocking
  // waitpid returns, and it leaves no zombie. `done` has to be set once the test has collected the
  // child itself, because the pid may then belong to another process.
  struct Reaper {
    pid_t pid;
    int status = -1;
    bool done = false;
    ~Reaper() {
      if (done) return;
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  } game{pid};
  std::string window;
  ASSERT_TRUE(WaitFor([&] {
    window = Shell("xdotool search --pid " + std::to_string(pid) + " --name '^Dumbbell Dash$'");
    return !window.empty();
  }, 60));  // generous: a loaded or sanitised build takes a while to open its window
  // The search prints one window id per line; the first is kept, since the id goes into later
  // commands as a single argument.
  window = window.substr(0, window.find('\n'));
  // Narrower and shorter than the headless 540 x 960, and not of its shape.
  const int w = 450, h = 720;
  Shell("xdotool windowsize " + window + " " + std::to_string(w) + " " + std::to_string(h));
  // The gift countdown writes its start on the menu's first frame.
  ASSERT_TRUE(WaitFor([&] { return Read(data / "settings.json").find("last_weekly_achievement_time") != std::string::npos; }, 60));
  // Turns fractions of the window into whole pixels: at(0.5, 0.6) is 225, 432 in a window of 450 x
  // 720. The window must have been resized by then.
  const auto at = [&](float x, float y) {
    return " mousemove --window " + window + " " + std::to_string(int(x * w)) + " " + std::to_string(int(y * h));
  };
  // One xdotool call carries the whole gesture, so its own sleeps set the pace: a tap, then a
  // press that is dragged over three points and released.
  Shell("xdotool windowraise " + window + at(0.5f, 0.6f) + " mousedown 1 sleep 0.1 mouseup 1 sleep 0.3" + at(0.5f, 0.7f) +
        " mousedown 1 sleep 0.1" + at(0.55f, 0.65f) + " sleep 0.3" + at(0.62f, 0.58f) + " sleep 0.5" + at(0.4f, 0.5f) +
        " sleep 0.5 mouseup 1");
  // WNOHANG returns 0 while the game still runs, so the wait can time out instead of blocking.
  ASSERT_TRUE(WaitFor([&] { return waitpid(pid, &game.status, WNOHANG) == pid; }, 120)) << "the window never closed";
  game.done = true;
  ASSERT_TRUE(WIFEXITED(game.status) && WEXITSTATUS(game.status) == 0);
  const std::string played = LastLine(Read(out));
  ASSERT_EQ(played.rfind("state-hash ", 0), 0u) << played;
  const std::string touches = Read(recording);
  // A recording without a press and a move would leave the comparison below with no steering to
  // prove.
  ASSERT_NE(touches.find(" down "), std::string::npos) << touches;
  ASSERT_NE(touches.find(" move "), std::string::npos) << touches;

  const std::string replay = std::string(DD_GAME_BINARY) + " --headless --seed 5 --seconds 8 --hash --input-script " +
                             recording.string() + " --data-dir " + FreshData(dir, "headless").string();
  EXPECT_EQ(LastLine(Shell(replay)), played) << touches;
  const std::string untouched = std::string(DD_GAME_BINARY) + " --headless --seed 5 --seconds 8 --hash --data-dir " +
                                FreshData(dir, "untouched").string();
  EXPECT_NE(LastLine(Shell(untouched)), played) << "the clicks changed nothing: " << touches;
}

}  // namespace
