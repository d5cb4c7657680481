#include "platform/core/FolderLock.h"

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "platform/core/Files.h"
#include "platform/core/Log.h"

#ifndef __EMSCRIPTEN__
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace Platform {

std::optional<FolderLock> FolderLock::Take(const std::filesystem::path& folder, std::string& whyNot) {
#ifdef __EMSCRIPTEN__
  // A browser tab owns its storage; there is no second process to keep out.
  (void)folder;
  (void)whyNot;
  return FolderLock(-1);
#else
  const std::filesystem::path file = folder / kFileName;
  // Anything but a plain file there (a folder, a link, a FIFO) would refuse every start for good:
  // it holds no lock of ours, so it goes aside and a fresh lock file takes its place.
  std::error_code ec;
  const auto kind = std::filesystem::symlink_status(file, ec).type();
  if (!ec && kind != std::filesystem::file_type::not_found && kind != std::filesystem::file_type::regular) {
    const std::filesystem::path aside = Files::MoveAside(file, ".stale");
    if (!aside.empty())
      Debug::LogError(fmt::format("The lock file {} was not a plain file; it is kept as {}", file.string(), aside.string()));
  }
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) {
    whyNot = fmt::format("the lock file {} cannot be opened: {}", file.string(), std::strerror(errno));
    return std::nullopt;
  }
  // flock, not fcntl: its lock belongs to this open file, so a second open in the same process
  // is refused as well, and the lock goes with the last descriptor when the process ends.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    whyNot = error == EWOULDBLOCK
                 ? fmt::format("the game is already running on the data folder {}; close it first, or start "
                               "this one with another --data-dir",
                               folder.string())
                 : fmt::format("the data folder {} cannot be locked: {}", folder.string(), std::strerror(error));
    return std::nullopt;
  }
  return FolderLock(fd);
#endif
}

FolderLock::FolderLock(FolderLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

FolderLock::~FolderLock() {
#ifndef __EMSCRIPTEN__
  if (fd_ >= 0) ::close(fd_);
#endif
}

}  // namespace Platform
