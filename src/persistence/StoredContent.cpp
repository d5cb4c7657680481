#include "persistence/StoredContent.h"

#include <algorithm>
#include <array>
#include <functional>
#include <regex>
#include <map>
#include <set>
#include <stdexcept>

#include <fmt/format.h>

#include "persistence/FileSystemUtility.h"
#include "persistence/MainDataService.h"
#include "persistence/PlayerCells.h"
#include "persistence/SaveGuard.h"
#include "platform/core/Log.h"
#include "util/LanguageUtility.h"

namespace Selvarin::Database {

namespace fs = std::filesystem;
using namespace Tables;
using SelvarinKit::Utility::LanguageUtility::Excerpt;

namespace {

constexpr const char* kPackagedAlias = "dd_packaged";

// Reads the rows past `afterId` (every row with 0), and those of the level `alsoLevel` (column
// `levelColumn`) wherever they stand.
template <class T>
void ReadTable(MainDataService& db, std::vector<T>& rows, std::vector<CellProblem>& problems, int64_t afterId = 0,
               const char* levelColumn = nullptr, int64_t alsoLevel = 0) {
  const auto& table = TableOf<T>();
  if (!db.GetConnection().HasTable(table.name)) return;
  std::string sql = "SELECT * FROM " + Sqlite::QuoteIdentifier(table.name) + " WHERE \"Id\" > ?";
  if (levelColumn) sql += std::string(" OR ") + Sqlite::QuoteIdentifier(levelColumn) + " = ?";
  Sqlite::Statement s(db.GetConnection(), sql);
  s.Bind(1, afterId);
  if (levelColumn) s.Bind(2, alsoLevel);
  const std::vector<const Column<T>*> fieldOf = Detail::FieldsOf<T>(s);
  while (s.Step()) {
    T& row = rows.emplace_back();
    for (int c = 0; c < static_cast<int>(fieldOf.size()); ++c) {
      const Column<T>* column = fieldOf[static_cast<size_t>(c)];
      if (!column || s.IsNull(c)) continue;
      try {
        column->parse(row, s.Text(c));
      } catch (const std::exception& e) {
        problems.push_back({std::string(table.name), static_cast<int>(s.Int(0)), std::string(column->name),
                            fmt::format("\"{}\" does not decode: {}", column->name, e.what())});
      }
    }
  }
}

// The columns that belong to the player in a table that mixes both (the shop).
bool IsPlayerColumn(std::string_view table, std::string_view column) {
  return table == "ShopItem" && (column == "BuyProgress" || column == "IsSelected" || column == "RewardOpenPercent");
}

// Columns that tie a row to its place; a row made in play keeps them.
bool IsPlacementColumn(std::string_view column) {
  return column == "Id" || column == "LevelId" || column == "StageNumber" || column == "StageCount";
}

// Calls `f` with the table of each record type whose rows the content rules cover.
template <class F>
void ForEachRuledTable(F&& f) {
  f(TableOf<GameData>());
  f(TableOf<Level>());
  f(TableOf<Stage>());
  f(TableOf<PlatformDetail>());
  f(TableOf<GameTheme>());
  f(TableOf<AiDifficulty>());
  f(TableOf<CharacterDetail>());
  f(TableOf<Upgrade>());
  f(TableOf<ShopItem>());
}

// The stored columns of a game table or the shop, by the table's schema name; empty if unknown.
std::vector<std::string_view> ColumnsOf(std::string_view table) {
  std::vector<std::string_view> names;
  ForEachRuledTable([&](const auto& t) {
    if (t.name != table) return;
    for (const auto& c : t.columns) names.push_back(c.name);
  });
  return names;
}

// When `table` is T's: parses `value` as its column `column` and sets the canonical stored text
// (true whether or not T has the column). Throws when the value does not decode.
template <class T>
bool Canonical(std::string_view table, std::string_view column, const std::string& value, std::string& canonical) {
  const auto& t = TableOf<T>();
  if (!Detail::NamesEqualNoCase(t.name, table)) return false;
  for (const auto& c : t.columns) {
    if (!Detail::NamesEqualNoCase(c.name, column)) continue;
    if (c.name == "Id") throw std::invalid_argument("a row's \"Id\" is never changed from outside");
    T scratch;
    try {
      c.parse(scratch, value);
    } catch (const std::exception& e) {
      throw std::invalid_argument(fmt::format("the value \"{}\" does not decode as {}.{}: {}", Excerpt(value), t.name,
                                              c.name, e.what()));
    }
    const Sqlite::Value v = c.encode(scratch);
    if (auto* i = std::get_if<int64_t>(&v)) canonical = std::to_string(*i);
    else if (auto* d = std::get_if<double>(&v)) canonical = fmt::format("{}", *d);
    else if (auto* s = std::get_if<std::string>(&v)) canonical = *s;
    return true;
  }
  return true;
}

template <class... T>
void CanonicalIn(std::string_view table, std::string_view column, const std::string& value, std::string& canonical) {
  (void)(Canonical<T>(table, column, value, canonical) || ...);
}

// The schema's name of a table whose rows the content rules cover (any case), else empty.
std::string RuledName(std::string_view table) {
  std::string name;
  ForEachRuledTable([&](const auto& t) {
    if (Detail::NamesEqualNoCase(t.name, table)) name = t.name;
  });
  return name;
}

std::string KeyOf(const CellProblem& p) { return fmt::format("{}\n{}\n{}\n{}", p.table, p.rowId, p.column, p.problem); }

void RestoreCell(Sqlite::Database& db, std::string_view table, std::string_view column, int rowId) {
  const std::string t = Sqlite::QuoteIdentifier(table), c = Sqlite::QuoteIdentifier(column);
  const std::string from = std::string(kPackagedAlias) + "." + t;
  // The row's own packaged value; for a row made in play, that of the nearest packaged row below.
  db.Run("UPDATE main." + t + " SET " + c + " = COALESCE((SELECT " + c + " FROM " + from +
             " WHERE \"Id\" <= ?1 ORDER BY \"Id\" DESC LIMIT 1), (SELECT " + c + " FROM " + from +
             " ORDER BY \"Id\" LIMIT 1)) WHERE \"Id\" = ?1",
         {int64_t{rowId}});
}

bool PackagedHasRow(Sqlite::Database& db, std::string_view table, int rowId) {
  Sqlite::Statement s(db, "SELECT 1 FROM " + std::string(kPackagedAlias) + "." + Sqlite::QuoteIdentifier(table) +
                              " WHERE \"Id\" = ?");
  s.Bind(1, int64_t{rowId});
  return s.Step();
}

}  // namespace

GameTables ReadGameTables(MainDataService& db, std::vector<CellProblem>& problems) {
  GameTables t;
  ReadTable(db, t.gameData, problems);
  ReadTable(db, t.levels, problems);
  ReadTable(db, t.stages, problems);
  ReadTable(db, t.floors, problems);
  ReadTable(db, t.themes, problems);
  ReadTable(db, t.profiles, problems);
  ReadTable(db, t.characters, problems);
  ReadTable(db, t.upgrades, problems);
  ReadTable(db, t.shopItems, problems);
  return t;
}

namespace {

// Rows are numbered from 1 without gaps, the packaged ones and those made in play alike: a gap
// is rows lost.
template <class T>
void CheckNoRowLost(const std::vector<T>& rows, std::vector<CellProblem>& problems) {
  int highest = 0;
  for (const T& row : rows) highest = std::max(highest, row.id);
  if (rows.empty())
    problems.push_back({std::string(TableOf<T>().name), 0, "", "rows are missing: the table has none"});
  else if (highest != static_cast<int>(rows.size()))
    problems.push_back({std::string(TableOf<T>().name), 0, "",
                        fmt::format("{} of its rows are missing (Ids run to {})", highest - static_cast<int>(rows.size()),
                                    highest)});
}

}  // namespace

std::vector<CellProblem> CheckStoredGameTables(MainDataService& db) {
  std::vector<CellProblem> problems;
  const GameTables tables = ReadGameTables(db, problems);
  CheckNoRowLost(tables.levels, problems);
  CheckNoRowLost(tables.stages, problems);
  CheckNoRowLost(tables.floors, problems);
  CheckNoRowLost(tables.themes, problems);
  CheckNoRowLost(tables.profiles, problems);
  CheckNoRowLost(tables.characters, problems);
  CheckNoRowLost(tables.upgrades, problems);
  CheckNoRowLost(tables.shopItems, problems);
  for (CellProblem& p : CheckGameTables(tables)) problems.push_back(std::move(p));
  return problems;
}

namespace {

// The game tables as the last checked remote value left them, with their problems: the keys of
// one start are checked against these in memory instead of reading every table again per key.
struct CheckedTables {
  uint64_t connection = 0;  // the connection's serial
  std::pair<int64_t, int64_t> stamp;
  GameTables tables;
  std::set<std::string> problems;
};

CheckedTables& Kept() {
  static CheckedTables checked;
  return checked;
}

bool IsCurrent(const CheckedTables& checked, Sqlite::Database& connection) {
  return checked.connection == connection.Serial() && checked.stamp == connection.ChangeStamp();
}

CheckedTables& Checked(MainDataService& db) {
  CheckedTables& checked = Kept();
  Sqlite::Database& connection = db.GetConnection();
  if (!IsCurrent(checked, connection)) {
    std::vector<CellProblem> problems;
    checked.tables = ReadGameTables(db, problems);
    for (CellProblem& p : CheckGameTables(checked.tables)) problems.push_back(std::move(p));
    checked.problems.clear();
    for (const CellProblem& p : problems) checked.problems.insert(KeyOf(p));
    checked.connection = connection.Serial();
    checked.stamp = connection.ChangeStamp();
  }
  return checked;
}

template <class T>
std::vector<T>& RowsOf(GameTables& t) {
  if constexpr (std::is_same_v<T, GameData>) return t.gameData;
  else if constexpr (std::is_same_v<T, Level>) return t.levels;
  else if constexpr (std::is_same_v<T, Stage>) return t.stages;
  else if constexpr (std::is_same_v<T, PlatformDetail>) return t.floors;
  else if constexpr (std::is_same_v<T, GameTheme>) return t.themes;
  else if constexpr (std::is_same_v<T, AiDifficulty>) return t.profiles;
  else if constexpr (std::is_same_v<T, CharacterDetail>) return t.characters;
  else if constexpr (std::is_same_v<T, Upgrade>) return t.upgrades;
  else return t.shopItems;
}

// Which rows a condition "id <op> <n>" picks (every row without one).
struct RowPick {
  char op = 0;  // 0: every row
  int64_t id = 0;
  bool operator()(int rowId) const {
    return op == 0 || (op == '=' ? rowId == id : op == '>' ? rowId > id : rowId < id);
  }
};

RowPick PickOf(std::optional<std::string_view> whereClause) {
  if (!whereClause) return {};
  static const std::regex form(R"(^id ([=<>]) (-?[0-9]{1,18})$)");
  std::cmatch m;
  const std::string where(*whereClause);
  if (!std::regex_match(where.c_str(), m, form))
    throw std::invalid_argument(fmt::format("the condition \"{}\" is not of the form \"id = 3\"", where));
  return {m[1].str()[0], std::stoll(m[2].str())};
}

// Sets the column in the picked rows of T's table when `table` is T's; returns how to undo it.
template <class T>
bool SetInMemory(GameTables& t, std::string_view table, std::string_view column, const std::string& canonical,
                 RowPick pick, std::function<void()>& undo) {
  if (TableOf<T>().name != table) return false;
  const Column<T>* target = nullptr;
  for (const auto& c : TableOf<T>().columns)
    if (Detail::NamesEqualNoCase(c.name, column)) target = &c;
  if (!target) return true;
  std::vector<T>& rows = RowsOf<T>(t);
  std::vector<std::pair<size_t, T>> old;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!pick(rows[i].id)) continue;
    old.emplace_back(i, rows[i]);
    target->parse(rows[i], canonical);
  }
  undo = [&rows, old = std::move(old)] {
    for (const auto& [i, row] : old) rows[i] = row;
  };
  return true;
}

}  // namespace

