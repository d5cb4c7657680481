/*
 * Holds the data and packaged folders in function-local statics, filled with defaults on first use
 * and replaced by the setters. The getters return references, so a caller that keeps one sees
 * later changes.
 */
#include "platform/core/Paths.h"

#include <cstdlib>

namespace Platform::Paths {

namespace fs = std::filesystem;

namespace {
fs::path& DataDirRef() {
  static fs::path dir = DefaultDataDir();
  return dir;
}
fs::path& PackagedDirRef() {
  static fs::path dir = DefaultPackagedDir();
  return dir;
}
}  // namespace

const fs::path& DataDir() { return DataDirRef(); }
const fs::path& PackagedDir() { return PackagedDirRef(); }
void SetDataDir(fs::path dir) { DataDirRef() = std::move(dir); }
void SetPackagedDir(fs::path dir) { PackagedDirRef() = std::move(dir); }

fs::path DefaultDataDir() {
  // An empty variable counts as unset, here and for HOME below.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "dumbbell-dash";
  if (const char* home = std::getenv("HOME"); home && *home)
    return fs::path(home) / ".local" / "share" / "dumbbell-dash";
  return fs::current_path() / "dumbbell-dash-data";
}

fs::path ExecutableDir() {
  std::error_code ec;
  // On Linux this link names the running binary; if it cannot be read, the current folder is used.
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path() : exe.parent_path();
}

fs::path DefaultPackagedDir() { return ExecutableDir() / "Packaged"; }

}  // namespace Platform::Paths
