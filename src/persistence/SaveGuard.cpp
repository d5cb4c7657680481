#include "persistence/SaveGuard.h"

#include <sqlite3.h>

#include <array>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "persistence/MainDataService.h"
#include "persistence/Sqlite.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/core/Texts.h"

namespace Selvarin::Database::SaveGuard {

namespace fs = std::filesystem;

namespace {

std::optional<std::string>& Notice() {
  static std::optional<std::string> notice;
  return notice;
}

bool& ProgressRebuilt() {
  static bool rebuilt = false;
  return rebuilt;
}

// The settings' level counters run with the player's level: a good copy carries them, so that a
// save brought back from it does not show a level number the save never reached.
constexpr std::array kLevelCounters = {"Analytics_Level_Number", "Analytics_Boss_Number", "Analytics_Bonus_Number",
                                       "LEVEL_NUMBER_FOR_LAST_REWARD"};
constexpr const char* kCountersTable = "KeptSettings";

using Counters = std::vector<std::pair<std::string, int>>;

// The counters as the settings hold them now, for a copy written later on another thread.
Counters CurrentCounters() {
  Counters counters;
  for (const char* key : kLevelCounters)
    if (Platform::Settings::HasKey(key)) counters.emplace_back(key, Platform::Settings::GetInt(key));
  return counters;
}

void WriteCounters(sqlite3* copy, const Counters& counters) {
  std::string sql = std::string("CREATE TABLE IF NOT EXISTS ") + kCountersTable +
                    " (\"Key\" varchar primary key, \"Value\" integer); DELETE FROM " + kCountersTable + ";";
  for (const auto& [key, value] : counters) sql += fmt::format(" INSERT INTO {} VALUES ('{}', {});", kCountersTable, key, value);
  if (sqlite3_exec(copy, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
    throw Sqlite::Error(std::string("Cannot store the level counters with the good copy: ") + sqlite3_errmsg(copy));
}

// Sets the counters to those read from a copy's table (a counter it does not hold: its default).
void SetCounters(const std::map<std::string, int, std::less<>>& kept) {
  for (const char* key : kLevelCounters) {
    if (auto it = kept.find(key); it != kept.end()) Platform::Settings::SetInt(key, it->second);
    else Platform::Settings::DeleteKey(key);
  }
  Platform::Settings::Save();
}

std::map<std::string, int, std::less<>> ReadCounters(Sqlite::Database& db, std::string_view schema) {
  std::map<std::string, int, std::less<>> kept;
  Sqlite::Statement s(db, fmt::format("SELECT \"Key\", \"Value\" FROM {}.{}", schema, kCountersTable));
  while (s.Step()) kept[s.Text(0)] = static_cast<int>(s.Int(1));
  return kept;
}

// After a restore: the counters the copy carried, or, for a save started afresh, the defaults. A
// copy from before the counters were kept leaves them alone.
void RestoreCounters(const fs::path& file, bool fromGoodCopy) {
  std::map<std::string, int, std::less<>> kept;
  if (fromGoodCopy) {
    Sqlite::Database db(file);
    if (!db.HasTable(kCountersTable)) return;
    kept = ReadCounters(db, "main");
    db.Exec(std::string("DROP TABLE ") + kCountersTable);
  }
  SetCounters(kept);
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
/// the old file or the whole new one, never a part. `counters` go with a good copy.
void BackUp(sqlite3* source, const fs::path& target, const Counters* counters = nullptr) {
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
  std::string countersError;
  if (rc == SQLITE_OK && counters) try {
      WriteCounters(copy, *counters);
    } catch (const std::exception& e) {
      countersError = e.what();
      rc = SQLITE_ERROR;
    }
  const std::string why = !countersError.empty() ? countersError : copy ? sqlite3_errmsg(copy) : sqlite3_errstr(rc);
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

// The player of the good copy is further on (level, then stage), or holds more coins or upgrades.
bool GoodCopyHoldsMore(Sqlite::Database& save, const fs::path& good) {
  if (!fs::exists(good) || FindDamage(good)) return false;
  constexpr const char* kProgress =
      "SELECT \"Level\", \"Stage\", \"Coin\", \"UpgradeType1Level\" + \"UpgradeType2Level\" + \"UpgradeType3Level\" "
      "FROM \"PlayerDetail\" WHERE \"Id\" = 1";
  Sqlite::Database kept(good);
  Sqlite::Statement a(save, kProgress), b(kept, kProgress);
  if (!b.Step()) return false;
  if (!a.Step()) return true;
  const std::array<int64_t, 4> now{a.Int(0), a.Int(1), a.Int(2), a.Int(3)}, then{b.Int(0), b.Int(1), b.Int(2), b.Int(3)};
  return std::pair(then[0], then[1]) > std::pair(now[0], now[1]) || then[2] > now[2] || then[3] > now[3];
}

// A kill leaves commits in the save's log, and the next open rebuilds the log's index in a file
// beside it, which a full disk refuses: the save would not open at all. With exclusive locking
// SQLite keeps the index in memory, so the log can still be played into the save, which then goes
// back to its journal.
void PlayLogWithoutIndexFile(const fs::path& file) {
  std::error_code ec;
  const fs::path log = WithSuffix(file, "-wal");
  if (!fs::is_regular_file(fs::symlink_status(file, ec)) || !fs::is_regular_file(fs::symlink_status(log, ec)) ||
      fs::file_size(log, ec) == 0 || fs::exists(fs::symlink_status(WithSuffix(file, "-shm"), ec)))
    return;
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  if (rc == SQLITE_OK)
    rc = sqlite3_exec(db, "PRAGMA locking_mode = EXCLUSIVE; PRAGMA wal_checkpoint(TRUNCATE); PRAGMA journal_mode = DELETE",
                      nullptr, nullptr, nullptr);
  const std::string why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  sqlite3_close(db);
  if (rc == SQLITE_OK && !fs::exists(log, ec)) {
    Platform::Debug::LogError("The saved game's log had no index beside it; its commits are played into the save");
  } else if (rc != SQLITE_OK) {
    // The log stays as it is, with every commit in it, for a start with room on the disk.
    Platform::Debug::LogError(fmt::format("The saved game's log could not be played into it ({}); it is kept", why));
  }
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
  // The first step of a start: what an earlier start found is no longer news.
  Notice().reset();
  ProgressRebuilt() = false;
  RemovePartials(file);
  // A journal or log that is no plain file (a folder, a FIFO) is none of SQLite's: left there, it
  // would refuse every start.
  for (const char* side : {"-journal", "-wal", "-shm"}) {
    const fs::path f = WithSuffix(file, side);
    std::error_code ec;
    const auto kind = fs::symlink_status(f, ec).type();
    if (ec || kind == fs::file_type::not_found || kind == fs::file_type::regular) continue;
    const fs::path aside = Platform::Files::MoveAside(f, ".stale");
    Platform::Debug::LogError(fmt::format("{} was not a plain file; it is kept as {}", f.string(), aside.string()));
  }
  PlayLogWithoutIndexFile(file);
  const fs::path good = file.parent_path() / kLastGoodName;
  std::optional<fs::path> bad;
  if (const auto damage = FindDamage(file)) {
    bad = FreeBadName(file);
    Platform::Debug::LogError(fmt::format("The saved game {} is damaged ({}); it is kept as {}", file.string(), *damage,
                                          bad->string()));
    fs::rename(file, *bad);
  } else if (fs::exists(file)) {
    // Only a restore that was stopped before its end leaves the good copy's counters in the save.
    RestoreCounters(file, true);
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
      bad ? Platform::TrF(Platform::TextId::SaveDamagedKept, bad->filename().string()) : std::string();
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
    RestoreCounters(file, true);
    Platform::Debug::LogError("The saved game was brought back from " + good.string());
    Notice() = Platform::Tr(Platform::TextId::SaveWentBack) + kept;
  } else {
    if (goodDamage) Platform::Debug::LogError("The last good copy is damaged too (" + *goodDamage + ")");
    RestoreCounters(file, false);
    Notice() = Platform::Tr(Platform::TextId::SaveStartedAfresh) + kept;
  }
  return Notice();
}

namespace {
// The good copy of one menu: what goes with it is taken when it is asked for.
struct GoodCopy {
  fs::path file;
  Counters counters;
  bool progressRebuilt = false;

  void WriteFrom(Sqlite::Database& save) const {
    // The backup copies pages as they are: a save damaged since the start must not become the copy.
    if (QuickCheck(save) != "ok")
      throw Sqlite::Error("The saved game failed its check since the start: the last good copy stays as it was");
    if (progressRebuilt && GoodCopyHoldsMore(save, file))
      throw Sqlite::Error("This start made part of the player afresh, and the last good copy holds more progress: "
                          "it stays as it was");
    BackUp(save.Handle(), file, &counters);
    Platform::Debug::Log("Kept a good copy of the saved game");
  }
};
}  // namespace

void KeepLastGoodCopy(MainDataService& db) {
  Sqlite::Database& connection = db.GetConnection();
  connection.RefuseWriteIfDamaged();
  GoodCopy copy{db.DbPath().parent_path() / kLastGoodName, CurrentCounters(), ProgressRebuilt()};
  if (!db.CommitsThroughLog()) {
    copy.WriteFrom(connection);
    return;
  }
  // The check and the copy take longer than a frame, so the disk writer makes them, from a reader
  // whose snapshot is taken here: the copy holds the save as this menu has it, whatever the game
  // commits meanwhile.
  auto reader = std::make_shared<Sqlite::Database>(db.DbPath());
  reader->Exec("BEGIN");
  Sqlite::Statement(*reader, "SELECT COUNT(*) FROM sqlite_master").Step();
  db.PostReader([copy = std::move(copy), reader = std::move(reader)]() mutable {
    try {
      copy.WriteFrom(*reader);
    } catch (const std::exception& e) {
      // The previous good copy stays; the next menu tries again.
      Platform::Debug::LogError(std::string("No good copy of the saved game was kept: ") + e.what());
    }
    reader.reset();  // its snapshot ends here, not when the queue lets go of the job
  });
}

std::string KeepDamagedCopy(MainDataService& db) {
  const fs::path bad = FreeBadName(db.DbPath());
  BackUp(db.GetConnection().Handle(), bad);
  Platform::Debug::LogError(fmt::format("The saved game {} is damaged in part; it is kept as it was as {}",
                                        db.DbPath().string(), bad.string()));
  return bad.filename().string();
}

void TakeLevelCountersFrom(Sqlite::Database& db, std::string_view schema) {
  Sqlite::Statement has(db, fmt::format("SELECT 1 FROM {}.sqlite_master WHERE name = ?", schema));
  has.Bind(1, std::string(kCountersTable));
  if (has.Step()) SetCounters(ReadCounters(db, schema));
}

void ClearLevelCounters() { SetCounters({}); }

void AddNotice(const std::string& text) { Notice() = Notice() ? *Notice() + "\n" + text : text; }

void NoteProgressRebuilt() { ProgressRebuilt() = true; }

std::optional<std::string> TakeNotice() { return std::exchange(Notice(), std::nullopt); }

}  // namespace Selvarin::Database::SaveGuard
