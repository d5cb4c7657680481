#pragma once
// Whether the player's progress is reaching the disk. A write the disk refuses (full, failing)
// is reported here instead of stopping the game; the game goes on, tries again at its next save,
// and shows the player that progress is not being saved until a write gets through. In the
// browser the storage is the page's copy of the data folder, and a refused copy is a refused write.
#include <string>
#include <string_view>

namespace Platform::SaveHealth {

/// A write of `what` ("the saved game", "the settings") did not reach the disk, for `why`.
/// Named in the log once, until `what` is saved again. Safe from any thread.
void ReportFailed(std::string_view what, std::string_view why);
/// A write of `what` reached the disk (in the browser, once the page's next copy of the data folder has). Safe from any thread.
void ReportSaved(std::string_view what);
/// True while no refused write waits for a later one to succeed.
bool ProgressSaved();
/// What is not being saved and why ("the saved game: database or disk is full"), or empty.
std::string Problem();

}  // namespace Platform::SaveHealth
