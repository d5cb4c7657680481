/*
 * Runs work in a second process and collects its exit status together with what it sent back
 * through a pipe.
 */
#include "support/ChildProcess.h"

#include <array>
#include <cstdio>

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
    // Leaves without running the exit handlers or flushing the stdio buffers that the child
    // inherited from the test process.
    _exit(result.status);
  }
  // The parent has to drop its own write end, or the read below would wait forever for a child
  // that ended without writing.
  close(fds[1]);
  long steps = 0;
  [[maybe_unused]] auto got = read(fds[0], &steps, sizeof steps);
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, steps};
}

CommandResult RunCommand(const std::string& command) {
  CommandResult r;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return r;
  std::array<char, 4096> buffer{};
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) r.out.append(buffer.data(), n);
  const int status = pclose(pipe);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

}  // namespace Testing