void UpdateColChecked(MainDataService& db, const std::string& table, const std::string& column,
                      const std::string& value, std::optional<std::string_view> whereClause) {
  if (value.size() > kMaxListTextLength)
    throw std::invalid_argument(fmt::format("a value of {} characters is longer than the {} allowed", value.size(),
                                            kMaxListTextLength));
  std::string canonical = value;
  // Names outside the schema fall through: UpdateCol refuses them.
  CanonicalIn<GameData, Level, Stage, PlatformDetail, GameTheme, AiDifficulty, CharacterDetail, Upgrade, ShopItem,
              PlayerDetail, PlayerAnalytics, LevelAnalytics, LoginTime, GameRecording>(table, column, value, canonical);

  const std::string ruled = RuledName(table);
  if (ruled.empty()) {
    // The boot's own rules for the player's cells: a value it would put right is refused here.
    if (auto refusal = PlayerCells::Refusal(db, table, column, canonical)) throw std::invalid_argument(*refusal);
    // The player's tables are not among the checked ones: the kept game tables stay current.
    const bool current = IsCurrent(Kept(), db.GetConnection());
    db.UpdateColText(table, column, canonical, whereClause);
    if (current) Kept().stamp = db.GetConnection().ChangeStamp();
    return;
  }

  CheckedTables& checked = Checked(db);
  std::function<void()> undo = [] {};
  const RowPick pick = PickOf(whereClause);
  (void)(SetInMemory<GameData>(checked.tables, ruled, column, canonical, pick, undo) ||
         SetInMemory<Level>(checked.tables, ruled, column, canonical, pick, undo) ||
         SetInMemory<Stage>(checked.tables, ruled, column, canonical, pick, undo) ||
         SetInMemory<PlatformDetail>(checked.tables, ruled, column, canonical, pick, undo) ||
         SetInMemory<GameTheme>(checked.tables, ruled, column, canonical, pick, undo) ||
         SetInMemory<AiDifficulty>(checked.tables, ruled, column, canonical, pick, undo) ||
         SetInMemory<CharacterDetail>(checked.tables, ruled, column, canonical, pick, undo) ||
         SetInMemory<Upgrade>(checked.tables, ruled, column, canonical, pick, undo) ||
         SetInMemory<ShopItem>(checked.tables, ruled, column, canonical, pick, undo));
  std::set<std::string> after;
  for (const CellProblem& p : CheckGameTables(checked.tables)) {
    if (!checked.problems.contains(KeyOf(p))) {
      undo();
      throw std::invalid_argument(fmt::format("the value \"{}\" for {}.{} is refused: {} row {}: {}", Excerpt(value),
                                              ruled, column, p.table, p.rowId, p.problem));
    }
    after.insert(KeyOf(p));
  }
  try {
    db.UpdateColText(table, column, canonical, whereClause);
  } catch (...) {
    checked.connection = 0;  // read again next time
    throw;
  }
  checked.problems = std::move(after);
  checked.stamp = db.GetConnection().ChangeStamp();
}

