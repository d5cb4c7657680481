// The content rules on a player's database: remote values that would break them are refused,
// and cells an old save holds that break them are repaired from the packaged database.
#include <gtest/gtest.h>

#include "PersistenceFixture.h"
#include "persistence/DatabaseFunctions.h"
#include "persistence/LevelDataService.h"
#include "persistence/StoredContent.h"
#include "platform/core/Log.h"

namespace Testing {
namespace {

// Gives each test a player's file made from the real packaged content, with progress added on top.
// The helpers take snapshots of that progress, so a test can show that refused values and repairs
// leave it alone.
class StoredContentTest : public PersistenceTest {
 protected:
  StoredContentTest() {
    // Built once per run: every test starts from a copy of the same packaged file.
    static const TempDir built;
    // The initialiser runs once, for the first test, as building the database from the content
    // directory need not be repeated. The directory must be declared before it: the lambda writes
    // into it, and it has to outlive the file for the rest of the run.
    static const std::filesystem::path shipped = [] {
      const auto file = built.Path() / "database_release.db";
      BuildPackagedDatabase(DD_CONTENT_DIR, file);
      return file;
    }();
    // Must precede GetInstance(0), which makes the player's file from whatever is packaged at that
    // moment.
    std::filesystem::copy_file(shipped, PackagedFile(), std::filesystem::copy_options::overwrite_existing);
    MainDataService::GetInstance(0);
    // A returning player: coins, level 3, a bought and worn head, some counters.
    Sql("UPDATE PlayerDetail SET Coin = 4321, Level = 3, Stage = 2");
    // Gives BoughtItems a purchase that a careless repair of ShopItem could lose.
    Sql("UPDATE ShopItem SET BuyProgress = 1, IsSelected = 1 WHERE ShopImageLocation = 'Viking'");
    Sql("UPDATE PlayerAnalytics SET WinStreak = 4, EatCount = 250");
    BindDatabaseFunctions();
  }

