// Two games on one data folder: the second says so and leaves, and the first plays on exactly as
// it would have alone.
#include <chrono>
#include <fstream>
#include <thread>

#include "support/ChildProcess.h"
#include "support/TestEngine.h"

namespace {

namespace fs = std::filesystem;

// A file that is not there gives an empty string, which the waiting loops below rely on while the
// other process has yet to write it.
std::string Text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

fs::path Folder(const fs::path& dir) {
  fs::create_directories(dir);
  std::ofstream(dir / "services.json") << R"({"ads": {"consent": "not_applicable"}})";
  return dir;
}

// Builds the command line without running it; callers add their own redirects, or run it in the
// background.
std::string Game(const fs::path& dir, const std::string& args) {
  return std::string(DD_GAME_BINARY) + " --headless --data-dir " + dir.string() + " " + args;
}

// Reads the save with the sqlite3 tool, in a process of its own. The rows come back as text, so
// one comparison covers level, stage, coins and the count of games.
std::string PlayerRow(const fs::path& dir) {
  return Testing::RunCommand("sqlite3 " + (dir / "database.db").string() +
                             " 'SELECT Level, Stage, Coin FROM PlayerDetail; SELECT TotalGamesCount FROM PlayerAnalytics'")
      .out;
}

TEST(FolderLockTest, ASecondGameOnTheSameFolderRefusesAndTheFirstLosesNothing) {
  const std::string race = "--autoplay --seconds 300 --hash";
  // Counts the seeds where the second game really met a running first one. On a fast machine a
  // race may end too early for that, so one meeting in two is enough.
  int refused = 0;
  for (const int seed : {3, 4}) {
    SCOPED_TRACE(seed);
    Testing::TempDir root;
    const fs::path alone = Folder(root.Path() / "alone"), shared = Folder(root.Path() / "shared");
    // The reference: the same seed and arguments on a folder nobody shares.
    const Testing::CommandResult solo = Testing::RunCommand(Game(alone, race + " --seed " + std::to_string(seed)) + " 2>/dev/null");
    ASSERT_EQ(solo.status, 0);

    // The first game in the background; the second once the first is playing.
    const fs::path out = root.Path() / "first.out", status = root.Path() / "first.status";
    // The shell writes the status file only after the game has ended, so while that file is
    // missing the first game is still running.
    Testing::RunCommand("(" + Game(shared, race + " --seed " + std::to_string(seed)) + " >" + out.string() +
                        " 2>/dev/null; echo $? >" + status.string() + ") >/dev/null 2>&1 &");
    // Waits up to 10 s (2,000 times 5 ms) for the first game's log to show its start.
    for (int i = 0; i < 2000 && Text(shared / "logs" / "game.log").find("Dumbbell Dash starting") == std::string::npos; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const Testing::CommandResult second = Testing::RunCommand(Game(shared, "--seconds 5 --seed 9") + " 2>&1");
    // Asked after the second game has returned: if the first is running now, it was running during
    // the whole of the second's attempt.
    const bool firstStillRunning = !fs::exists(status);
    // Waits up to 30 s for content and not just for the file, since the redirect creates it empty
    // before echo writes.
    for (int i = 0; i < 6000 && Text(status).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));

    if (firstStillRunning) {
      ++refused;
      EXPECT_EQ(second.status, 1) << second.out;
      EXPECT_NE(second.out.find("the game is already running on the data folder " + shared.string()), std::string::npos)
          << second.out;
      // The first newline is also the last character, so the message is a single line.
      EXPECT_EQ(second.out.find('\n'), second.out.size() - 1) << "one line: " << second.out;
    }
    EXPECT_EQ(Text(status), "0\n");
    EXPECT_EQ(Text(out), solo.out);
    EXPECT_EQ(PlayerRow(shared), PlayerRow(alone));
  }
  EXPECT_GT(refused, 0) << "the first game always ended before the second started";
}

TEST(FolderLockTest, TheLockGoesWithAKilledGame) {
  Testing::TempDir root;
  const fs::path dir = Folder(root.Path() / "data");
  // A game killed outright leaves its lock file behind; the next start takes the folder all the same.
  Testing::RunCommand("(" + Game(dir, "--autoplay --seconds 100000 --seed 1") + " >/dev/null 2>&1 & pid=$!; sleep 0.5; kill -9 $pid; wait $pid) 2>/dev/null");
  // Makes sure the case is real: the killed game had got as far as its lock, and the file is still
  // there for the next start to meet.
  ASSERT_TRUE(fs::exists(dir / ".lock"));
  const Testing::CommandResult next = Testing::RunCommand(Game(dir, "--seconds 2 --seed 1") + " 2>&1");
  EXPECT_EQ(next.status, 0) << next.out;
}

}  // namespace
