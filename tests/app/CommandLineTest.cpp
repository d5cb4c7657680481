// The game binary as a user or a script runs it.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

#include "support/TestEngine.h"

namespace {

struct RunResult {
  int status = -1;
  std::string output;  // stdout and stderr together
};

RunResult RunGame(const std::string& args) {
  RunResult r;
  const std::string command = std::string(DD_GAME_BINARY) + " " + args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return r;
  std::array<char, 4096> buffer{};
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) r.output.append(buffer.data(), n);
  const int status = pclose(pipe);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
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
  for (const std::string args : {"--frames abc", "--frames 0", "--seconds -1", "--seed x", "--no-such-flag",
                                 "--packaged-dir /no/such/folder", "--scene NoSuchScene", "stray"}) {
    const RunResult r = RunGame("--headless" + data + " " + args);
    EXPECT_EQ(r.status, 2) << args << ": " << r.output;
    ASSERT_FALSE(r.output.empty()) << args;
    EXPECT_EQ(r.output.find('\n'), r.output.size() - 1) << args << ": more than one line: " << r.output;
  }
}

TEST(CommandLineTest, HelpListsTheOptions) {
  const RunResult r = RunGame("--help");
  EXPECT_EQ(r.status, 0);
  for (const char* option : {"--headless", "--frames", "--seconds", "--seed", "--data-dir", "--packaged-dir"})
    EXPECT_NE(r.output.find(option), std::string::npos) << option;
}

}  // namespace
