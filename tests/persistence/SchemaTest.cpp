/*
 * Exercises the path between C++ rows and their SQLite tables: the text codecs for composite
 * columns, reads matched by column name, the form values take on disk, id assignment, the guarded
 * one-column update and the recording lookups. The codec test stands alone; the others share a
 * fixture that packages a small three-level database and opens the player's file through
 * MainDataService. Several tests reshape or damage a table with raw SQL and then read through the
 * service, so they show what the read code does with a schema it was not built for.
 */
#include <gtest/gtest.h>

#include "PersistenceFixture.h"
#include "persistence/PlayerDataService.h"
#include "persistence/Sqlite.h"

namespace Testing {
namespace {

class SchemaTest : public PersistenceTest {
 protected:
  // Packaging has to come first, because opening instance 0 copies the packaged database to the
  // player's file. The three levels are what the UpdateCol test counts on.
  SchemaTest() {
    Package(SmallContent(1, LevelsWithPool(3, 0, 0, 0)));
    db = &MainDataService::GetInstance(0);
  }
  // Borrowed from the service's own instance, never deleted here.
  MainDataService* db;
};

TEST(SchemaCodecs, CompositeTextsRoundTripAndRejectDamage) {
  // Order and duplicates survive the round trip, and commas separate the numbers without a
  // trailing one.
  EXPECT_EQ(EncodeIntList({2, 3, 3}), "2,3,3");
  EXPECT_EQ(DecodeIntList("2,3,3"), (std::vector<int>{2, 3, 3}));
  EXPECT_TRUE(DecodeIntList("").empty());
  EXPECT_EQ(EncodeIntList({}), "");

  // Medium is stored as 15 and Large as 20. Unlike the commas of the number list, the # closes
  // each bridge, so the last one has it too.
  const std::vector<BridgeDetail> bridges{{BridgeType::Medium, 2, 3, 1}, {BridgeType::Large, 3, 4, 1}};
  EXPECT_EQ(EncodeBridgeList(bridges), "15_2_3_1#20_3_4_1#");
  EXPECT_EQ(DecodeBridgeList("15_2_3_1#20_3_4_1#"), bridges);
  EXPECT_TRUE(DecodeBridgeList("").empty());

  // Too few numbers, a letter in place of a number, and one number too many.
  for (const char* bad : {"15_2_3#", "15_x_3_1#", "15_2_3_1_9#"}) EXPECT_THROW(DecodeBridgeList(bad), std::exception) << bad;
  for (const char* bad : {"1,,2", "1,a", "2.5"}) EXPECT_THROW(DecodeIntList(bad), std::exception) << bad;
}

TEST_F(SchemaTest, ReadsIgnoreUnknownColumnsAndDefaultMissingOnes) {
  // Dropping an AUTOINCREMENT table also drops its row in sqlite_sequence, so the new player gets
  // Id 1 again.
  Sql("DROP TABLE PlayerDetail;"
      "CREATE TABLE PlayerDetail (Id integer primary key autoincrement not null, Level integer, Extra varchar);"
      "INSERT INTO PlayerDetail (Level, Extra) VALUES (4, 'from a newer game');"
      "UPDATE GameTheme SET FloorColor = NULL WHERE Id = 1;");
  const auto players = db->GetAllRows<PlayerDetail>();
  ASSERT_EQ(players.size(), 1u);
  EXPECT_EQ(players[0].id, 1);
  EXPECT_EQ(players[0].level, 4);
  // The new table has neither Coin nor Name; the read fills these fields in instead of failing.
  EXPECT_EQ(players[0].coin, 0);
  EXPECT_EQ(players[0].name, "");
  // Column names match whatever their case.
  const auto lower = db->ExecuteRawQuery<PlayerDetail>("SELECT level AS lEvEl FROM PlayerDetail");
  EXPECT_EQ(lower.at(0).level, 4);
  EXPECT_EQ(db->GetAllRows<GameTheme>().at(0).floorColor, Color(0));
}

TEST_F(SchemaTest, AQueryAskedAgainAfterItsTableChangedReadsTheNewColumns) {
  Sql("DELETE FROM PlayerDetail; INSERT INTO PlayerDetail (Level, Coin) VALUES (4, 90);");
  const auto before = db->GetAllRows<PlayerDetail>();
  ASSERT_EQ(before.size(), 1u);
  EXPECT_EQ(before[0].level, 4);
  // The same query text again, over columns in another order and one more.
  Sql("DROP TABLE PlayerDetail;"
      "CREATE TABLE PlayerDetail (Id integer primary key autoincrement not null, Extra varchar, Coin integer, Level integer);"
      "INSERT INTO PlayerDetail (Extra, Coin, Level) VALUES ('x', 70, 6);");
  // A column order remembered from the first read would put values into the wrong fields here.
  // Both numbers also differ from the first row's 4 and 90, so a stale row would show as well.
  const auto after = db->GetAllRows<PlayerDetail>();
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].level, 6);
  EXPECT_EQ(after[0].coin, 70);
}

