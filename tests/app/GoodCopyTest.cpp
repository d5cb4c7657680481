// The last good copy over a session of races, and what a restore from it brings back: the
// progress of the last race's end, with the settings' level counters that go with it.
#include <fstream>

#include <nlohmann/json.hpp>

#include "support/ChildProcess.h"
#include "support/TestEngine.h"

namespace {

namespace fs = std::filesystem;

std::string Sql(const fs::path& file, const std::string& sql) {
  return Testing::RunCommand("sqlite3 " + file.string() + " '" + sql + "'").out;
}

nlohmann::json Settings(const fs::path& dir) {
  std::ifstream in(dir / "settings.json");
  return nlohmann::json::parse(in);
}

TEST(GoodCopyTest, EachRaceEndRefreshesTheGoodCopyAndARestoreBringsItsLevelCountersBack) {
  Testing::TempDir dir;
  std::ofstream(dir.Path() / "services.json") << R"({"ads": {"consent": "not_applicable"}})";
  const std::string game = std::string(DD_GAME_BINARY);
  ASSERT_EQ(Testing::RunCommand(game + " simulate --races 4 --seed 4 --data-dir " + dir.Path().string() + " >/dev/null 2>&1").status, 0);

  // The copy was refreshed at the menu after the third race (the fourth ends the simulation).
  const fs::path good = dir.Path() / "database.db.good";
  EXPECT_EQ(Sql(good, "SELECT TotalGamesCount FROM PlayerAnalytics"), "3\n");
  const std::string kept = Sql(good, "SELECT Level, Stage, Coin FROM PlayerDetail");
  const std::string counters = Sql(good, "SELECT Key || \"=\" || Value FROM KeptSettings ORDER BY Key");
  ASSERT_NE(counters.find("Analytics_Level_Number="), std::string::npos) << counters;

  // The save is lost and the settings run ahead of it, as after many more races.
  std::ofstream(dir.Path() / "database.db", std::ios::trunc) << "not a database any more";
  nlohmann::json settings = Settings(dir.Path());
  settings["Analytics_Level_Number"] = 20;
  settings["Analytics_Boss_Number"] = 5;
  std::ofstream(dir.Path() / "settings.json") << settings.dump();

  ASSERT_EQ(Testing::RunCommand(game + " --headless --seconds 2 --seed 4 --data-dir " + dir.Path().string() + " >/dev/null 2>&1").status, 0);
  EXPECT_EQ(Sql(dir.Path() / "database.db", "SELECT Level, Stage, Coin FROM PlayerDetail"), kept);
  settings = Settings(dir.Path());
  std::string restored;
  for (const char* key : {"Analytics_Level_Number", "LEVEL_NUMBER_FOR_LAST_REWARD"})
    if (settings.contains(key)) restored += std::string(key) + "=" + std::to_string(settings[key].get<int>()) + "\n";
  EXPECT_EQ(restored, counters);
  EXPECT_FALSE(settings.contains("Analytics_Boss_Number")) << "the copy held no boss number";
  // The counters travel with the copy only: the restored save does not keep them.
  EXPECT_EQ(Sql(dir.Path() / "database.db", "SELECT COUNT(*) FROM sqlite_master WHERE name = \"KeptSettings\""), "0\n");
}

}  // namespace
