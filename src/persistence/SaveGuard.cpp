#include "persistence/SaveGuard.h"

#include <sqlite3.h>

#include <array>
#include <utility>

#include <fmt/format.h>

#include "persistence/MainDataService.h"
#include "persistence/Sqlite.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"

namespace Selvarin::Database::SaveGuard {

namespace fs = std::filesystem;

namespace {

std::optional<std::string>& Notice() {
  static std::optional<std::string> notice;
  return notice;
}

fs::path WithSuffix(const fs::path& file, std::string_view suffix) {
  fs::path out = file;
  out += std::string(suffix);
  return out;
}

// The tables every start reads; a file without them is some other database.
constexpr std::array kRequiredTables = {"CharacterDetail", "GameData", "AiDifficulty", "Level",      "Stage",
                                        "Upgrade",         "GameTheme", "PlatformDetail", "PlayerDetail"};

void RemoveQuietly(const fs::path& file) {
  std::error_code ignored;
  fs::remove(file, ignored);
}

/// Leftovers of a copy that a kill or a full disk stopped; the copy is made again when needed.
void RemovePartials(const fs::path& file) {
  for (const fs::path& f : {file, file.parent_path() / kLastGoodName}) {
    RemoveQuietly(WithSuffix(f, ".partial"));
    RemoveQuietly(WithSuffix(f, ".partial-journal"));
  }
}

/// Writes `source` into `target` through `<target>.partial` with SQLite's backup: `target` is
/// the old file or the whole new one, never a part.
void BackUp(sqlite3* source, const fs::path& target) {
  const fs::path partial = WithSuffix(target, ".partial");
  RemoveQuietly(partial);
  RemoveQuietly(WithSuffix(partial, "-journal"));
  sqlite3* copy = nullptr;
  int rc = sqlite3_open_v2(partial.c_str(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_backup* backup = sqlite3_backup_init(copy, "main", source, "main");
    if (!backup) {
      rc = sqlite3_errcode(copy);
    } else {
      rc = sqlite3_backup_step(backup, -1);
      const int finished = sqlite3_backup_finish(backup);
      rc = rc == SQLITE_DONE ? finished : rc;
    }
    // The pages carry the save's log mode; a copy is one plain file, opened read-only later.
    if (rc == SQLITE_OK) rc = sqlite3_exec(copy, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr);
  }
  const std::string why = copy ? sqlite3_errmsg(copy) : sqlite3_errstr(rc);
  const int closed = sqlite3_close(copy);
  std::error_code ec;
  if (rc == SQLITE_OK && closed == SQLITE_OK && Platform::Files::SyncToDisk(partial)) fs::rename(partial, target, ec);
  if (rc != SQLITE_OK || closed != SQLITE_OK || ec || fs::exists(partial)) {
    RemoveQuietly(partial);
    RemoveQuietly(WithSuffix(partial, "-journal"));
    throw Sqlite::Error(fmt::format("Cannot write {}: {}", target.string(), ec ? ec.message() : why));
  }
  Platform::Files::SyncToDisk(target.parent_path());
}

// SQLite's quick check of the whole file: "ok", or every problem it found.
std::string QuickCheck(Sqlite::Database& db) {
  std::string verdict;
  Sqlite::Statement check(db, "PRAGMA quick_check");
  while (check.Step()) verdict += (verdict.empty() ? "" : "; ") + check.Text(0);
  return verdict;
}

fs::path FreeBadName(const fs::path& file) {
  fs::path bad = WithSuffix(file, kBadSuffix);
  for (int n = 2; fs::exists(bad) || fs::is_symlink(bad); ++n) bad = WithSuffix(file, fmt::format("{}.{}", kBadSuffix, n));
  return bad;
}

}  // namespace

std::optional<std::string> FindDamage(const fs::path& file) {
  std::error_code ec;
  const auto status = fs::status(file, ec);
  if (!fs::exists(status)) return std::nullopt;
  if (fs::is_directory(status)) return "it is a folder, not a file";
  if (!fs::is_regular_file(status)) return "it is not a plain file";
  if (fs::file_size(file, ec) == 0) return "the file is empty";
  try {
    // Opened for writing so that SQLite can roll back a transaction a kill interrupted.
    Sqlite::Database db(file);
    if (const std::string verdict = QuickCheck(db); verdict != "ok") return "the integrity check failed: " + verdict;
    for (const char* table : kRequiredTables)
      if (!db.HasTable(table)) return fmt::format("it has no {} table, so it is not the game's database", table);
  } catch (const Sqlite::Error& e) {
    // A full disk (the log beside the save cannot be made) says nothing about the save itself.
    if (e.IsDiskRefusal()) {
      Platform::Debug::LogError(std::string("The saved game could not be checked: ") + e.what());
      return std::nullopt;
    }
    return std::string("it cannot be read as a database: ") + e.what();
  } catch (const std::exception& e) {
    return std::string("it cannot be read as a database: ") + e.what();
  }
  return std::nullopt;
}

std::optional<std::string> CheckBeforeOpening(const fs::path& file) {
  RemovePartials(file);
  const fs::path good = file.parent_path() / kLastGoodName;
  std::optional<fs::path> bad;
  if (const auto damage = FindDamage(file)) {
    bad = FreeBadName(file);
    Platform::Debug::LogError(fmt::format("The saved game {} is damaged ({}); it is kept as {}", file.string(), *damage,
                                          bad->string()));
    fs::rename(file, *bad);
  } else if (fs::exists(file)) {
    return std::nullopt;
  }
  // A journal or log without its file belongs to the damaged save, not to the copy that replaces
  // it: SQLite would play it back into that copy.
  const fs::path sideName = bad ? *bad : FreeBadName(file);
  for (const char* side : {"-journal", "-wal", "-shm"})
    if (const fs::path f = WithSuffix(file, side); fs::exists(f)) fs::rename(f, WithSuffix(sideName, side));
  if (!bad && !fs::exists(good)) return std::nullopt;  // a first start
  // Here the save is gone: moved aside just now, or by a start that was stopped before this step.
  const std::string kept =
      bad ? fmt::format(" The damaged file was kept as {}.", bad->filename().string()) : std::string();
  if (const auto goodDamage = FindDamage(good); fs::exists(good) && !goodDamage) {
    sqlite3* source = nullptr;
    if (sqlite3_open_v2(good.c_str(), &source, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
      sqlite3_close(source);
      throw Sqlite::Error("Cannot open the last good copy " + good.string());
    }
    try {
      BackUp(source, file);
    } catch (...) {
      sqlite3_close(source);
      throw;
    }
    sqlite3_close(source);
    Platform::Debug::LogError("The saved game was brought back from " + good.string());
    Notice() = "Your saved game could not be opened, so the game went back to your last good save." + kept;
  } else {
    if (goodDamage) Platform::Debug::LogError("The last good copy is damaged too (" + *goodDamage + ")");
    Notice() = "Your saved game could not be opened and there was no good copy of it, so the game starts afresh." + kept;
  }
  return Notice();
}

void KeepLastGoodCopy(MainDataService& db) {
  // The backup copies pages as they are: a save damaged since the start must not become the copy.
  Sqlite::Database& connection = db.GetConnection();
  connection.RefuseWriteIfDamaged();
  if (QuickCheck(connection) != "ok")
    throw Sqlite::Error("The saved game failed its check since the start: the last good copy stays as it was");
  BackUp(db.GetConnection().Handle(), db.DbPath().parent_path() / kLastGoodName);
  Platform::Debug::Log("Kept a good copy of the saved game");
}

std::optional<std::string> TakeNotice() { return std::exchange(Notice(), std::nullopt); }

}  // namespace Selvarin::Database::SaveGuard