TEST_F(SchemaTest, StoredValuesReadBackInTheirStoredForms) {
  // The side margin is left unset, yet the row must hold 2.0 for it.
  PlatformDetail floor{.levelId = 1, .size = 1.25f};
  db->CreateEntity(floor);
  Stage stage{.stageNumber = 9, .stageType = StageType::BossLevel, .levelId = 1, .aiDifficultyHard = {3}};
  db->CreateEntity(stage);
  Sqlite::Statement s(db->GetConnection(), "SELECT BridgeDetails, SideMargin FROM PlatformDetail WHERE Id = ?");
  // CreateEntity has written the new row's id back into the struct, which is how the row is found
  // again.
  s.Bind(1, int64_t{floor.id});
  ASSERT_TRUE(s.Step());
  EXPECT_EQ(s.Text(0), "");
  EXPECT_EQ(s.Real(1), 2.0);

  const auto back = db->ExecuteRawQuery<Stage>("SELECT * FROM Stage WHERE Id = ?", {int64_t{stage.id}});
  EXPECT_TRUE(back.at(0).aiDifficultyEasy.empty());
  EXPECT_EQ(back.at(0).aiDifficultyHard, std::vector<int>{3});
  EXPECT_EQ(back.at(0).stageType, StageType::BossLevel);

  // Colours keep three decimals on disk: 0.33333 comes back as 0.333, 0.12345 as 0.123, and 0.9999
  // rounds up to 1.
  GameTheme theme{.characterColors = {{0.12345f, 1, 0, 1}}, .neutralColor = {0.33333f, 0.5f, 0.9999f, 1}};
  db->CreateEntity(theme);
  const auto themes = db->ExecuteRawQuery<GameTheme>("SELECT * FROM GameTheme WHERE Id = ?", {int64_t{theme.id}});
  EXPECT_FLOAT_EQ(themes.at(0).neutralColor.r, 0.333f);
  EXPECT_FLOAT_EQ(themes.at(0).neutralColor.b, 1.0f);
  EXPECT_FLOAT_EQ(themes.at(0).characterColors.at(0).r, 0.123f);
}

TEST_F(SchemaTest, UndecodableTextFailsTheWholeRead) {
  // Two numbers where a bridge needs four. One such row makes the whole GetAllRows throw; the
  // sound rows are not returned without it.
  Sql("UPDATE PlatformDetail SET BridgeDetails = '15_2#' WHERE Id = 2");
  EXPECT_THROW(db->GetAllRows<PlatformDetail>(), std::exception);
}

TEST_F(SchemaTest, IdsGrowPastDeletedRowsAndIgnoreThePresetOne) {
  // If a gets n, b gets n + 1. With b deleted, c still gets n + 2: neither the freed id nor its
  // preset 77 is used.
  LoginTime a{.time = 1}, b{.time = 2}, c{.id = 77, .time = 3};
  db->CreateEntity(a);
  db->CreateEntity(b);
  EXPECT_EQ(b.id, a.id + 1);
  db->ExecuteRawMutation("DELETE FROM LoginTime WHERE Id = ?", {int64_t{b.id}});
  db->CreateEntity(c);
  EXPECT_EQ(c.id, b.id + 1);
}

