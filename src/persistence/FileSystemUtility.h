#pragma once
// Where the packaged and the persistent files live, and the copy between them.
#include <filesystem>
#include <string>
#include <string_view>

namespace Selvarin::Database::FileSystemUtility {

/// The packaged file as a URL-style path ("file://..." on desktop).
std::string GetPackagedFileUrl(std::string_view fileName);
/// The packaged file as a plain path.
std::string GetPackagedFilePath(std::string_view fileName);
/// The file in the persistent data folder.
std::filesystem::path GetPersistantPath(std::string_view fileName);
/// Reads the whole file at the URL-style path and writes it to persistantPath, replacing it.
void CopyFileToPersistantPath(std::string_view filePath, const std::filesystem::path& persistantPath);

}  // namespace Selvarin::Database::FileSystemUtility
