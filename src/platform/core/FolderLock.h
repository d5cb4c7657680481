#pragma once
// One game per data folder: an OS lock on a file in the folder, held for the life of the process
// and released by the OS when the process dies, however it dies.
#include <filesystem>
#include <optional>
#include <string>

namespace Platform {

class FolderLock {
 public:
  /// Name of the lock file inside the data folder.
  static constexpr const char* kFileName = ".lock";

  /// Locks `folder`, or says why not: another process holds it, or the lock file cannot be made.
  static std::optional<FolderLock> Take(const std::filesystem::path& folder, std::string& whyNot);
  FolderLock(FolderLock&& other) noexcept;
  FolderLock& operator=(FolderLock&&) = delete;
  FolderLock(const FolderLock&) = delete;
  ~FolderLock();

 private:
  explicit FolderLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace Platform
