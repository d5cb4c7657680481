#pragma once
// The scratch folders that `simulate` (one career or several) and `--level` make under the system's temporary folder.
// Each name carries the process id that made it, so a later start can tell which ones a killed
// run left behind.
#include <filesystem>
#include <string_view>

namespace App {

/// Makes `<tmp>/dumbbell-dash-<kind>-<pid>-XXXXXX`; throws std::runtime_error when it cannot.
std::filesystem::path MakeScratchFolder(std::string_view kind);
/// Removes the scratch folders of this user whose process is gone; returns how many.
int ClearStaleScratchFolders();

}  // namespace App