namespace {

// Puts back every packaged row a game table or the shop has lost, by its Id; the shop's rows that
// survive keep the player's progress. With no colour worn, the packaged one is worn again, and of
// several items of one kind worn, the first stays. Returns the rows restored and the picks fixed.
int RestoreLostRows(Sqlite::Database& db) {
  int restored = 0;
  std::vector<std::string_view> tables;
  ForEachRuledTable([&](const auto& t) {
    std::string columns;
    for (const auto& c : t.columns) columns += (columns.empty() ? "" : ", ") + Sqlite::QuoteIdentifier(c.name);
    const std::string name = Sqlite::QuoteIdentifier(t.name);
    db.Run(fmt::format("INSERT INTO main.{0} ({1}) SELECT {1} FROM {2}.{0} WHERE \"Id\" NOT IN (SELECT \"Id\" FROM "
                       "main.{0})",
                       name, columns, kPackagedAlias));
    if (const int n = db.Changes(); n > 0) {
      restored += n;
      tables.push_back(t.name);
      Platform::Debug::LogError(fmt::format("Stored content: {} had lost {} packaged rows; they are restored", t.name, n));
    }
  });
  db.Run(fmt::format("UPDATE main.\"ShopItem\" SET \"IsSelected\" = 0 WHERE \"IsSelected\" <> 0 AND EXISTS (SELECT 1 "
                     "FROM main.\"ShopItem\" o WHERE o.\"IsSelected\" <> 0 AND o.\"ShopItemType\" = "
                     "\"ShopItem\".\"ShopItemType\" AND o.\"Id\" < \"ShopItem\".\"Id\")"));
  if (const int n = db.Changes(); n > 0) {
    restored += n;
    Platform::Debug::LogError(fmt::format("Stored content: {} more shop items of a kind were worn; the first stays worn", n));
  }
  db.Run(fmt::format("UPDATE main.\"ShopItem\" SET \"IsSelected\" = 1, \"BuyProgress\" = MAX(\"BuyProgress\", (SELECT "
                     "p.\"BuyProgress\" FROM {0}.\"ShopItem\" p WHERE p.\"Id\" = \"ShopItem\".\"Id\")) WHERE \"Id\" = "
                     "(SELECT \"Id\" FROM {0}.\"ShopItem\" WHERE \"ShopItemType\" = 1 AND \"IsSelected\" <> 0 LIMIT 1) AND "
                     "NOT EXISTS (SELECT 1 FROM main.\"ShopItem\" WHERE \"ShopItemType\" = 1 AND \"IsSelected\" <> 0)",
                     kPackagedAlias));
  if (db.Changes() > 0) {
    ++restored;
    Platform::Debug::LogError("Stored content: no colour was worn; the packaged colour is worn again");
  }
  if (!tables.empty()) {
    std::string names;
    for (size_t i = 0; i < tables.size(); ++i) names += (i ? ", " : "") + std::string(tables[i]);
    SaveGuard::AddNotice(fmt::format("Some of the game's own data in your saved game was missing ({}); it was "
                                     "restored from the game, and your progress is kept.",
                                     names));
  }
  return restored;
}

// A table with no rows that a run reads, or a shop with no colour to wear: no run can start.
bool StopsEveryRun(const CellProblem& p) {
  if (p.rowId != 0) return false;
  if (p.table == "ShopItem") return p.column == "IsSelected";
  return p.table == "GameData" || p.table == "GameTheme" || p.table == "CharacterDetail" ||
         (p.table == "Level" && p.column.empty() && p.problem.find("rows are missing") == std::string::npos);
}

// RepairGameTables for problems already found, so that a caller that checked first does not
// read and check every game table again.
int RepairProblems(MainDataService& db, std::vector<CellProblem> problems, const fs::path& packagedFile) {
  if (problems.empty()) return 0;
  if (!fs::exists(packagedFile)) {
    Platform::Debug::LogError(fmt::format("{} stored content problems found, but the packaged database {} is missing",
                              problems.size(), packagedFile.string()));
    return 0;
  }
  Sqlite::Database& connection = db.GetConnection();
  connection.Run("ATTACH DATABASE ? AS " + std::string(kPackagedAlias), {packagedFile.string()});
  int repaired = 0;
  std::string unplayable;
  try {
    Sqlite::Transaction transaction(connection);
    if (std::any_of(problems.begin(), problems.end(), [](const CellProblem& p) { return p.rowId == 0; })) {
      // A table lost as a whole comes back empty first, then with the packaged rows.
      db.CreateTable<GameData>();
      db.CreateTable<Level>();
      db.CreateTable<Stage>();
      db.CreateTable<PlatformDetail>();
      db.CreateTable<GameTheme>();
      db.CreateTable<AiDifficulty>();
      db.CreateTable<CharacterDetail>();
      db.CreateTable<Upgrade>();
      db.CreateTable<ShopItem>();
      db.EnsureIndexes();
      repaired += RestoreLostRows(connection);
      problems = CheckStoredGameTables(db);
    }
    std::set<std::string> done;
    // First the cells that break a rule; then, for rows that still break one (a value that is
    // only wrong together with another of its row), the row's other game cells as well.
    for (int round = 0; round < 2 && !problems.empty(); ++round) {
      for (const CellProblem& p : problems) {
        if (p.rowId <= 0 || p.column.empty() || RuledName(p.table) != p.table) continue;
        const bool ownRow = PackagedHasRow(connection, p.table, p.rowId);
        // A row made in play keeps its place: another row's level would move it into that level.
        if (!ownRow && IsPlacementColumn(p.column)) continue;
        std::vector<std::string_view> cells{p.column};
        if (round == 1) {
          cells.clear();
          for (std::string_view c : ColumnsOf(p.table))
            if (c != "Id" && !IsPlayerColumn(p.table, c) && (ownRow || !IsPlacementColumn(c))) cells.push_back(c);
        }
        for (std::string_view c : cells) {
          if (!done.insert(fmt::format("{}.{}.{}", p.table, p.rowId, c)).second) continue;
          RestoreCell(connection, p.table, c, p.rowId);
          ++repaired;
        }
        Platform::Debug::LogError(fmt::format("Stored content: {} row {}: {}; the packaged value is used instead", p.table,
                                  p.rowId, p.problem));
      }
      problems = CheckStoredGameTables(db);
    }
    for (const CellProblem& p : problems) {
      Platform::Debug::LogError(fmt::format("Stored content: {} row {}: {} (could not be repaired)", p.table, p.rowId, p.problem));
      if (StopsEveryRun(p)) unplayable += fmt::format("{}{}: {}", unplayable.empty() ? "" : "; ", p.table, p.problem);
    }
    transaction.Commit();
  } catch (...) {
    connection.Exec(std::string("DETACH DATABASE ") + kPackagedAlias);
    throw;
  }
  connection.Exec(std::string("DETACH DATABASE ") + kPackagedAlias);
  if (!unplayable.empty())
    throw std::runtime_error("The saved game's own game data cannot be played, even from the packaged database: " +
                             unplayable);
  return repaired;
}

}  // namespace

