#pragma once
// The one gateway to a database file: generic record operations over the column tables, the
// game's tables, the new player, and the cached game data and current theme.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "persistence/SaveWriter.h"
#include "persistence/Sqlite.h"
#include "persistence/Tables.h"

namespace Selvarin::Database {

class MainDataService {
 public:
  /// Instance `instanceId`; instance 0 is opened (copying the packaged file) on first use.
  static MainDataService& GetInstance(int instanceId);
  /// Opens persistantName in the persistent folder, copying databaseName out first when missing.
  static int CreateDataService(std::string_view databaseName, std::string_view persistantName, bool isTempDatabase);
  /// Opens a database file at an explicit path as a new instance, without any copy (tools).
  static int OpenDataService(const std::filesystem::path& file);
  static int InstanceCount();
  /// Closes every instance and forgets every data service (a fresh start for tests and tools).
  static void ResetInstances();

  Sqlite::Database& GetConnection() { return *connection_; }
  /// Returns once every commit so far has reached the disk (or failed to); at once for a
  /// database that is not a save.
  void WaitUntilWritten();
  /// True for a save whose commits go into its log, so that a reader of its own can copy it
  /// on the disk writer's thread while the game goes on committing.
  bool CommitsThroughLog() const { return saveWriter_ && saveWriter_->ThroughLog(); }
  /// Queues `job`, a reader of this save with its own connection, on the disk writer (only when
  /// CommitsThroughLog()).
  void PostReader(std::function<void()> job) { saveWriter_->PostReader(std::move(job)); }
  int InstanceId() const { return instanceId_; }
  const std::filesystem::path& DbPath() const { return dbPath_; }
  /// Closes the connection, optionally deletes the file, and leaves the instance list.
  void CloseDataService(bool removeDbFile);
  void BeginTransaction();
  void Commit();

  /// Inserts every stored field but Id; the assigned Id is written back.
  template <class T>
  void CreateEntity(T& record);
  /// Writes every stored field but Id into the row with the record's Id.
  template <class T>
  void Update(const T& record);
  /// Every row of T's table in stored order.
  template <class T>
  std::vector<T> GetAllRows() {
    return ExecuteRawQuery<T>("SELECT * FROM " + Sqlite::QuoteIdentifier(TableOf<T>().name));
  }
  /// Runs a query with bound parameters; result columns fill the fields of the same name.
  template <class T>
  std::vector<T> ExecuteRawQuery(std::string_view query, const Sqlite::Params& params = {});
  void ExecuteRawMutation(std::string_view query, const Sqlite::Params& params = {});
  /// Sets one column, checked against this database's schema, to `value` in text form.
  /// `whereClause` must read "id <op> <integer>" with op one of = > <.
  template <class V>
  void UpdateCol(std::string_view table, std::string_view column, const V& value,
                 std::optional<std::string_view> whereClause = std::nullopt) {
    UpdateColText(table, column, ToText(value), whereClause);
  }
  void UpdateColText(std::string_view table, std::string_view column, const std::string& value,
                     std::optional<std::string_view> whereClause);

  template <class T>
  void CreateTable();
  template <class T>
  void DropTable() {
    connection_->Exec("DROP TABLE IF EXISTS " + Sqlite::QuoteIdentifier(TableOf<T>().name));
  }
  void RecreateGameTables();
  /// The indexes of the look-ups a race makes (a level's stages and floors, a profile by level),
  /// made where their tables exist and missing; without them each look-up scans a grown table.
  void EnsureIndexes();
  void RecreateAllTables();
  void RecreateGameRecordingTable();
  /// Replaces the player record by a new player with the start coins.
  void CreatePlayer();

  /// The first GameData row, or a default record with DBVersion -1 when it cannot be read.
  Tables::GameData GetGameData();
  /// The current level's theme (after RefreshCache).
  Tables::GameTheme GetGameTheme();
  std::vector<Tables::GameTheme> GetAllGameThemes() { return GetAllRows<Tables::GameTheme>(); }
  void RefreshCache();

  void CreateGameRecording(int id, std::string_view name, std::string_view value, float time, int recordNumber);
  std::optional<Tables::GameRecording> GetGameRecording(int id, std::string_view name, int recordNumber);
  std::vector<Tables::GameRecording> GetGameRecording(int id, std::string_view name, float minTime,
                                                      int recordNumber);

  ~MainDataService();

 private:
  /// `isSave`: the player's save, whose commits reach the disk through a SaveWriter.
  MainDataService(std::filesystem::path dbPath, int instanceId, bool isSave);
  static std::vector<std::unique_ptr<MainDataService>>& Instances();
  Sqlite::Statement& Cached(const std::string& sql);

  template <class V>
  static std::string ToText(const V& value) {
    if constexpr (std::is_same_v<V, bool>) return value ? "1" : "0";
    else if constexpr (std::is_arithmetic_v<V>) return fmt::format("{}", value);
    else return std::string(value);
  }
  template <class V>
  static std::string ToText(const std::optional<V>& value) {
    return value ? ToText(*value) : std::string();
  }

