/*
 * Measures the player's stored numbers against one table of ranges, kRules, and either turns a new
 * value down or repairs a stored one. Refusal checks text in C++ and then against the rows the
 * value refers to. Repair has FindBadCells turn each rule into SQL through SoundTest, then fills
 * each bad cell from the database attached as kept, else from the cell's own number, else with a
 * new player's value. Its row changes share one transaction, made after the damaged save is
 * copied; the settings' level counters and the player's notice follow the commit.
 */
#include "persistence/PlayerCells.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "persistence/LevelDataService.h"
#include "persistence/MainDataService.h"
#include "persistence/SaveGuard.h"
#include "platform/core/Log.h"
#include "platform/core/NumberText.h"
#include "util/LanguageUtility.h"

namespace Selvarin::Database::PlayerCells {

namespace fs = std::filesystem;
using SelvarinKit::Utility::LanguageUtility::Excerpt;

namespace {

// Stays below 2,147,483,647, the largest signed 32-bit value, so a counter at the limit still has
// room to grow.
constexpr double kCount = 2e9;  // counters are 32-bit in the game
constexpr double kMoney = 1e9;

// Every player column the game reads a number from. Coins start at the game data's start coins,
// which the repair reads itself (fresh is unused for them).
constexpr std::array kRules = {
    Rule{"PlayerDetail", "Level", 1, LevelDataService::kMaxLevel, true, 1, "level"},
    Rule{"PlayerDetail", "Stage", 1, 20, true, 1, "stage"},
    Rule{"PlayerDetail", "Coin", 0, kMoney, true, 0, "coins"},
    Rule{"PlayerDetail", "HighScore", 0, kMoney, true, 0, "high score"},
    Rule{"PlayerDetail", "SelectedCharacterId", 1, kMoney, true, 1, "character"},
    Rule{"PlayerDetail", "UpgradeType1Level", 0, 100, true, 0, "upgrades"},
    Rule{"PlayerDetail", "UpgradeType2Level", 0, 100, true, 0, "upgrades"},
    Rule{"PlayerDetail", "UpgradeType3Level", 0, 100, true, 0, "upgrades"},
    Rule{"PlayerAnalytics", "WinStreak", 0, kCount, true, 0, "statistics"},
    Rule{"PlayerAnalytics", "LevelDifficulty", 0, 4, false, 0, "difficulty"},
    Rule{"PlayerAnalytics", "MaxWinStreak", 0, kCount, true, 0, "statistics"},
    Rule{"PlayerAnalytics", "TotalPlayTime", 0, kCount, true, 0, "statistics"},
    Rule{"PlayerAnalytics", "HitOtherCount", 0, kCount, true, 0, "statistics"},
    Rule{"PlayerAnalytics", "HitByOtherCount", 0, kCount, true, 0, "statistics"},
    Rule{"PlayerAnalytics", "HitByTrapCount", 0, kCount, true, 0, "statistics"},
    Rule{"PlayerAnalytics", "EatCount", 0, kCount, true, 0, "statistics"},
    Rule{"PlayerAnalytics", "TotalGamesCount", 0, kCount, true, 0, "statistics"},
    Rule{"PlayerAnalytics", "TotalStagesCount", 0, kCount, true, 0, "statistics"},
    Rule{"LevelAnalytics", "PlayTimeSoFar", 0, kMoney, false, 0, "statistics"},
    Rule{"LevelAnalytics", "StartCount", 0, kCount, true, 0, "statistics"},
    Rule{"LevelAnalytics", "HitOtherCount", 0, kCount, true, 0, "statistics"},
    Rule{"LevelAnalytics", "HitByOtherCount", 0, kCount, true, 0, "statistics"},
    Rule{"LevelAnalytics", "EatCount", 0, kCount, true, 0, "statistics"},
    Rule{"LevelAnalytics", "HitByTrapCount", 0, kCount, true, 0, "statistics"},
    // Unix seconds, up to the year 5138.
    Rule{"LoginTime", "Time", 0, 1e11, true, 0, "login times"},
};

// The columns that make up the player's progress: a default there is progress lost.
bool IsProgress(const Rule& r) {
  // Repair uses this to decide whether a default counts as lost progress. A high score or selected
  // character set to its default does not.
  return r.table == "PlayerDetail" && (r.column == "Level" || r.column == "Stage" || r.column == "Coin" ||
                                       r.column.starts_with("UpgradeType"));
}

std::string Quoted(std::string_view name) { return Sqlite::QuoteIdentifier(name); }

// The SQL test a sound cell of `rule` passes, on column `cell` (qualified as needed).
// The player's own row must hold numbers; an empty statistics cell reads as 0 and is sound.
std::string SoundTest(const Rule& rule, const std::string& cell) {
  // Checks the storage type first, because SQLite lets a cell hold text or a blob whatever its
  // column declares. Stage gives: typeof is 'integer' AND the cell is BETWEEN 1 AND 20.
  std::string test = rule.whole ? fmt::format("(typeof({0}) = 'integer'", cell)
                                : fmt::format("(typeof({0}) IN ('integer', 'real')", cell);
  test += fmt::format(" AND {} BETWEEN {} AND {}", cell, rule.lo, rule.hi);
  // Characters are looked up in main even when the cell is from kept, since the value has to fit
  // the save it ends up in. An empty character table lets any id in range pass.
  if (rule.column == "SelectedCharacterId")
    test += fmt::format(" AND ({0} IN (SELECT \"Id\" FROM main.\"CharacterDetail\") OR NOT EXISTS (SELECT 1 FROM "
                        "main.\"CharacterDetail\"))",
                        cell);
  test += ")";
  // A NULL in PlayerDetail fails the type test, so the result is false rather than NULL and a
  // caller's NOT still finds the row.
  return rule.table == "PlayerDetail" ? test : fmt::format("({} IS NULL OR {})", cell, test);
}

bool HasColumn(Sqlite::Database& db, std::string_view schema, std::string_view table, std::string_view column) {
  // A schema name cannot be a bound parameter, so it is put into the text; the table and column
  // names are bound as values.
  Sqlite::Statement s(db, fmt::format("SELECT 1 FROM {}.pragma_table_info(?) WHERE name = ?", schema));
  s.Bind(1, std::string(table));
  s.Bind(2, std::string(column));
  return s.Step();
}

bool HasRow(Sqlite::Database& db, std::string_view schema, std::string_view table, int64_t id) {
  Sqlite::Statement s(db, fmt::format("SELECT 1 FROM {}.{} WHERE \"Id\" = ?", schema, Quoted(table)));
  s.Bind(1, id);
  return s.Step();
}

// The rule pointer refers to an element of kRules, which lives as long as the program, so a
// BadCell may outlast the search that made it.
struct BadCell {
  const Rule* rule;
  int64_t id;
  std::optional<double> number;  // none: text, a blob or NULL
  std::string shown;
};

// Collects every bad cell before returning, so that Repair's updates do not run while a query is
// still stepping through the same table.
std::vector<BadCell> FindBadCells(Sqlite::Database& db) {
  std::vector<BadCell> bad;
  for (const Rule& rule : kRules) {
    if (!db.HasTable(rule.table) || !HasColumn(db, "main", rule.table, rule.column)) continue;
    const std::string cell = Quoted(rule.column);
    Sqlite::Statement s(db, fmt::format("SELECT \"Id\", typeof({0}), {0} FROM {1} WHERE NOT {2}", cell,
                                        Quoted(rule.table), SoundTest(rule, cell)));
    while (s.Step()) {
      const std::string type = s.Text(1);
      BadCell b{&rule, s.Int(0), std::nullopt, type};
      // Only numeric storage fills number. The text "12" leaves it empty, so Repair never clamps
      // it but takes a kept or a new player's value.
      if (type == "integer" || type == "real") {
        b.number = s.Real(2);
        b.shown = fmt::format("{}", *b.number);
      } else if (type == "text") {
        b.shown = "\"" + Excerpt(s.Text(2)) + "\"";
      } else if (type == "blob") {
        b.shown = "a blob";
      } else {
        b.shown = "empty (NULL)";
      }
      bad.push_back(std::move(b));
    }
  }
  return bad;
}

// Needs the good copy attached as kept. The value comes from the row with the same Id and must
// pass the same rule; a missing row and an unsound value both give nothing.
std::optional<double> KeptValue(Sqlite::Database& db, const BadCell& b) {
  if (!HasColumn(db, "kept", b.rule->table, b.rule->column)) return std::nullopt;
  const std::string cell = "kept." + Quoted(b.rule->table) + "." + Quoted(b.rule->column);
  Sqlite::Statement s(db, fmt::format("SELECT {0} FROM kept.{1} WHERE \"Id\" = ? AND {2}", cell, Quoted(b.rule->table),
                                      SoundTest(*b.rule, cell)));
  s.Bind(1, b.id);
  if (!s.Step()) return std::nullopt;
  return s.Real(0);
}

// Agrees with the character part of SoundTest: with no characters listed, every id passes, so
// Refusal does not reject an id that the repair would leave alone.
bool CharacterExists(Sqlite::Database& db, int64_t id) {
  if (!db.HasTable("CharacterDetail")) return true;
  Sqlite::Statement s(db, "SELECT NOT EXISTS (SELECT 1 FROM \"CharacterDetail\") OR EXISTS (SELECT 1 FROM "
                          "\"CharacterDetail\" WHERE \"Id\" = ?)");
  s.Bind(1, id);
  return s.Step() && s.Int(0) != 0;
}

// Three words give "level, stage and coins", two give "level and stage", and one stands alone.
std::string ListOf(const std::vector<std::string_view>& words) {
  std::string out;
  for (size_t i = 0; i < words.size(); ++i)
    out += (i == 0 ? "" : i + 1 == words.size() ? " and " : ", ") + std::string(words[i]);
  return out;
}

// Keeps the first-seen order and drops repeats: three damaged upgrade columns share one label and
// are named once in the notice.
void Append(std::vector<std::string_view>& words, std::string_view w) {
  if (std::find(words.begin(), words.end(), w) == words.end()) words.push_back(w);
}

}  // namespace

const Rule* RuleOf(std::string_view table, std::string_view column) {
  for (const Rule& r : kRules)
    if (Detail::NamesEqualNoCase(r.table, table) && Detail::NamesEqualNoCase(r.column, column)) return &r;
  return nullptr;
}

std::optional<std::string> Refusal(MainDataService& db, std::string_view table, std::string_view column,
                                   const std::string& value) {
  const Rule* rule = RuleOf(table, column);
  // A column without a rule is not judged here, so no refusal does not mean that its value was
  // checked.
  if (!rule) return std::nullopt;
  double v = 0;
  const auto [end, ec] = Platform::NumberText::Parse(value.data(), value.data() + value.size(), v);
  // The number must use up the whole text, so "12x" is refused. NaN has to be caught here, because
  // both range comparisons below are false for it.
  const bool number = !value.empty() && ec == std::errc() && end == value.data() + value.size() && std::isfinite(v);
  if (!number || (rule->whole && v != std::floor(v)) || v < rule->lo || v > rule->hi)
    return fmt::format("{}.{} is {}; it must be {} from {} to {}", rule->table, rule->column, Excerpt(value),
                       rule->whole ? "a whole number" : "a number", rule->lo, rule->hi);
  Sqlite::Database& connection = db.GetConnection();
  // Must come after the range check: converting a double that int64_t cannot hold is undefined,
  // and the largest limit, 1e11, fits.
  const auto id = static_cast<int64_t>(v);
  if (rule->column == "SelectedCharacterId" && !CharacterExists(connection, id))
    return fmt::format("there is no character {}", id);
  // A stage the player's level does not have, or a level without the player's stage, would be
  // moved back by the next start.
  if (rule->table == "PlayerDetail" && (rule->column == "Stage" || rule->column == "Level")) {
    // Each query sets the new value against the stored other half. A player on stage 4 cannot be
    // given a level with 3 stages until the stage is lowered.
    Sqlite::Statement s(connection,
                        rule->column == "Stage"
                            ? "SELECT l.\"StageCount\" FROM \"Level\" l JOIN \"PlayerDetail\" p ON l.\"Id\" = p.\"Level\" "
                              "WHERE p.\"Id\" = 1"
                            : "SELECT l.\"StageCount\", p.\"Stage\" FROM \"Level\" l, \"PlayerDetail\" p WHERE l.\"Id\" = ? "
                              "AND p.\"Id\" = 1");
    if (rule->column == "Level") s.Bind(1, id);
    // With no matching level or player row there is nothing to compare, and the value is accepted.
    if (s.Step()) {
      const int64_t stages = s.Int(0);
      const int64_t stage = rule->column == "Stage" ? id : s.Int(1);
      if (stage > stages)
        return fmt::format("the player would stand on stage {} of a level with {} stages", stage, stages);
    }
  }
  return std::nullopt;
}

int Repair(MainDataService& db, const fs::path& goodCopy) {
  Sqlite::Database& connection = db.GetConnection();
  const bool noPlayer = !HasRow(connection, "main", "PlayerDetail", 1);
  // The table test comes first so that HasRow does not query a table that is absent; a save
  // without that table is not counted as lacking the row.
  const bool noCounters = connection.HasTable("PlayerAnalytics") && !HasRow(connection, "main", "PlayerAnalytics", 1);
  std::vector<BadCell> bad = FindBadCells(connection);
  if (!noPlayer && !noCounters && bad.empty()) return 0;

  // Runs before any change, so the copy shows the damage as found. If it cannot be written, BackUp
  // throws and the save stays untouched.
  const std::string keptAs = SaveGuard::KeepDamagedCopy(db);
  // FindDamage also returns nothing for a missing file, hence the separate test that it exists.
  const bool haveGood = fs::exists(goodCopy) && !SaveGuard::FindDamage(goodCopy);
  if (haveGood) connection.Run("ATTACH DATABASE ? AS kept", {goodCopy.string()});
  int repaired = 0;
  bool fromGood = false, fromNothing = false;
  // Where the player's level came back from, for the settings' level counters that go with it.
  enum class LevelFrom { Untouched, GoodCopy, Nearest, Afresh } levelFrom = LevelFrom::Untouched;
  std::vector<std::string_view> what;
  try {
    // If a later step throws before the commit, the restored rows and repaired cells are not kept
    // one without the other.
    Sqlite::Transaction transaction(connection);
    // A lost row comes back whole from the good copy; its cells are then checked like any other.
    for (const char* table : {"PlayerDetail", "PlayerAnalytics"}) {
      if (table == std::string_view("PlayerDetail") ? !noPlayer : !noCounters) continue;
      ++repaired;
      Append(what, table == std::string_view("PlayerDetail") ? "the player" : "statistics");
      if (haveGood && HasRow(connection, "kept", table, 1)) {
        std::string columns;
        Sqlite::Statement c(connection, "SELECT name FROM main.pragma_table_info(?) WHERE name IN (SELECT name FROM "
                                        "kept.pragma_table_info(?))");
        c.Bind(1, std::string(table));
        c.Bind(2, std::string(table));
        while (c.Step()) columns += (columns.empty() ? "" : ", ") + Quoted(c.Text(0));
        // The same column list names the target and the source, so values land by name even if the
        // two tables order their columns differently.
        connection.Exec(fmt::format("INSERT INTO main.{0} ({1}) SELECT {1} FROM kept.{0} WHERE \"Id\" = 1", Quoted(table),
                                    columns));
        fromGood = true;
        if (table == std::string_view("PlayerDetail")) levelFrom = LevelFrom::GoodCopy;
        Platform::Debug::LogError(fmt::format("The saved game had no {} row: it was taken from the last good copy", table));
      } else if (table == std::string_view("PlayerDetail")) {
        db.CreatePlayer();
        fromNothing = true;
        levelFrom = LevelFrom::Afresh;
        Platform::Debug::LogError("The saved game had no player row and no good copy holds one: a new player is made");
      } else {
        Platform::Debug::LogError("The saved game had no statistics row: the counters start from 0");
      }
    }
    // The first list was made before the rows came back, so it knows nothing of bad cells in them.
    if (fromGood || noPlayer) bad = FindBadCells(connection);

    const int startCoins = db.GetGameData().userStartCoin;
    // At least 1, so the clamp of a Level below never gets an upper limit under its lower one,
    // which would be undefined.
    const int lastLevel = std::clamp(LevelDataService::GetInstance(db.InstanceId()).LastLevelId(), 1,
                                     LevelDataService::kMaxLevel);
    for (const BadCell& b : bad) {
      const Rule& r = *b.rule;
      // The good copy comes first even when the bad cell holds a number that could be clamped.
      std::optional<double> value = haveGood ? KeptValue(connection, b) : std::nullopt;
      std::string source = "from the last good copy";
      LevelFrom from = LevelFrom::GoodCopy;
      if (value) {
        fromGood = true;
      } else if (b.number && !(r.column == "SelectedCharacterId")) {
        // No play reaches a level past the ones generated so far.
        const double hi = r.column == "Level" ? lastLevel : r.hi;
        // A Stage of 7.9 becomes 7, a Stage of 0 becomes 1, and an upgrade level of 130 becomes
        // 100.
        value = std::clamp(r.whole ? std::floor(*b.number) : *b.number, r.lo, hi);
        source = "the nearest sound value";
        from = LevelFrom::Nearest;
      } else {
        value = r.column == "Coin" ? startCoins : r.fresh;
        source = "a new player's value";
        fromNothing = fromNothing || IsProgress(r);
        from = LevelFrom::Afresh;
      }
      // Replaces what the row restore noted: if the restored row's own Level was bad and got
      // clamped, the counters of the good copy no longer belong to it.
      if (r.table == "PlayerDetail" && r.column == "Level") levelFrom = from;
      // SoundTest wants typeof 'integer' for whole columns, so the value is bound as an integer;
      // one stored as a real would be found bad again.
      const Sqlite::Value stored = r.whole ? Sqlite::Value(static_cast<int64_t>(*value)) : Sqlite::Value(*value);
      connection.Run(fmt::format("UPDATE main.{} SET {} = ? WHERE \"Id\" = ?", Quoted(r.table), Quoted(r.column)),
                     {stored, b.id});
      Platform::Debug::LogError(fmt::format("The saved game's {}.{} (row {}) was {}; it is now {}, {}", r.table,
                                            r.column, b.id, b.shown, *value, source));
      Append(what, r.what);
      ++repaired;
    }
    // The settings are outside the transaction, so they change only once the rows are committed.
    transaction.Commit();
    // The menu shows a level number kept in the settings: it goes with the level the save has now.
    if (levelFrom == LevelFrom::GoodCopy) SaveGuard::TakeLevelCountersFrom(connection, "kept");
    // A level that was clamped or never touched leaves the counters as they are.
    if (levelFrom == LevelFrom::Afresh) SaveGuard::ClearLevelCounters();
  } catch (...) {
    // Unwinding has already destroyed the transaction object; SQLite will not detach a database
    // that a transaction still uses.
    if (haveGood) connection.Exec("DETACH DATABASE kept");
    throw;
  }
  // Comes after the counters are read, as they may be taken from kept.
  if (haveGood) connection.Exec("DETACH DATABASE kept");
  // KeepLastGoodCopy reads this mark and then refuses to replace a good copy that holds more
  // progress than the rebuilt save.
  if (fromNothing) SaveGuard::NoteProgressRebuilt();

  std::string notice = fmt::format("Part of your saved game was damaged ({}), so it was put right", ListOf(what));
  // Progress begun afresh outranks the good copy: when both happened, the player reads the warning
  // about what was lost.
  notice += fromGood && !fromNothing ? " from your last good save."
            : fromNothing           ? "; what no good save held starts afresh."
                                    : " with the nearest sound values.";
  SaveGuard::AddNotice(notice + " The damaged file was kept as " + keptAs + ".");
  return repaired;
}

}  // namespace Selvarin::Database::PlayerCells