TEST_F(SchemaTest, UpdateColWritesEveryRowOrTheRowsOfItsCondition) {
  db->UpdateCol("Level", "CoinPackAmount", std::string("75"));
  // Table and column names match whatever their case. Of the ids 1 to 3 the condition picks the
  // last, so the first level keeps its 0.5.
  db->UpdateCol("level", "coinbridgechance", 0.25f, "id > 2");
  const auto levels = db->GetAllRows<Level>();
  ASSERT_EQ(levels.size(), 3u);
  for (const auto& l : levels) EXPECT_EQ(l.coinPackAmount2, 75);
  EXPECT_FLOAT_EQ(levels[0].coinBridgeChance2, 0.5f);
  EXPECT_FLOAT_EQ(levels[2].coinBridgeChance2, 0.25f);
  // Numeric text is converted by the column's declared type.
  Sqlite::Statement s(db->GetConnection(), "SELECT typeof(CoinPackAmount), typeof(CoinBridgeChance) FROM Level WHERE Id = 3");
  ASSERT_TRUE(s.Step());
  EXPECT_EQ(s.Text(0), "integer");
  EXPECT_EQ(s.Text(1), "real");
}

TEST_F(SchemaTest, UpdateColRefusesTargetsOutsideTheSchema) {
  const auto before = DumpDatabase(PlayerFile());
  struct Case {
    const char* table;
    const char* column;
    std::optional<std::string_view> where;
  };
  // Unknown names, SQL smuggled into a name, conditions beyond a plain comparison of id with a
  // number, and SQLite's own tables. Valid SQL is no excuse: "id >= 1" is refused too.
  const Case cases[] = {
      {"Nothing", "Coin", std::nullopt},
      {"PlayerDetail", "Gold", std::nullopt},
      {"PlayerDetail; DROP TABLE ShopItem; --", "Coin", std::nullopt},
      {"PlayerDetail", "Coin = 999999 --", std::nullopt},
      {"PlayerDetail", "Coin\" = 1, \"Level", std::nullopt},
      {"PlayerDetail", "Coin", "id = 1 OR 1=1"},
      {"PlayerDetail", "Coin", "id = 1; DROP TABLE Level"},
      {"PlayerDetail", "Coin", "Level = 1"},
      {"PlayerDetail", "Coin", "id >= 1"},
      {"PlayerDetail", "Coin", "id = "},
      {"sqlite_master", "sql", std::nullopt},
      {"sqlite_sequence", "seq", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_THROW(db->UpdateCol(c.table, c.column, std::string("1"), c.where), std::invalid_argument)
        << c.table << " / " << c.column << " / " << c.where.value_or("");
  EXPECT_EQ(DumpDatabase(PlayerFile()), before);

  // A value that reads like SQL is only ever a value.
  db->UpdateCol("PlayerDetail", "Name", std::string("x'; DROP TABLE ShopItem; --"), "id = 1");
  // UpdateCol writes to the table directly, so the player cached by PlayerDataService must be
  // dropped before the new name can be read.
  PlayerDataService::DropCache();
  EXPECT_EQ(PlayerDataService::GetInstance().GetPlayer().name, "x'; DROP TABLE ShopItem; --");
  EXPECT_GT(Count("ShopItem"), 0);
}

TEST_F(SchemaTest, GameDataFallsBackToVersionMinusOne) {
  EXPECT_EQ(db->GetGameData().dbVersion, 1);
  // With the table gone the read still returns a GameData with usable settings; its version -1
  // tells it apart from the packaged 1.
  Sql("DROP TABLE GameData");
  const GameData fallback = db->GetGameData();
  EXPECT_EQ(fallback.dbVersion, -1);
  EXPECT_EQ(fallback.dumbbellPerLevel, 7);
}

TEST_F(SchemaTest, GameRecordingsFindTheLatestAndTheRunFromATime) {
  db->RecreateGameRecordingTable();
  // Times go in as 1, 3, 2, so neither lookup can pass by relying on insertion order.
  db->CreateGameRecording(5, "pos", "a", 1.0f, 1);
  db->CreateGameRecording(5, "pos", "c", 3.0f, 1);
  db->CreateGameRecording(5, "pos", "b", 2.0f, 1);
  db->CreateGameRecording(5, "pos", "other run", 9.0f, 2);
  // The highest time wins within the run: "c" at 3, not "b", which was added later, nor the 9 of
  // run 2.
  EXPECT_EQ(db->GetGameRecording(5, "pos", 1)->value, "c");
  EXPECT_FALSE(db->GetGameRecording(6, "pos", 1));
  // The start time is inclusive, and the rows come back in order of time.
  const auto from2 = db->GetGameRecording(5, "pos", 2.0f, 1);
  ASSERT_EQ(from2.size(), 2u);
  EXPECT_EQ(from2[0].value, "b");
  EXPECT_EQ(from2[1].value, "c");
}

}  // namespace
}  // namespace Testing
