// What a session of races leaves in the save, read back by a fresh connection once the game has
// quit: every race's rows, matching what the game itself reported for each race.
#include <sqlite3.h>

#include <cmath>
#include <fstream>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "support/ChildProcess.h"
#include "support/TestEngine.h"

namespace {

namespace fs = std::filesystem;

// Totals of one level over the session, built once from the game's report and once from the
// database, then compared.
struct LevelRow {
  int starts = 0, pickups = 0;
  double seconds = 0;
};

TEST(RaceRowsTest, EveryRaceOfASessionIsInTheSaveWhenAFreshConnectionReadsIt) {
  Testing::TempDir dir;
  std::ofstream(dir.Path() / "services.json") << R"({"ads": {"consent": "not_applicable"}})";
  // stderr is dropped so that the captured text is the JSON report alone.
  const auto run = Testing::RunCommand(std::string(DD_GAME_BINARY) + " simulate --races 5 --seed 9 --json --data-dir " +
                                       dir.Path().string() + " 2>/dev/null");
  ASSERT_EQ(run.status, 0);
  const auto report = nlohmann::json::parse(run.out);
  std::map<int, LevelRow> expected;
  int pickups = 0;
  for (const auto& race : report["races"]) {
    // The first race of a level creates a zeroed row and later ones add to it: two races with 3
    // and 4 pickups give 2 starts and 7 pickups.
    LevelRow& row = expected[race["level"].get<int>()];
    ++row.starts;
    row.pickups += race["pickups"].get<int>();
    row.seconds += race["race_seconds"].get<double>();
    pickups += race["pickups"].get<int>();
  }
  ASSERT_EQ(report["races"].size(), 5u);

  sqlite3* db = nullptr;
  // Read-only mode does not create a missing database, so a lost save fails here and does not pass
  // for an empty one.
  ASSERT_EQ(sqlite3_open_v2((dir.Path() / "database.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  // Calls `row` for each result row. A failed ASSERT leaves only this lambda, and the test goes on
  // with the values its variables had.
  auto query = [&](const char* sql, auto&& row) {
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, sql, -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    while (sqlite3_step(s) == SQLITE_ROW) row(s);
    sqlite3_finalize(s);
  };
  std::string integrity;
  query("PRAGMA integrity_check", [&](sqlite3_stmt* s) { integrity = reinterpret_cast<const char*>(sqlite3_column_text(s, 0)); });
  EXPECT_EQ(integrity, "ok");
  // No real count is -1, so a query that returns no row fails the checks below.
  int games = -1, eaten = -1;
  query("SELECT TotalGamesCount, EatCount FROM PlayerAnalytics", [&](sqlite3_stmt* s) {
    games = sqlite3_column_int(s, 0);
    eaten = sqlite3_column_int(s, 1);
  });
  EXPECT_EQ(games, 5);
  EXPECT_EQ(eaten, pickups);
  std::map<int, LevelRow> stored;
  query("SELECT Id, StartCount, EatCount, PlayTimeSoFar FROM LevelAnalytics", [&](sqlite3_stmt* s) {
    stored[sqlite3_column_int(s, 0)] = {sqlite3_column_int(s, 1), sqlite3_column_int(s, 2), sqlite3_column_double(s, 3)};
  });
  sqlite3_close(db);
  // Compared before the loop, because stored[level] would add an empty row for a missing level.
  // Such a row fails on its 0 starts.
  ASSERT_EQ(stored.size(), expected.size());
  for (const auto& [level, row] : expected) {
    SCOPED_TRACE("level " + std::to_string(level));
    EXPECT_EQ(stored[level].starts, row.starts);
    EXPECT_EQ(stored[level].pickups, row.pickups);
    // The allowance grows with the races summed: 0.01 s for one, 0.03 s for three.
    EXPECT_NEAR(stored[level].seconds, row.seconds, 0.01 * row.starts);
  }
}

}  // namespace
