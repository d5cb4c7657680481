/*
 * Checks the text format of touch scripts through ParseInputScript and LoadInputScript: which
 * events a good script gives, and the exact wording of each refusal. The parsing tests feed
 * strings through a small stream helper and need no disk, while the loading test prepares awkward
 * paths and hands them to the loader. Errors are compared by their whole what() text, so rewording
 * a message means changing the tables here too.
 */
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/input/InputScript.h"
#include "support/TestEngine.h"

using Platform::InputScriptError;
using Platform::ParseInputScript;
using Action = Platform::ScriptedTouch::Action;

namespace {

// The name is just a label for error messages and no file is opened under it; the messages
// expected below repeat it.
Platform::InputScript Parse(const std::string& text) {
  std::istringstream in(text);
  return ParseInputScript(in, "taps.txt");
}

}  // namespace

TEST(InputScript, ReadsEventsSkippingBlankLinesAndComments) {
  // Four of these seven lines give no event, among them an indented comment and a line of spaces
  // and a tab. The carriage return after the move must not count as part of the number or as an
  // extra word.
  const auto script = Parse(
      "# start the run\n"
      "\n"
      "0.5 down 0.5 0.75\n"
      "   \t\n"
      "  # steer right\n"
      "0.6 move 0.8 0.75\r\n"
      "1 up 0.8 0.75\n");
  // Stops the test here on a wrong count, since the indexing below would run past the end.
  ASSERT_EQ(script.events.size(), 3u);
  EXPECT_DOUBLE_EQ(script.events[0].time, 0.5);
  EXPECT_EQ(script.events[0].action, Action::Down);
  EXPECT_FLOAT_EQ(script.events[0].y, 0.75f);
  EXPECT_EQ(script.events[1].action, Action::Move);
  EXPECT_FLOAT_EQ(script.events[1].x, 0.8f);
  EXPECT_EQ(script.events[2].action, Action::Up);
  EXPECT_DOUBLE_EQ(script.events[2].time, 1.0);
}

TEST(InputScript, MalformedLineNamesFileLineAndProblem) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"0 down 0.5 0.5\nsoon up 0.5 0.5\n", "input script taps.txt line 2: \"soon\" is not a time in seconds"},
      {"# x\n0 tap 0.5 0.5\n", "input script taps.txt line 2: \"tap\" is not down, move or up"},
      {"0 down 0.5\n", "input script taps.txt line 1: expected <seconds> <down|move|up> <x> <y>"},
      {"0 down 1.5 0.5\n", "input script taps.txt line 1: x \"1.5\" is not a fraction from 0 to 1"},
      {"0 down 0.5 -0.1\n", "input script taps.txt line 1: y \"-0.1\" is not a fraction from 0 to 1"},
      {"0 down 0.5 0.5 7\n", "input script taps.txt line 1: unexpected \"7\" after the y value"},
      {"1 down 0.5 0.5\n0.5 up 0.5 0.5\n", "input script taps.txt line 2: time 0.5 is earlier than the line before (1)"},
      {"\n\n0 move 0.5 0.5\n", "input script taps.txt line 3: move without a down before it"},
      {"0 down 0.5 0.5\n1 down 0.5 0.5\n", "input script taps.txt line 2: down while the finger is already down"},
      {"-1 down 0.5 0.5\n", "input script taps.txt line 1: \"-1\" is not a time in seconds"},
      // Not numbers at all: a nan time never comes and silenced every later line.
      {"nan down 0.5 0.5\n", "input script taps.txt line 1: \"nan\" is not a time in seconds"},
      {"0 down 0.5 0.5\ninf up 0.5 0.5\n", "input script taps.txt line 2: \"inf\" is not a time in seconds"},
      {"0 down 0.5 0.5\n1e999 up 0.5 0.5\n", "input script taps.txt line 2: \"1e999\" is not a time in seconds"},
      {"0 down nan 0.5\n", "input script taps.txt line 1: x \"nan\" is not a fraction from 0 to 1"},
      {"0 down 0.5 -inf\n", "input script taps.txt line 1: y \"-inf\" is not a fraction from 0 to 1"},
  };
  for (const Case& c : cases) {
    try {
      Parse(c.text);
      // Reached when Parse returns without throwing. It records the failure and lets the loop go
      // on to the remaining rows.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const InputScriptError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(InputScript, AMissingFileOrOneThatIsNotAPlainFileIsAClearError) {
  const std::string folder = std::filesystem::temp_directory_path().string();
  Testing::TempDir dir;
  // A FIFO with no writer and an endless device would hold the start for ever.
  const std::string fifo = (dir.Path() / "taps.fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string huge = (dir.Path() / "huge.txt").string();
  // Creates the empty file that resize_file needs and closes it at once. With parentheses in place
  // of braces this would declare a variable named huge.
  std::ofstream{huge};
  std::filesystem::resize_file(huge, Platform::kMaxInputScriptBytes + 1);
  const std::pair<std::string, std::string> cases[] = {
      {"/nonexistent/taps.txt", "input script /nonexistent/taps.txt: cannot be read (No such file or directory)"},
      {folder, "input script " + folder + ": is a folder, not a file"},
      {fifo, "input script " + fifo + ": is not a plain file"},
      {"/dev/zero", "input script /dev/zero: is not a plain file"},
      {huge, "input script " + huge + ": holds 67108865 bytes, more than the 67108864 it may hold"},
  };
  for (const auto& [path, message] : cases) {
    try {
      Platform::LoadInputScript(path);
      ADD_FAILURE() << "no error for " << path;
    } catch (const InputScriptError& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
  }
}
