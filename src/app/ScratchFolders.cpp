/*
 * Makes temporary folders whose names carry the maker's process id, and deletes those whose maker
 * is gone. The name is the only record: MakeScratchFolder writes it and OwnerOf reads it back for
 * ClearStaleScratchFolders, so the two must change together. A kind missing from kKinds would be
 * made but not cleared.
 */
#include "app/ScratchFolders.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include <fmt/format.h>

#include "platform/core/Log.h"

namespace App {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPrefix = "dumbbell-dash-";
constexpr std::string_view kKinds[] = {"simulate-", "preview-", "careers-"};

// The process id in "dumbbell-dash-<kind>-<pid>-XXXXXX", or 0 for any other name.
pid_t OwnerOf(std::string_view name) {
  if (!name.starts_with(kPrefix)) return 0;
  name.remove_prefix(kPrefix.size());
  for (std::string_view kind : kKinds) {
    if (!name.starts_with(kind)) continue;
    name.remove_prefix(kind.size());
    long pid = 0;
    const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), pid);
    // "dumbbell-dash-preview-4242-a1B2c3" is down to "4242-a1B2c3" here and gives 4242; digits
    // with no dash after them give 0.
    if (ec != std::errc() || end == name.data() || end == name.data() + name.size() || *end != '-' || pid <= 0)
      return 0;
    return static_cast<pid_t>(pid);
  }
  return 0;
}

}  // namespace

fs::path MakeScratchFolder(std::string_view kind) {
  std::error_code ec;
  const fs::path tmp = fs::temp_directory_path(ec);
  std::string pattern = (tmp / fmt::format("{}{}-{}-XXXXXX", kPrefix, kind, getpid())).string();
  // mkdtemp fills in the X's inside `pattern` itself, so the string returned is the folder's real
  // path.
  if (ec || !mkdtemp(pattern.data()))
    throw std::runtime_error("cannot make a scratch folder under " + (ec ? std::string("the temporary folder") : tmp.string()));
  return pattern;
}

int ClearStaleScratchFolders() {
  std::error_code ec;
  const fs::path tmp = fs::temp_directory_path(ec);
  if (ec) return 0;
  int cleared = 0;
  for (fs::directory_iterator it(tmp, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const pid_t owner = OwnerOf(name);
    if (!owner) continue;
    // Only real folders of this user whose process no longer exists (a live one, or a reused
    // number, keeps its folder).
    struct stat info {};
    if (::lstat(it->path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) continue;
    // Signal 0 only tests for the process. ESRCH alone proves it gone; EPERM means it runs under
    // another user.
    if (::kill(owner, 0) == 0 || errno != ESRCH) continue;
    // A code of its own: a failed removal stored in `ec` would end the loop.
    std::error_code removed;
    fs::remove_all(it->path(), removed);
    if (!removed) {
      ++cleared;
      Platform::Debug::Log("Removed the scratch folder {} of a run that was stopped", it->path().string());
    }
  }
  return cleared;
}

}  // namespace App