  // Returns the first column of the first row as text. NULL and a missing row get texts of their
  // own, so a comparison that meets them fails with a readable message. Reals keep their point: 30
  // in a real column reads as "30.0".
  std::string Cell(const std::string& sql) {
    Sqlite::Statement s(MainDataService::GetInstance(0).GetConnection(), sql);
    return s.Step() ? (s.IsNull(0) ? "NULL" : s.Text(0)) : "no row";
  }
  // The tables that hold progress alone. ShopItem mixes content with purchases, so it is left out
  // here and its purchase columns are compared through BoughtItems.
  std::map<std::string, std::string> PlayerTables() {
    auto dump = DumpDatabase(PlayerFile());
    std::map<std::string, std::string> player;
    for (const char* t : {"PlayerDetail", "PlayerAnalytics", "LevelAnalytics", "LoginTime"}) player[t] = dump[t];
    return player;
  }
  // Joins the items into one text of Id:BuyProgress:IsSelected pieces, such as "3:1:1,4:0:0".
  std::string BoughtItems() { return Cell("SELECT group_concat(Id || ':' || BuyProgress || ':' || IsSelected) FROM ShopItem"); }
};

TEST_F(StoredContentTest, RemoteValuesThatBreakTheContentAreRefusedAndChangeNothing) {
  struct Case {
    // The expected text is a piece of the error message. It pins down the reason for the refusal,
    // so a case can't pass because some other rule happened to reject the value.
    const char *table, *column, *value, *where, *expected;
  };
  // Kept in a named string because the table below stores just a pointer into it, which must stay
  // valid through the loop.
  const std::string padded = "RGBA(" + std::string(300000, ' ') + "1, 1, 1, 1)";
  // The cases go from values that don't decode, through numbers out of range and references to
  // rows that don't exist, to values that are wrong only beside the rest of the content. "1,,2"
  // fails as a list of numbers, while "1,9" decodes well and fails because there is no opponent
  // profile 9. Progress columns have limits as well, and a row's Id can't be changed at all.
  const Case cases[] = {
      {"Level", "GameTheme", "999", "id = 1", "theme 999 does not exist"},
      {"Stage", "AIDifficultyEasy", "1,9", "id = 1", "opponent profile 9 does not exist"},
      {"PlatformDetail", "LevelId", "77", "id = 3", "level 77 does not exist"},
      {"GameTheme", "WallColor", "junk", "", "does not decode as GameTheme.WallColor"},
      {"GameTheme", "CharacterColors", "RGBA(1,2)#", "", "has fewer than 4 numbers"},
      {"GameTheme", "FloorColor", padded.c_str(), "", "longer than"},
      {"GameTheme", "CharacterColors", "RGBA(1, 0, 0, 1)#RGBA(0, 1, 0, 1)#", "id = 2", "has 2 character colours"},
      {"PlatformDetail", "BridgeDetails", "10_x#", "", "Bridge \"10_x\" in \"10_x#\" does not have four numbers"},
      {"PlatformDetail", "BridgeDetails", "30_2_1_1#30_2_1_1#", "id = 2", "they do not fit"},
      {"PlatformDetail", "Size", "0.5", "id = 2", "they do not fit"},  // fine alone, not with its bridges
      {"PlatformDetail", "Size", "1e-30", "", "\"Size\" is 1e-30"},
      {"PlatformDetail", "Size", "nan", "", "not a finite number"},
      {"Stage", "AIDifficultyEasy", "1,,2", "", "\"\" in \"1,,2\" is not a whole number"},
      {"Level", "SceneName", "Nowhere", "", "there is no level scene \"Nowhere\""},
      {"Level", "StageCount", "9", "id = 4", "\"StageCount\" is 9 but the level has 2 stages"},
      {"GameData", "JoyStickType", "7", "", "\"JoyStickType\" is 7"},
      {"GameData", "RepeatedWinToIncreaseDifficulty", "0", "", "it must be from 1 to 1000"},
      {"GameData", "DumbbellPerLevel", "2.5", "", "\"2.5\" in \"2.5\" is not a whole number"},
      {"AiDifficulty", "IdleChance", "0.9", "id = 1", "add up to"},
      {"ShopItem", "ModelLocation", "9", "id = 14", "colour index 9 is outside the palette"},
      {"ShopItem", "ModelLocation", "abc", "id = 21", "a head's \"ModelLocation\" must be a head model"},
      {"CharacterDetail", "ColorIndex", "12", "id = 2", "colour index 12 is outside the palette"},
      {"PlayerDetail", "Coin", "lots", "", "does not decode as PlayerDetail.Coin"},
      {"PlayerDetail", "Level", "0", "", "PlayerDetail.Level is 0; it must be a whole number from 1 to 10000"},
      {"PlayerDetail", "Coin", "-50", "", "PlayerDetail.Coin is -50"},
      {"PlayerAnalytics", "LevelDifficulty", "9", "", "PlayerAnalytics.LevelDifficulty is 9; it must be a number from 0 to 4"},
      {"PlayerDetail", "Level", "50000", "", "PlayerDetail.Level is 50000"},
      {"PlayerDetail", "Stage", "7", "", "stage 7 of a level with"},
      {"PlayerDetail", "SelectedCharacterId", "99", "", "there is no character 99"},
      {"PlayerDetail", "UpgradeType2Level", "101", "", "PlayerDetail.UpgradeType2Level is 101"},
      {"PlayerAnalytics", "TotalGamesCount", "-1", "", "PlayerAnalytics.TotalGamesCount is -1"},
      {"PlayerAnalytics", "LevelDifficulty", "1e30", "", "PlayerAnalytics.LevelDifficulty is"},
      {"LevelAnalytics", "StartCount", "-1", "", "LevelAnalytics.StartCount is -1"},
      {"LoginTime", "Time", "-1", "", "LoginTime.Time is -1"},
      {"LoginTime", "Time", "1000000000000000000", "", "LoginTime.Time is 1000000000000000000"},
      {"Level", "Id", "5", "id = 1", "never changed from outside"},
  };
  // Taken once for the whole table: the comparison after the loop catches a change left behind by
  // any of the refusals.
  const auto before = DumpDatabase(PlayerFile());
  for (const Case& c : cases) {
    // The cut to 40 characters keeps the padded colour from flooding the trace.
    SCOPED_TRACE(std::string(c.table) + "." + c.column + " = " + std::string(c.value).substr(0, 40));
    try {
      // Returning normally is the failure here. It is recorded without leaving the loop, so the
      // remaining cases still run.
      SelvarinKit::DatabaseFunctions::UpdateDb(c.table, c.column, c.value, c.where);
      ADD_FAILURE() << "the value was written";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
      // The padded colour is what puts this limit to the test, with its 300000 spaces.
      EXPECT_LT(std::string(e.what()).size(), 400u) << "a message quotes no more than a short piece of the value";
    }
  }
  EXPECT_EQ(DumpDatabase(PlayerFile()), before);
}

TEST_F(StoredContentTest, RemoteValuesThatKeepTheRulesAreWrittenInTheirStoredForm) {
  // The updates below touch content tables, so the progress tables must compare equal at the end.
  const auto player = PlayerTables();
  auto& update = SelvarinKit::DatabaseFunctions::UpdateDb;
  // The spaces around the number are dropped and the column stores a real, hence "30.0" below.
  update("GameData", "TimeBetweenAds", " 30 ", "");
  update("gamedata", "joysticktype", "2", "");
  update("Level", "GameTheme", "5", "id = 2");
  update("PlatformDetail", "Size", "1.5", "id = 2");
  // Written without spaces or padding, but stored in the encoder's form with three decimals. The
  // condition covers themes 1 and 2, which is the count of 2 expected below.
  update("GameTheme", "WallColor", "RGBA(0.1,0.2,0.3,1)", "id < 3");
  EXPECT_EQ(Cell("SELECT TimeBetweenAds FROM GameData"), "30.0");
  EXPECT_EQ(Cell("SELECT JoyStickType FROM GameData"), "2");
  EXPECT_EQ(Cell("SELECT GameTheme FROM Level WHERE Id = 2"), "5");
  // The type is joined to the value to show that the text "1.5" was stored as a real number.
  EXPECT_EQ(Cell("SELECT typeof(Size) || Size FROM PlatformDetail WHERE Id = 2"), "real1.5");
  EXPECT_EQ(Cell("SELECT count(*) FROM GameTheme WHERE WallColor = 'RGBA(0.100, 0.200, 0.300, 1.000)'"), "2");
  EXPECT_EQ(PlayerTables(), player);
}

TEST_F(StoredContentTest, AnOldSavesBrokenCellsAreRepairedFromThePackagedDatabaseAndProgressStays) {
  // Levels made in play have no packaged row; theirs come from the nearest packaged row below.
  LevelDataService::GetInstance().AddLoopLevels();
  // The highest id belongs to a floor just made for the loop levels, one with no packaged row to
  // restore it from.
  const std::string generatedFloor = Cell("SELECT MAX(Id) FROM PlatformDetail");
  struct Case {
    // An empty repaired text means the value read before the damage must return; "*" means the
    // cell merely has to decode again; anything else is the exact value expected.
    std::string damage, cell, repaired;
  };
  const Case cases[] = {
      {"UPDATE Level SET GameTheme = 999 WHERE Id = 2", "SELECT GameTheme FROM Level WHERE Id = 2", ""},
      {"UPDATE GameTheme SET WallColor = 'junk' WHERE Id = 3", "SELECT WallColor FROM GameTheme WHERE Id = 3", ""},
      {"UPDATE GameTheme SET CharacterColors = 'RGBA(1,2)#' WHERE Id = 1", "SELECT CharacterColors FROM GameTheme WHERE Id = 1", ""},
      {"UPDATE PlatformDetail SET BridgeDetails = '10_x#' WHERE Id = 4", "SELECT BridgeDetails FROM PlatformDetail WHERE Id = 4", ""},
      {"UPDATE Stage SET AIDifficultyEasy = '1,,2' WHERE Id = 5", "SELECT AIDifficultyEasy FROM Stage WHERE Id = 5", ""},
      {"UPDATE PlatformDetail SET Size = 1e-30 WHERE Id = 1", "SELECT Size FROM PlatformDetail WHERE Id = 1", ""},
      {"UPDATE GameData SET CameraDistance = 'wide'", "SELECT CameraDistance FROM GameData", ""},
      // Only wrong together with its bridges: the whole floor row comes back.
      {"UPDATE PlatformDetail SET Size = 0.5 WHERE Id = 8", "SELECT Size || ' ' || BridgeDetails FROM PlatformDetail WHERE Id = 8", ""},
      {"UPDATE Level SET SceneName = 'Nowhere' WHERE Id = (SELECT MAX(Id) FROM Level)",
       "SELECT SceneName FROM Level WHERE Id = (SELECT MAX(Id) FROM Level)", "Level"},
      {"UPDATE PlatformDetail SET BridgeDetails = '15_x#' WHERE Id = " + generatedFloor,
       "SELECT BridgeDetails FROM PlatformDetail WHERE Id = " + generatedFloor, "*"},
  };
  // The damage is deliberate, so what is logged about it is kept off stderr until the loop ends.
  Platform::Debug::SetEchoToStderr(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    auto& db = MainDataService::GetInstance(0);
    // Has to be read before the damage. The cases share one database, so this also relies on the
    // earlier repairs having left it sound.
    const std::string shipped = Cell(c.cell);
    const auto player = PlayerTables();
    const std::string bought = BoughtItems();
    Sql(c.damage);
    // Without this check, damage that went unnoticed would make the empty result after the repair
    // meaningless.
    ASSERT_FALSE(CheckStoredGameTables(db).empty());
    // A lower bound, since one broken cell can bring back more than itself, as with the floor
    // whose whole row is restored.
    EXPECT_GE(RepairGameTables(db, PackagedFile()), 1);
    EXPECT_TRUE(CheckStoredGameTables(db).empty());
    // A generated floor takes its bridges from the nearest packaged row, so the test asks for a
    // readable list and not for particular bridges.
    if (c.repaired == "*") EXPECT_NO_THROW(DecodeBridgeList(Cell(c.cell)));
    else EXPECT_EQ(Cell(c.cell), c.repaired.empty() ? shipped : c.repaired);
    // Progress is compared after each repair, which ties a loss to the case that caused it.
    EXPECT_EQ(PlayerTables(), player);
    EXPECT_EQ(BoughtItems(), bought);
  }
  Platform::Debug::SetEchoToStderr(true);
  EXPECT_EQ(RepairGameTables(MainDataService::GetInstance(0), PackagedFile()), 0) << "a sound database is left alone";
}

TEST_F(StoredContentTest, TheStartUpRepairWorksOnACopyOfThePackagedFileAndRemovesIt) {
  // The fixture never touches themes, so this is still the packaged colour.
  const std::string shipped = Cell("SELECT WallColor FROM GameTheme WHERE Id = 2");
  Sql("UPDATE GameTheme SET WallColor = 'junk' WHERE Id = 2");
  Platform::Debug::SetEchoToStderr(false);
  // Unlike RepairGameTables above, this entry point is given neither the database nor the packaged
  // file. One broken cell counts as one repair.
  EXPECT_EQ(RepairStoredGameTables(), 1);
  Platform::Debug::SetEchoToStderr(true);
  EXPECT_EQ(Cell("SELECT WallColor FROM GameTheme WHERE Id = 2"), shipped);
  // The working copy of the packaged file sits beside the player's save and must not stay there.
  EXPECT_FALSE(std::filesystem::exists(DataDir() / "database_repair.db"));
  // A second run finds nothing to do, so the first repair reached the stored tables.
  EXPECT_EQ(RepairStoredGameTables(), 0);
}

}  // namespace
}  // namespace Testing
