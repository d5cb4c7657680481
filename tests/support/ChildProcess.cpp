#include "support/ChildProcess.h"

#include <sys/wait.h>
#include <unistd.h>

namespace Testing {

std::pair<int, long> RunInChild(const std::function<ChildResult()>& work) {
  int fds[2];
  if (pipe(fds) != 0) return {-1, 0};
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    const ChildResult result = work();
    [[maybe_unused]] auto written = write(fds[1], &result.steps, sizeof result.steps);
    _exit(result.status);
  }
  close(fds[1]);
  long steps = 0;
  [[maybe_unused]] auto got = read(fds[0], &steps, sizeof steps);
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, steps};
}

}  // namespace Testing