  std::filesystem::path dbPath_;
  int instanceId_;
  std::unique_ptr<Sqlite::Database> connection_;
  std::unique_ptr<SaveWriter> saveWriter_;  // after the connection: it goes first
  std::unordered_map<std::string, std::unique_ptr<Sqlite::Statement>> statements_;
  std::optional<Tables::Level> lastLevel_;
  std::optional<Tables::GameTheme> gameTheme_;
};

namespace Detail {

/// Resets a cached statement however its use ends.
struct StatementUse {
  Sqlite::Statement& s;
  ~StatementUse() { s.Reset(); }
};

template <class T>
std::string InsertSql() {
  const auto& t = TableOf<T>();
  std::string names, marks;
  for (size_t i = 1; i < t.columns.size(); ++i) {
    names += (i > 1 ? "," : "") + Sqlite::QuoteIdentifier(t.columns[i].name);
    marks += i > 1 ? ",?" : "?";
  }
  return "INSERT INTO " + Sqlite::QuoteIdentifier(t.name) + " (" + names + ") VALUES (" + marks + ")";
}

template <class T>
std::string UpdateSql() {
  const auto& t = TableOf<T>();
  std::string sets;
  for (size_t i = 1; i < t.columns.size(); ++i)
    sets += (i > 1 ? "," : "") + Sqlite::QuoteIdentifier(t.columns[i].name) + "=?";
  return "UPDATE " + Sqlite::QuoteIdentifier(t.name) + " SET " + sets + " WHERE \"Id\"=?";
}

bool NamesEqualNoCase(std::string_view a, std::string_view b);

/// T's column for each result column of `s`, by name and ignoring case; null where T has none.
template <class T>
std::vector<const Column<T>*> FieldsOf(const Sqlite::Statement& s) {
  std::vector<const Column<T>*> fieldOf(static_cast<size_t>(s.ColumnCount()), nullptr);
  for (int c = 0; c < s.ColumnCount(); ++c) {
    const std::string name = s.ColumnName(c);
    for (const auto& column : TableOf<T>().columns)
      if (NamesEqualNoCase(column.name, name)) fieldOf[static_cast<size_t>(c)] = &column;
  }
  return fieldOf;
}

}  // namespace Detail

template <class T>
void MainDataService::CreateEntity(T& record) {
  static const std::string sql = Detail::InsertSql<T>();
  const auto& columns = TableOf<T>().columns;
  Sqlite::Statement& s = Cached(sql);
  Detail::StatementUse use{s};
  for (size_t i = 1; i < columns.size(); ++i) columns[i].bind(record, s, static_cast<int>(i));
  s.Run();
  record.id = static_cast<int>(connection_->LastInsertId());
}

template <class T>
void MainDataService::Update(const T& record) {
  static const std::string sql = Detail::UpdateSql<T>();
  const auto& columns = TableOf<T>().columns;
  Sqlite::Statement& s = Cached(sql);
  Detail::StatementUse use{s};
  for (size_t i = 1; i < columns.size(); ++i) columns[i].bind(record, s, static_cast<int>(i));
  s.Bind(static_cast<int>(columns.size()), static_cast<int64_t>(record.id));
  s.Run();
}

template <class T>
std::vector<T> MainDataService::ExecuteRawQuery(std::string_view query, const Sqlite::Params& params) {
  // The game asks the same few questions again and again: each is prepared once.
  Sqlite::Statement& s = Cached(std::string(query));
  Detail::StatementUse use{s};
  s.BindAll(params);
  std::vector<const Column<T>*> fieldOf;
  std::vector<T> rows;
  while (s.Step()) {
    // Result columns are matched to fields once per query, after the first step: a changed
    // schema prepares the statement anew there, and "*" may then name other columns.
    if (rows.empty()) fieldOf = Detail::FieldsOf<T>(s);
    T& row = rows.emplace_back();
    for (int c = 0; c < static_cast<int>(fieldOf.size()); ++c)
      if (fieldOf[static_cast<size_t>(c)] && !s.IsNull(c)) fieldOf[static_cast<size_t>(c)]->read(row, s, c);
  }
  return rows;
}

template <class T>
void MainDataService::CreateTable() {
  const auto& t = TableOf<T>();
  std::string sql = "CREATE TABLE IF NOT EXISTS " + Sqlite::QuoteIdentifier(t.name) +
                    " (\"Id\" integer primary key autoincrement not null";
  for (size_t i = 1; i < t.columns.size(); ++i)
    sql += ", " + Sqlite::QuoteIdentifier(t.columns[i].name) + " " + std::string(t.columns[i].declaredType);
  connection_->Exec(sql + ")");
}

}  // namespace Selvarin::Database
