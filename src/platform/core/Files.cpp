/*
 * Loads whole files into memory and replaces files by way of a temporary neighbour. Packaged URLs
 * are first turned into paths SDL can open, while data files go through POSIX descriptors with
 * checks on kind and size. Failed reads and atomic writes throw FileError, but syncing and moving
 * aside answer through their return values. No state is kept between calls.
 */
#include "platform/core/Files.h"

#include <SDL_rwops.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif
#include <fmt/format.h>

namespace Platform::Files {

namespace fs = std::filesystem;

std::string SdlPathOf(std::string_view url) {
  constexpr std::string_view kFile = "file://";
  constexpr std::string_view kJar = "jar:file://";
  constexpr std::string_view kAssets = "!/assets/";
  if (url.starts_with(kFile)) return std::string(url.substr(kFile.size()));
  // An archive URL with nothing after "!/assets/" falls through to the throw, so it never yields
  // an empty asset name.
  if (url.starts_with(kJar)) {
    // SDL reads a relative path on Android from the package's assets folder.
    if (const auto at = url.find(kAssets); at != std::string_view::npos && at + kAssets.size() < url.size())
      return std::string(url.substr(at + kAssets.size()));
  }
  throw FileError("Not a path to a packaged file: " + std::string(url));
}

std::vector<char> ReadPackagedFile(std::string_view url) {
  const std::string path = SdlPathOf(url);
  std::unique_ptr<SDL_RWops, int (*)(SDL_RWops*)> file(SDL_RWFromFile(path.c_str(), "rb"), SDL_RWclose);
  if (!file) throw FileError("Cannot open " + path + ": " + SDL_GetError());
  std::vector<char> bytes;
  char chunk[64 * 1024];
  while (true) {
    const size_t got = SDL_RWread(file.get(), chunk, 1, sizeof chunk);
    if (got == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  // SDL_RWread reports an error and the end of the file alike; the size tells them apart.
  const Sint64 size = SDL_RWsize(file.get());
  if (size < 0 || static_cast<Sint64>(bytes.size()) != size) throw FileError("Cannot read " + path);
  return bytes;
}

// A read-only descriptor is enough for fsync and also opens folders, which WriteFileAtomically
// relies on to flush a directory entry.
bool SyncToDisk(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
#ifdef __EMSCRIPTEN__
  // The browser's files live in memory: the page copies the data folder into its storage.
  EM_ASM({ if (Module.ddPersist) Module.ddPersist(); });
#endif
  return synced;
}

std::string ReadPlainFile(const fs::path& file, size_t maxBytes) {
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer that never comes.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) throw FileError(file.string() + ": cannot be read (" + std::strerror(errno) + ")");
  // Closes the descriptor before throwing, as no object owns it. The message is built before the
  // call, so errno is read before close can change it.
  const auto fail = [&](const std::string& why) {
    ::close(fd);
    throw FileError(file.string() + ": " + why);
  };
  struct stat info {};
  if (::fstat(fd, &info) != 0) fail(std::string("cannot be read (") + std::strerror(errno) + ")");
  if (S_ISDIR(info.st_mode)) fail("is a folder, not a file");
  if (!S_ISREG(info.st_mode)) fail("is not a plain file");
  // Checked before the reserve below, so an oversized file is refused without allocating room for
  // it; exactly maxBytes passes.
  if (static_cast<uint64_t>(info.st_size) > maxBytes)
    fail(fmt::format("holds {} bytes, more than the {} it may hold", info.st_size, maxBytes));
  std::string bytes;
  bytes.reserve(static_cast<size_t>(info.st_size));
  char chunk[64 * 1024];
  while (true) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n < 0) fail(std::string("cannot be read (") + std::strerror(errno) + ")");
    if (n == 0) break;
    // A file that grows while it is read is held to the same limit.
    if (bytes.size() + static_cast<size_t>(n) > maxBytes)
      fail(fmt::format("holds more than the {} bytes it may hold", maxBytes));
    bytes.append(chunk, static_cast<size_t>(n));
  }
  ::close(fd);
  return bytes;
}

fs::path MoveAside(const fs::path& file, std::string_view suffix) {
  std::error_code ec;
  fs::path aside = file;
  aside += std::string(suffix);
  // symlink_status looks at the name itself, so a dangling link counts as taken too; rename would
  // otherwise replace it. With "a.stale" and "a.stale.2" present, the loop ends at "a.stale.3".
  for (int n = 2; fs::exists(fs::symlink_status(aside, ec)); ++n) {
    aside = file;
    aside += fmt::format("{}.{}", suffix, n);
  }
  fs::rename(file, aside, ec);
  return ec ? fs::path() : aside;
}

fs::path MakeFolder(const fs::path& folder) {
  std::error_code ec;
  fs::path aside;
  // The first test sees a link itself and the second follows it: a link to a folder stays in use,
  // while a dangling one is moved aside to free the name.
  if (fs::exists(fs::symlink_status(folder, ec)) && !fs::is_directory(folder, ec)) aside = MoveAside(folder, ".stale");
  fs::create_directories(folder, ec);
  return aside;
}

void WriteFileAtomically(const fs::path& target, const std::vector<char>& bytes) {
  // Sits beside the target so that the rename stays within one folder and can replace the old file
  // in a single step.
  fs::path partial = target;
  partial += ".partial";
  const auto fail = [&](const std::string& why) {
    std::error_code ignored;
    fs::remove(partial, ignored);
    throw FileError("Cannot write " + target.string() + ": " + why);
  };
  std::error_code ec;
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  if (ec) fail(ec.message());
  const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) fail(std::strerror(errno));
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write of zero bytes sets no errno, so it is reported as a full disk instead of being
    // retried forever.
    if (n <= 0) {
      const int error = n < 0 ? errno : ENOSPC;
      ::close(fd);
      fail(std::strerror(error));
    }
    done += static_cast<size_t>(n);
  }
  const bool synced = ::fsync(fd) == 0 || errno == EINVAL;  // EINVAL: a file that cannot be synced
  // Saved because the close below may overwrite errno. That close comes first in its condition, so
  // it runs even when the sync failed.
  const int syncError = errno;
  if (::close(fd) != 0 || !synced) fail(std::strerror(synced ? errno : syncError));
  fs::rename(partial, target, ec);
  if (ec) fail(ec.message());
  SyncToDisk(target.has_parent_path() ? target.parent_path() : fs::path("."));  // the rename itself
}

}  // namespace Platform::Files
