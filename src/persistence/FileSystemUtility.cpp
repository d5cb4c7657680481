#include "persistence/FileSystemUtility.h"

#include <stdexcept>
#include <vector>

#include "platform/core/Device.h"
#include "platform/core/Files.h"
#include "platform/core/Paths.h"

namespace Selvarin::Database::FileSystemUtility {

namespace fs = std::filesystem;
using Platform::DevicePlatform;

namespace {

DevicePlatform CurrentPlatform() { return Platform::Device::Facts().platform; }

// What the platform reports as the application's data location: the packaged folder's parent on
// desktop, the installed package on phones (the shell points PackagedDir at it).
std::string DataPath() { return Platform::Paths::PackagedDir().string(); }

constexpr const char* kUnknownPlatform = "Check the ifs above.";

}  // namespace

std::string GetPackagedFileUrl(std::string_view fileName) {
  const std::string name(fileName);
  switch (CurrentPlatform()) {
    case DevicePlatform::Editor:
    case DevicePlatform::Desktop: return "file://" + (Platform::Paths::PackagedDir() / name).string();
    case DevicePlatform::Android: return "jar:file://" + DataPath() + "!/assets/" + name;
    case DevicePlatform::IPhone: return "file://" + DataPath() + "/Raw/" + name;
  }
  throw std::runtime_error(kUnknownPlatform);
}

std::string GetPackagedFilePath(std::string_view fileName) {
  const std::string name(fileName);
  switch (CurrentPlatform()) {
    case DevicePlatform::Editor: return "Assets/Packaged/" + name;
    case DevicePlatform::Desktop: return (Platform::Paths::PackagedDir() / name).string();
    case DevicePlatform::Android: return DataPath() + "!/assets/" + name;
    case DevicePlatform::IPhone: return DataPath() + "/Raw/" + name;
  }
  throw std::runtime_error(kUnknownPlatform);
}

fs::path GetPersistantPath(std::string_view fileName) {
  if (CurrentPlatform() == DevicePlatform::Editor) return fs::path("Assets/Packaged") / std::string(fileName);
  return Platform::Paths::DataDir() / std::string(fileName);
}

void CopyFileToPersistantPath(std::string_view filePath, const fs::path& persistantPath) {
  std::vector<char> bytes;
  try {
    bytes = Platform::Files::ReadPackagedFile(filePath);
    if (bytes.empty()) throw Platform::Files::FileError(std::string(filePath) + " is empty");
  } catch (const Platform::Files::FileError& e) {
    throw std::runtime_error(std::string("Packaged file could not be read: network or protocol error (") + e.what() + ")");
  }
  // Written beside the target and renamed over it, so a kill or a full disk mid-copy never leaves
  // a half file that a later start would take for the player's database.
  Platform::Files::WriteFileAtomically(persistantPath, bytes);
}

}  // namespace Selvarin::Database::FileSystemUtility
