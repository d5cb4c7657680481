#pragma once
// The two folders the game reads and writes.
#include <filesystem>

namespace Platform::Paths {

/// The persistent data folder (database, settings, logs, analytics).
const std::filesystem::path& DataDir();
/// What ships with the game (Packaged/ beside the binary by default).
const std::filesystem::path& PackagedDir();
void SetDataDir(std::filesystem::path dir);
void SetPackagedDir(std::filesystem::path dir);

/// $XDG_DATA_HOME/dumbbell-dash, else ~/.local/share/dumbbell-dash.
std::filesystem::path DefaultDataDir();
/// Packaged/ in the folder of the running executable.
std::filesystem::path DefaultPackagedDir();
/// Folder of the running executable.
std::filesystem::path ExecutableDir();

}  // namespace Platform::Paths
