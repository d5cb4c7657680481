#pragma once
// Kill tests: the work runs in a forked child, which may end itself part-way with _exit.
#include <functional>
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

}  // namespace Testing
