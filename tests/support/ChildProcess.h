#pragma once
// Other processes for tests: kill tests run their work in a forked child, which may end itself
// part-way with _exit; command tests run a shell command and read what it printed.
#include <functional>
#include <string>
#include <utility>

namespace Testing {

/// What a child's work hands back when it runs to its end: its exit status and the steps it counted.
struct ChildResult {
  int status = 0;
  long steps = 0;
};

/// Runs `work` in a forked child. Returns the child's exit status (-1 when it did not exit) and
/// the steps `work` reported; a child that ended itself before reporting gives 0 steps.
std::pair<int, long> RunInChild(const std::function<ChildResult()>& work);

/// What a shell command printed on its standard output, and its exit status (-1 when it did not exit).
struct CommandResult {
  int status = -1;
  std::string out;
};

/// Runs `command` through the shell and waits for it to end.
CommandResult RunCommand(const std::string& command);

}  // namespace Testing
