// The game binary as a user or a script runs it.
#include <sys/wait.h>

#include <fstream>
#include <regex>
#include <string>

#include "support/ChildProcess.h"
#include "support/TestEngine.h"

namespace {

// Runs the built game as a child process through the shell and judges it by its exit status and
// printed text. The tests pass their arguments to one helper, which returns the status with both
// output streams merged, so a failed expectation can show what the game said. Refused arguments
// must give status 2 and exactly one line that ends in a newline. Runs that write to disk are
// pointed at temporary folders made by the test itself, so no test sees another's saved data.
struct RunResult {
  int status = -1;
  std::string output;  // stdout and stderr together
};

// The redirection stands after the caller's arguments, so stderr joins the stdout that RunCommand
// captures. The arguments go in unquoted: spaces split them, which lets one string carry several
// options.
RunResult RunGame(const std::string& args) {
  const Testing::CommandResult run = Testing::RunCommand(std::string(DD_GAME_BINARY) + " " + args + " 2>&1");
  return {run.status, run.out};
}

TEST(CommandLineTest, AHeadlessRunOfSixHundredFramesExitsCleanly) {
  Testing::TempDir dir;
  const RunResult r = RunGame("--headless --frames 600 --seed 1 --data-dir " + dir.Path().string());
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(std::filesystem::exists(dir.Path() / "logs" / "game.log"));
}

TEST(CommandLineTest, BadArgumentsExitWithStatusTwoAndOneLineReason) {
  Testing::TempDir dir;
  const std::string data = " --data-dir " + dir.Path().string();
  // 18446744073709551616 is 2^64, one past the largest unsigned 64-bit number, so it covers
  // overflow where "-1" covers a sign and "1.5" a fraction.
  for (const std::string args : {"--frames abc", "--frames 0", "--seconds -1", "--seed x", "--seed -1",
                                 "--seed 18446744073709551616", "--seed 1.5", "--no-such-flag",
                                 "--packaged-dir /no/such/folder", "--scene NoSuchScene", "stray"}) {
    const RunResult r = RunGame("--headless" + data + " " + args);
    EXPECT_EQ(r.status, 2) << args << ": " << r.output;
    // Has to stop the test on empty output: size() - 1 would wrap round to npos, which find
    // returns too, and the one-line check below would pass.
    ASSERT_FALSE(r.output.empty()) << args;
    EXPECT_EQ(r.output.find('\n'), r.output.size() - 1) << args << ": more than one line: " << r.output;
  }
}

TEST(CommandLineTest, AnInputScriptItCannotPlayStopsTheStartWithStatusTwo) {
  Testing::TempDir dir;
  const auto script = dir.Path() / "taps.txt";
  const struct {
    std::string text;  // the script; empty: give the folder instead
    std::string reason;
  } cases[] = {
      {"0.5 down 0.5 0.5\nnan up 0.5 0.5\n", " line 2: \"nan\" is not a time in seconds"},
      {"0.5 down 0.5 0.5\n0.25 up 0.5 0.5\n", " line 2: time 0.25 is earlier than the line before (0.5)"},
      {"", ": is a folder, not a file"},
  };
  for (const auto& c : cases) {
    // The temporary stream closes at the end of this statement, so the script is on disk before
    // the game starts.
    std::ofstream(script) << c.text;
    const std::string path = c.text.empty() ? dir.Path().string() : script.string();
    const RunResult r = RunGame("--headless --frames 1 --data-dir " + dir.Path().string() + " --input-script " + path);
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find("dumbbell-dash: input script " + path + c.reason), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find('\n'), r.output.size() - 1) << "more than one line: " << r.output;
  }
}

// The seed the run logged, or empty.
std::string LoggedSeed(const std::string& output) {
  // The number is captured twice, as used and as the replay hint gives it. "with seed 42 (--seed
  // 42 replays it)" gives "42"; two different numbers count as no seed.
  std::smatch m;
  return std::regex_search(output, m, std::regex("with seed (\\d+) \\(--seed (\\d+) replays it\\)")) && m[1] == m[2]
             ? m[1].str()
             : std::string();
}

TEST(CommandLineTest, WithoutASeedEachStartDrawsItsOwnAndLogsIt) {
  Testing::TempDir dir;
  const std::string args = "--headless --frames 1 --data-dir " + dir.Path().string();
  const std::string first = LoggedSeed(RunGame(args).output), second = LoggedSeed(RunGame(args).output);
  ASSERT_FALSE(first.empty());
  EXPECT_NE(first, "1");
  EXPECT_NE(first, second) << "two starts drew the same seed";
  EXPECT_EQ(LoggedSeed(RunGame(args + " --seed " + first).output), first);
  EXPECT_EQ(LoggedSeed(RunGame(args + " --seed 1").output), "1");
}

TEST(CommandLineTest, AuthorRefusesBadContentWithStatusTwoAndLeavesNoFileBehind) {
  namespace fs = std::filesystem;
  Testing::TempDir content, out;
  for (const auto& entry : fs::directory_iterator(DD_CONTENT_DIR)) fs::copy(entry.path(), content.Path() / entry.path().filename());
  const fs::path db = out.Path() / "Packaged" / "database_release.db";
  const std::string args = "author --content " + content.Path().string() + " --out " + db.string();

  const RunResult good = RunGame(args);
  EXPECT_EQ(good.status, 0) << good.output;
  EXPECT_TRUE(fs::exists(db));
  // Clears what the good build made, so that anything found there later comes from the bad one.
  fs::remove_all(out.Path() / "Packaged");

  // An upgrade type given as a number past the three types used to crash the build.
  std::ifstream in(content.Path() / "upgrades.json");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // 14 is the length of the name with both its quotes. If the content no longer holds it, find
  // returns npos and replace throws, so the test fails here rather than building unchanged
  // content.
  text.replace(text.find("\"UpgradeType1\""), 14, "7");
  std::ofstream(content.Path() / "upgrades.json") << text;
  const RunResult bad = RunGame(args);
  EXPECT_EQ(bad.status, 2) << bad.output;
  EXPECT_EQ(bad.output, "dumbbell-dash author: upgrades.json: upgrade type 1 (\"Speed\"): \"UpgradeType\" is 7; it must be from 0 to 2\n");
  EXPECT_TRUE(!fs::exists(out.Path() / "Packaged") || fs::is_empty(out.Path() / "Packaged"));
}

TEST(CommandLineTest, HelpListsTheOptions) {
  const RunResult r = RunGame("--help");
  EXPECT_EQ(r.status, 0);
  for (const char* option : {"--headless", "--frames", "--seconds", "--seed", "--data-dir", "--packaged-dir"})
    EXPECT_NE(r.output.find(option), std::string::npos) << option;
}

}  // namespace
