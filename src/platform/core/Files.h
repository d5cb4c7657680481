#pragma once
// Whole-file reads of what ships with the game and atomic writes into the data folder. Packaged
// files go through SDL's file access, which on Android reads from inside the installed package.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Files {

/// A file that could not be read or written, with the path and the reason.
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The path SDL opens for a URL-style path: "file://P" gives P, "jar:file://...!/assets/N" gives N
/// (an asset of the package); anything else throws FileError.
std::string SdlPathOf(std::string_view url);
/// Every byte of the file at a URL-style path; throws FileError when it cannot be read.
std::vector<char> ReadPackagedFile(std::string_view url);
/// Writes `bytes` to `<target>.partial`, flushes it to the disk and renames it over `target`; on any
/// failure the partial file is removed and FileError thrown, so `target` is the old file or the new.
void WriteFileAtomically(const std::filesystem::path& target, const std::vector<char>& bytes);
/// Flushes a written file to the disk (before it is renamed into place); false when that failed.
bool SyncToDisk(const std::filesystem::path& file);
/// Every byte of a file of the data folder or the command line, read without blocking: throws
/// FileError ("<file>: <reason>") when it is not a plain file (a folder, a FIFO, a device) or holds more than `maxBytes`.
std::string ReadPlainFile(const std::filesystem::path& file, size_t maxBytes);
/// Moves `file` aside to `<file><suffix>` (then `.2`, `.3` ... when taken), whatever kind of file it
/// is; returns the new name, or an empty path when it could not be moved.
std::filesystem::path MoveAside(const std::filesystem::path& file, std::string_view suffix);
/// Makes the folder `folder`; whatever else has its name (a file, a link to one) is moved aside to
/// `<folder>.stale` first. Returns where that went, or an empty path when nothing was in the way.
std::filesystem::path MakeFolder(const std::filesystem::path& folder);

}  // namespace Platform::Files