int RepairGameTables(MainDataService& db, const fs::path& packagedFile) {
  return RepairProblems(db, CheckStoredGameTables(db), packagedFile);
}

namespace {

// What the last boot found sound, kept in the save itself so that it goes and comes back with
// the save: the rules' version, the game data's version, and how far the tables that grow in
// play (levels, stages, floors) reached. Raise kRulesVersion whenever a rule changes.
constexpr int64_t kRulesVersion = 1;
constexpr const char* kCheckedTable = "ContentChecked";
constexpr std::array<std::string_view, 3> kGrowingTables = {"Level", "Stage", "PlatformDetail"};

using Marks = std::map<std::string, int64_t, std::less<>>;

Marks MarksNow(MainDataService& db) {
  Marks now{{"Rules", kRulesVersion}, {"DBVersion", db.GetGameData().dbVersion}};
  for (std::string_view table : kGrowingTables) {
    if (!db.GetConnection().HasTable(table)) continue;
    Sqlite::Statement s(db.GetConnection(),
                        "SELECT COUNT(*), COALESCE(MAX(\"Id\"), 0) FROM " + Sqlite::QuoteIdentifier(table));
    s.Step();
    now[std::string(table) + ".Rows"] = s.Int(0);
    now[std::string(table) + ".MaxId"] = s.Int(1);
  }
  return now;
}

Marks MarksKept(Sqlite::Database& db) {
  Marks kept;
  if (!db.HasTable(kCheckedTable)) return kept;
  Sqlite::Statement s(db, std::string("SELECT \"Key\", \"Value\" FROM ") + kCheckedTable);
  while (s.Step()) kept[s.Text(0)] = s.Int(1);
  return kept;
}

void KeepMarks(Sqlite::Database& db, const Marks& marks) {
  Sqlite::Transaction transaction(db);
  db.Exec(std::string("CREATE TABLE IF NOT EXISTS ") + kCheckedTable +
          " (\"Key\" varchar primary key, \"Value\" integer); DELETE FROM " + kCheckedTable);
  for (const auto& [key, value] : marks)
    db.Run(std::string("INSERT INTO ") + kCheckedTable + " VALUES (?, ?)", {key, value});
  transaction.Commit();
}

// The rows of the growing tables that the kept marks say were checked, or none when the marks
// do not describe this save (another version, other rules, rows lost since).
std::optional<Marks> CheckedBefore(const Marks& kept, const Marks& now) {
  auto at = [](const Marks& m, const std::string& key) {
    const auto it = m.find(key);
    return it == m.end() ? int64_t{-1} : it->second;
  };
  if (at(kept, "Rules") != kRulesVersion || at(kept, "DBVersion") != at(now, "DBVersion")) return std::nullopt;
  for (std::string_view table : kGrowingTables) {
    const std::string t(table);
    if (at(now, t + ".Rows") != at(now, t + ".MaxId") || at(kept, t + ".Rows") != at(kept, t + ".MaxId") ||
        at(kept, t + ".MaxId") < 0 || at(kept, t + ".MaxId") > at(now, t + ".MaxId"))
      return std::nullopt;
  }
  return kept;
}

// The check of a boot: the small tables whole, and of the growing ones the rows added since the
// last boot that found them sound and the rows of the level about to be played. Without such a
// boot, everything.
std::vector<CellProblem> CheckSince(MainDataService& db, const std::optional<Marks>& checked) {
  if (!checked) return CheckStoredGameTables(db);
  std::vector<CellProblem> problems;
  int64_t level = 0;
  {
    Sqlite::Statement s(db.GetConnection(), "SELECT \"Level\" FROM \"PlayerDetail\" WHERE \"Id\" = 1");
    if (s.Step()) level = s.Int(0);
  }
  GameTables t;
  ReadTable(db, t.gameData, problems);
  ReadTable(db, t.levels, problems, checked->at("Level.MaxId"), "Id", level);
  ReadTable(db, t.stages, problems, checked->at("Stage.MaxId"), "LevelId", level);
  ReadTable(db, t.floors, problems, checked->at("PlatformDetail.MaxId"), "LevelId", level);
  ReadTable(db, t.themes, problems);
  ReadTable(db, t.profiles, problems);
  ReadTable(db, t.characters, problems);
  ReadTable(db, t.upgrades, problems);
  ReadTable(db, t.shopItems, problems);
  CheckNoRowLost(t.themes, problems);
  CheckNoRowLost(t.profiles, problems);
  CheckNoRowLost(t.characters, problems);
  CheckNoRowLost(t.upgrades, problems);
  CheckNoRowLost(t.shopItems, problems);
  for (CellProblem& p : CheckGameTables(t, false)) problems.push_back(std::move(p));
  return problems;
}

}  // namespace

