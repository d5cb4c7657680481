#pragma once
// Keeps the player's save safe from a damaged file: a last good copy made after a start that
// reached the menu, a quick check of the save before it opens, and the way back when it fails.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Selvarin::Database {

class MainDataService;

namespace Sqlite {
class Database;
}

namespace SaveGuard {

/// Beside "database.db": the copy made after the last start that reached the menu.
inline constexpr const char* kLastGoodName = "database.db.good";
/// A damaged save is moved to this name (".bad.2", ".bad.3" ... when taken), never deleted.
inline constexpr const char* kBadSuffix = ".bad";

/// What is wrong with the save file, or nothing when it is sound or does not exist.
std::optional<std::string> FindDamage(const std::filesystem::path& file);
/// Run before the save opens: a damaged save is moved aside and the last good copy put in its
/// place (or, with none, the packaged database is copied as on a first start). Returns what the
/// player should be told, or nothing when the save was sound.
std::optional<std::string> CheckBeforeOpening(const std::filesystem::path& file);
/// Copies the open save, as it is at the call, into the last good copy with SQLite's backup,
/// renamed into place whole, with the settings' level counters that go with it; on the disk
/// writer's thread when the save commits through its log (a refusal is then logged there).
/// Refused while this start's save holds a player partly made afresh and the good copy holds
/// more progress.
void KeepLastGoodCopy(MainDataService& db);
/// Copies the open save, as it is, beside it as ".bad" (".bad.2" ... when taken); returns the name.
std::string KeepDamagedCopy(MainDataService& db);
/// The settings' level counters from the good copy attached to `db` as `schema`, when it has them.
void TakeLevelCountersFrom(Sqlite::Database& db, std::string_view schema);
/// The settings' level counters back to their defaults, for a player level made afresh.
void ClearLevelCounters();
/// Adds to what the player is told about this start's repairs.
void AddNotice(const std::string& text);
/// This start had to make part of the player's progress afresh (a repair with nothing to go back to).
void NoteProgressRebuilt();
/// What this start's check told the player, until taken (the dialog shows it once).
std::optional<std::string> TakeNotice();

}  // namespace SaveGuard
}  // namespace Selvarin::Database
