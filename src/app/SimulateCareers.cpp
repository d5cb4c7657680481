/*
 * Plays several careers as child processes of this same program and merges their JSON, or merges
 * JSON files that earlier runs wrote. RunSimulateCareers starts the children through Spawn,
 * collects their exit statuses, then reads each one's output file from a scratch folder.
 * RunSimulateMerge reads the given files instead, and both end in Report, which writes to stdout
 * and draws the chart. Reasons for failure go to stderr, so JSON on stdout stays parseable.
 */
#include "app/SimulateCareers.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include <fmt/format.h>

#include "app/ScratchFolders.h"
#include "app/SimulateFigures.h"

// posix_spawn takes the environment explicitly; this hands the children the parent's own.
extern char** environ;

namespace App {

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot be read");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Prints the merged careers as JSON or a line each and one over them all, and draws the chart.
// `timing` ends the last line (empty for a merge, whose careers ran elsewhere).
bool Report(const AppOptions& options, const std::vector<Career>& careers, const std::string& timing) {
  if (options.simulateJson) {
    std::cout << CareersJson(careers) << "\n";
  } else {
    for (const Career& c : careers) std::cout << fmt::format("career seed {}: {}\n", c.seed, SummaryLine(c.races));
    std::cout << fmt::format("all {} careers: {}{}\n", careers.size(), SummaryLine(AllRaces(careers)), timing);
  }
  if (options.simulatePlot.empty()) return true;
  // Merged files come in the order they were given, so the range is searched for: seeds 9, 3, 5
  // read "seeds 3 to 9".
  uint64_t first = careers.empty() ? 0 : careers.front().seed, last = first;
  for (const Career& c : careers) {
    first = std::min(first, c.seed);
    last = std::max(last, c.seed);
  }
  std::ofstream svg(options.simulatePlot);
  svg << SimulationSvg(fmt::format("{} careers, seeds {} to {}", careers.size(), first, last), AllRaces(careers));
  if (svg) return true;
  std::cerr << "dumbbell-dash simulate: cannot write " << options.simulatePlot.string() << "\n";
  return false;
}

// One career played by a run of this program: its output and its errors go to files.
struct CareerRun {
  uint64_t seed = 0;
  fs::path out, err;
  pid_t pid = 0;
  // Stays -1 until the child is reaped, and is -1 as well when a signal ended it.
  int status = -1;
};

pid_t Spawn(const fs::path& program, const std::vector<std::string>& args, const CareerRun& run) {
  std::vector<char*> argv;
  // The pointers reach into `args`, which must stay unchanged until posix_spawn returns.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, run.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&files, STDERR_FILENO, run.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  // posix_spawn returns the error number instead of setting errno, hence strerror(failed) below.
  const int failed = posix_spawn(&pid, program.c_str(), &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  if (failed) throw std::runtime_error("cannot start " + program.string() + ": " + std::strerror(failed));
  return pid;
}

}  // namespace

int RunSimulateCareers(const AppOptions& options) {
  const auto wallStart = std::chrono::steady_clock::now();
  std::error_code ec;
  // The link names the running binary whatever argv[0] or the working folder is. When it cannot be
  // read, `self` is empty, no scratch folder is made and the command ends with status 1.
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  fs::path scratch;
  try {
    if (!self.empty()) scratch = MakeScratchFolder("careers");
  } catch (const std::exception&) {
  }
  if (scratch.empty()) {
    std::cerr << "dumbbell-dash simulate: cannot run careers side by side here (no program path or scratch folder)\n";
    return 1;
  }
  std::vector<CareerRun> runs(static_cast<size_t>(options.simulateCareers));
  std::string failures;
  size_t next = 0, running = 0;
  try {
    for (size_t i = 0; i < runs.size(); ++i) {
      runs[i].seed = options.seed + i;
      runs[i].out = scratch / fmt::format("career-{}.json", runs[i].seed);
      runs[i].err = scratch / fmt::format("career-{}.err", runs[i].seed);
    }
    // Fills the free slots, then blocks until one child ends. With --seed 7 --careers 3 --jobs 2,
    // seeds 7 and 8 start at once and 9 starts when either of them is done.
    while (next < runs.size() || running > 0) {
      for (; next < runs.size() && running < static_cast<size_t>(options.simulateJobs); ++next, ++running) {
        CareerRun& run = runs[next];
        // --careers is left out, so the child takes RunSimulate's single-career path instead of
        // starting children of its own. --json is what CareerFromJson reads back.
        std::vector<std::string> args = {self.string(), "simulate", "--races", std::to_string(options.simulateRaces), "--json",
                                         "--seed", std::to_string(run.seed)};
        // A career of its own folder: the given one holds one folder per seed.
        if (!options.dataDir.empty()) args.insert(args.end(), {"--data-dir", (options.dataDir / fmt::format("career-{}", run.seed)).string()});
        if (!options.packagedDir.empty()) args.insert(args.end(), {"--packaged-dir", options.packagedDir.string()});
        run.pid = Spawn(self, args, run);
      }
      int status = 0;
      // Waits for any child, since careers end in no fixed order; the loop below finds the career
      // by its process id.
      const pid_t done = waitpid(-1, &status, 0);
      if (done < 0) throw std::runtime_error(std::string("waiting for the careers failed: ") + std::strerror(errno));
      for (CareerRun& run : runs)
        if (run.pid == done) {
          run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
          --running;
        }
    }
  } catch (const std::exception& e) {
    std::cerr << "dumbbell-dash simulate: " << e.what() << "\n";
    // Children already started are not stopped but waited for, because their output files lie in
    // the folder removed next. A pid of 0 marks a career that was not started.
    for (const CareerRun& run : runs)
      if (run.pid > 0 && run.status < 0) waitpid(run.pid, nullptr, 0);
    fs::remove_all(scratch, ec);
    return 1;
  }
  const double wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();

  // A career that got stuck still printed its races so far; they are merged with the rest.
  std::vector<Career> careers;
  // Counts only careers with exit status 0 and readable output. A stuck career can be in `careers`
  // and in `failures` at once, so this may be smaller than careers.size().
  size_t finished = 0;
  for (const CareerRun& run : runs) {
    std::string problem;
    try {
      careers.push_back(CareerFromJson(ReadFile(run.out)));
    } catch (const std::exception& e) {
      problem = e.what();
    }
    if (run.status == 0 && problem.empty()) {
      ++finished;
      continue;
    }
    std::string reason;
    try {
      reason = ReadFile(run.err);
    } catch (const std::exception&) {
    }
    while (!reason.empty() && reason.back() == '\n') reason.pop_back();
    failures += fmt::format("career seed {} (exit status {}): {}\n", run.seed, run.status,
                            reason.empty() ? "its output " + problem : reason);
  }
  // Everything needed from the files is in memory by now.
  fs::remove_all(scratch, ec);
  const bool written =
      Report(options, careers,
             fmt::format("; {} of {} careers finished in {} {} at a time: {:.1f} s, {:.2f} careers a second", finished,
                         runs.size(), options.simulateJobs, options.simulateJobs == 1 ? "process" : "processes", wallSeconds, wallSeconds > 0 ? double(finished) / wallSeconds : 0.0));
  std::cerr << failures;
  return failures.empty() && written ? 0 : 1;
}

int RunSimulateMerge(const AppOptions& options) {
  std::vector<Career> careers;
  // The first bad file ends the command before Report runs, so stdout gets no partial merge.
  for (const fs::path& file : options.simulateMerge) try {
      careers.push_back(CareerFromJson(ReadFile(file)));
    } catch (const std::exception& e) {
      std::cerr << "dumbbell-dash simulate: " << file.string() << ": " << e.what() << "\n";
      return 2;
    }
  try {
    return Report(options, careers, "") ? 0 : 1;
  } catch (const std::exception& e) {  // two files of the same career
    std::cerr << "dumbbell-dash simulate: " << e.what() << "\n";
    return 2;
  }
}

}  // namespace App