int RepairStoredGameTables() {
  MainDataService& db = MainDataService::GetInstance(0);
  const Marks now = MarksNow(db);
  const std::optional<Marks> checked = CheckedBefore(MarksKept(db.GetConnection()), now);
  std::vector<CellProblem> problems = CheckSince(db, checked);
  // A row checked alone may break a rule only for want of the rows around it: look at them all.
  if (!problems.empty() && checked) problems = CheckStoredGameTables(db);
  if (problems.empty()) {
    if (MarksKept(db.GetConnection()) != now) KeepMarks(db.GetConnection(), now);
    return 0;
  }
  // The packaged file may sit inside the app's package: work on a copy beside the player's file.
  const fs::path copy = FileSystemUtility::GetPersistantPath("database_repair.db");
  if (copy == db.DbPath()) return 0;
  FileSystemUtility::CopyFileToPersistantPath(FileSystemUtility::GetPackagedFileUrl("database_release.db"), copy);
  int repaired = 0;
  try {
    repaired = RepairProblems(db, std::move(problems), copy);
  } catch (...) {
    std::error_code ec;
    fs::remove(copy, ec);
    throw;
  }
  std::error_code ec;
  fs::remove(copy, ec);
  if (CheckStoredGameTables(db).empty()) KeepMarks(db.GetConnection(), MarksNow(db));
  return repaired;
}

}  // namespace Selvarin::Database
