// Damaged data from outside (remote values, an old save) as a player meets it: the game still
// starts its level, and the player's coins, level and bought items stay as they were.
#include <fstream>

#include <nlohmann/json.hpp>

#include "characters/CharacterGameLogic.h"
#include "app/Application.h"
#include "content/GameSession.h"
#include "content/characters/CharacterTemplates.h"
#include "content/scenes/LevelScene.h"
#include "managers/LoadingController.h"
#include "managers/SavedGameKeeper.h"
#include "managers/SelvarinGameManager.h"
#include "persistence/ContentRules.h"
#include "persistence/Sqlite.h"
#include "platform/core/Log.h"

namespace {

namespace fs = std::filesystem;
using Selvarin::Database::Sqlite::Database;
using Selvarin::Database::Sqlite::Statement;

// Each call opens its own connection, so the answer is what the file holds at that moment. Only
// the first column of the first row is read. An SQL null and an empty result come back as
// different texts, so a lost row can't pass for a null cell.
std::string Cell(const fs::path& file, const std::string& sql) {
  Database db(file);
  Statement s(db, sql);
  return s.Step() ? (s.IsNull(0) ? "NULL" : s.Text(0)) : "no row";
}

// A returning player: some coins, level 3, the Viking head bought and worn.
fs::path ReturningPlayer(const fs::path& dir) {
  // copy_file throws if the target exists, so this can be called once per directory. It must also
  // run before a session starts there, since the session is meant to find this save.
  const fs::path file = dir / "database.db";
  fs::copy_file(fs::path(DD_PACKAGED_DIR) / "database_release.db", file);
  Database db(file);
  // With no WHERE clause this reaches the whole table, and Progress() then starts with "4321/3/2".
  db.Exec("UPDATE PlayerDetail SET Coin = 4321, Level = 3, Stage = 2");
  db.Exec("UPDATE ShopItem SET BuyProgress = 1, IsSelected = 1 WHERE ShopImageLocation = 'Viking'");
  return file;
}

// The developer log of what runs while it lives, kept off stderr.
class LogCapture {
 public:
  // The log settings are shared by the process, and the destructor sets fixed values instead of
  // the earlier ones. Two captures alive at once would therefore disturb each other. Create it
  // before the session whose boot messages are wanted.
  explicit LogCapture(const fs::path& dir) : file_(dir / "captured.log") {
    Platform::Debug::SetEchoToStderr(false);
    Platform::Debug::SetLogFile(file_);
  }
  ~LogCapture() {
    Platform::Debug::SetLogFile({});
    Platform::Debug::SetEchoToStderr(true);
  }
  // Reads the whole file again on each call, so lines written since the last call count too. A
  // file that can't be opened gives empty text, and the answer is then false.
  bool Has(const std::string& line) const {
    std::ifstream in(file_);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text.find(line) != std::string::npos;
  }

 private:
  fs::path file_;
};

// One string to compare before and after a start: the player's numbers, then id:bought:worn for
// the shop rows, as in "4321/3/2 1:0:0,2:1:1". In SQL, joining with a null gives null, so a lost
// player value shows as "NULL", and a shop row with a null drops out of the list.
std::string Progress(const fs::path& file) {
  return Cell(file, "SELECT Coin || '/' || Level || '/' || Stage FROM PlayerDetail") + " " +
         Cell(file, "SELECT group_concat(Id || ':' || BuyProgress || ':' || IsSelected) FROM ShopItem");
}

TEST(DamagedDataTest, HeadsInTheShopAreTheModelsTheirPicturesName) {
  // The storage rules and the game content each keep their own head count and level scene name. A
  // head added on one side alone fails here.
  ASSERT_EQ(Content::HeadModelCount(), Selvarin::Database::ContentLimits::kHeadModelCount);
  EXPECT_EQ(Selvarin::Database::ContentLimits::kLevelScenes[0], Content::kLevelScene);
  Database db(fs::path(DD_PACKAGED_DIR) / "database_release.db");
  Statement s(db, "SELECT ShopImageLocation, ModelLocation FROM ShopItem WHERE ShopItemType = 2");
  std::set<std::string> models;
  while (s.Step()) {
    // ModelLocation is text holding a model number, and std::stoi throws if it doesn't start with
    // one. The picture name has to equal the name of the model with that number, or the shop would
    // show one head and the player wear another.
    EXPECT_EQ(Content::HeadModelName(std::stoi(s.Text(1))), s.Text(0)) << "head model " << s.Text(1);
    models.insert(s.Text(1));
  }
  // The set drops repeats, so 26 counts different model numbers and not rows.
  EXPECT_EQ(models.size(), 26u) << "every model is sold once";
}

// The key begins with the table and column that the query in cell reads. The value is kept as JSON
// so that a case can send text, a whole number or a fraction in its own type.
struct RemoteCase {
  const char* key;
  nlohmann::json value;
  const char* cell;  // the query of the cell the value aims at
};

TEST(DamagedDataTest, RemoteValuesThatWouldBreakTheLevelAreRefusedAndEveryStartStillPlays) {
  // The last query counts rows instead of reading a cell: a negative time that got in would raise
  // the count and differ from the one taken before.
  const RemoteCase cases[] = {
      {"GameTheme_WallColor_all_eq_all_eq", "junk", "SELECT WallColor FROM GameTheme WHERE Id = 1"},
      {"GameTheme_NeutralColor_all_eq_1_eq", "RGBA(1,2)", "SELECT NeutralColor FROM GameTheme WHERE Id = 1"},
      {"GameTheme_CharacterColors_all_eq_all_eq", "RGBA(1, 0, 0, 1)#", "SELECT CharacterColors FROM GameTheme WHERE Id = 3"},
      {"PlatformDetail_BridgeDetails_all_eq_all_eq", "10_x#", "SELECT BridgeDetails FROM PlatformDetail WHERE Id = 1"},
      {"PlatformDetail_BridgeDetails_all_eq_all_eq", "30_1_1_1#20_1_1_1#", "SELECT BridgeDetails FROM PlatformDetail WHERE Id = 1"},
      {"PlatformDetail_Size_all_eq_all_eq", 1e-30, "SELECT Size FROM PlatformDetail WHERE Id = 1"},
      {"Stage_AIDifficultyVeryEasy_all_eq_all_eq", "1,,2", "SELECT AIDifficultyVeryEasy FROM Stage WHERE Id = 5"},
      {"Stage_AIDifficultyVeryEasy_all_eq_all_eq", "1,99", "SELECT AIDifficultyVeryEasy FROM Stage WHERE Id = 5"},
      {"Level_GameTheme_all_eq_3_eq", 999, "SELECT GameTheme FROM Level WHERE Id = 3"},
      {"Level_SceneName_all_eq_all_eq", "Nowhere", "SELECT SceneName FROM Level WHERE Id = 3"},
      {"GameData_NormalSpeed_all_eq_all_eq", -9, "SELECT NormalSpeed FROM GameData"},
      // The player's own rows keep the rules a boot checks them with.
      {"PlayerDetail_Level_all_eq_all_eq", 50000, "SELECT Level FROM PlayerDetail"},
      {"PlayerDetail_Stage_all_eq_1_eq", 9, "SELECT Stage FROM PlayerDetail"},
      {"PlayerDetail_SelectedCharacterId_all_eq_all_eq", 99, "SELECT SelectedCharacterId FROM PlayerDetail"},
      {"PlayerDetail_Coin_all_eq_all_eq", -1, "SELECT Coin FROM PlayerDetail"},
      {"PlayerDetail_Coin_all_eq_all_eq", 1e30, "SELECT Coin FROM PlayerDetail"},
      {"PlayerAnalytics_TotalGamesCount_all_eq_all_eq", -1, "SELECT TotalGamesCount FROM PlayerAnalytics"},
      {"PlayerAnalytics_LevelDifficulty_all_eq_all_eq", 1e30, "SELECT LevelDifficulty FROM PlayerAnalytics"},
      {"LoginTime_Time_all_eq_all_eq", -1, "SELECT COUNT(*) FROM LoginTime WHERE Time < 0"},
  };
  for (const RemoteCase& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.value.dump());
    // The directory is declared before the log, and destruction runs in reverse, so logging lets
    // go of its file before the directory object ends.
    Testing::TempDir dir;
    const LogCapture log(dir.Path());
    const fs::path file = ReturningPlayer(dir.Path());
    const std::string before = Cell(file, c.cell), progress = Progress(file);
    // The bad key comes first, so a good key after it is not applied either (processing stops).
    nlohmann::ordered_json remote;
    // ordered_json writes keys in the order they were added. Plain json sorts them, which would
    // put GameData_TimeBetweenAds ahead of GameTheme_WallColor and break the check that processing
    // stops at the bad key.
    remote[c.key] = c.value;
    remote["GameData_TimeBetweenAds_all_eq_all_eq"] = 33;
    // The unnamed stream closes at the end of this statement, so the file is complete before the
    // first start reads it.
    std::ofstream(dir.Path() / "remote_config.json") << remote.dump();
    // The session ends with each pass, so the second start works on the files the first one left.
    // A bad value that was stored but did its harm only at the next boot would show here.
    for (int start = 0; start < 2; ++start) {
      Testing::GameSession game(dir.Path());
      ASSERT_TRUE(game.WaitForMenu()) << "start " << start + 1;
      ASSERT_NE(game.Game()->RealPlayer, nullptr);
    }
    EXPECT_EQ(Cell(file, c.cell), before);
    // 45.0 is the value without the remote one; 33 here would mean that the keys after the refused
    // one were still applied.
    EXPECT_EQ(Cell(file, "SELECT TimeBetweenAds FROM GameData"), "45.0");
    EXPECT_EQ(Progress(file), progress);
    EXPECT_TRUE(log.Has(std::string("key \"") + c.key + "\" was not applied"));
  }
}

TEST(DamagedDataTest, AGoodRemoteValueIsStillApplied) {
  Testing::TempDir dir;
  const fs::path file = ReturningPlayer(dir.Path());
  std::ofstream(dir.Path() / "remote_config.json")
      << R"J({"GameTheme_WallColor_all_eq_2_eq": "RGBA(0.1, 0.2, 0.3, 1)", "PlatformDetail_Size_all_eq_1_eq": 1.25})J";
  Testing::GameSession game(dir.Path());
  ASSERT_TRUE(game.WaitForMenu());
  // The number in the key picks the row with that Id. The colour is stored in a fixed form with
  // three decimals, so 0.1 reads back as 0.100 and 1 as 1.000.
  EXPECT_EQ(Cell(file, "SELECT WallColor FROM GameTheme WHERE Id = 2"), "RGBA(0.100, 0.200, 0.300, 1.000)");
  EXPECT_EQ(Cell(file, "SELECT Size FROM PlatformDetail WHERE Id = 1"), "1.25");
}

TEST(DamagedDataTest, EveryShopColourCanBeWornIntoTheLevel) {
  for (int colour = 0; colour < 8; ++colour) {
    SCOPED_TRACE(colour);
    Testing::TempDir dir;
    const fs::path file = ReturningPlayer(dir.Path());
    // In SQLite a comparison gives 1 or 0, so one statement wears the chosen colour and takes off
    // the others: for colour 3, only the row whose ModelLocation is '3' gets 1. The type filter
    // leaves the worn head alone.
    Database(file).Exec(fmt::format(
        "UPDATE ShopItem SET IsSelected = (ModelLocation = '{}'), BuyProgress = 1 WHERE ShopItemType = 1", colour));
    Testing::GameSession game(dir.Path());
    ASSERT_TRUE(game.WaitForMenu());
    ASSERT_NE(game.Game()->RealPlayer, nullptr);
    EXPECT_EQ(game.Game()->RealPlayer->CharacterInGameData().ColorId, colour);
  }
}

TEST(DamagedDataTest, ASavedColourOutsideThePaletteIsRepairedFromThePackageAtBoot) {
  Testing::TempDir dir;
  const fs::path file = ReturningPlayer(dir.Path());
  {
    // An old save: the worn colour's index is past the colours the themes now have.
    Database db(file);
    // Clearing comes first so that Pink ends up as the one worn colour. In the other order this
    // line would take Pink off again.
    db.Exec("UPDATE ShopItem SET IsSelected = 0 WHERE ShopItemType = 1");
    db.Exec("UPDATE ShopItem SET ModelLocation = '12', BuyProgress = 1, IsSelected = 1 WHERE ShopImageLocation = 'Pink'");
  }
  const LogCapture log(dir.Path());
  Testing::GameSession game(dir.Path());
  ASSERT_TRUE(game.WaitForMenu());
  ASSERT_NE(game.Game()->RealPlayer, nullptr);
  // The packaged Pink is palette colour 7, and the player still wears the colour bought.
  EXPECT_EQ(game.Game()->RealPlayer->CharacterInGameData().ColorId, 7);
  EXPECT_TRUE(log.Has("Stored content: ShopItem row")) << "the repair was not logged";
  // The file itself must be mended, not just the running game. The row is found by its picture, as
  // the damage changed its ModelLocation from 7 to 12.
  EXPECT_EQ(Cell(file, "SELECT ModelLocation FROM ShopItem WHERE ShopImageLocation = 'Pink'"), "7");
}

}  // namespace

namespace {

TEST(DamagedDataTest, AStoredFloorWithBrokenBridgesOrObstaclesIsPlayedFromThePackage) {
  struct Case {
    const char* column;
    const char* value;
  };
  for (const Case& c : {Case{"BridgeDetails", "10_-2_1_1#"}, Case{"Obstacles", "Wall_3_10#"}}) {
    SCOPED_TRACE(c.value);
    Testing::TempDir dir;
    const fs::path file = ReturningPlayer(dir.Path());
    const std::string cell = std::string("SELECT ") + c.column + " FROM PlatformDetail WHERE Id = 4";
    // Taken before the damage, so the later comparison holds for whichever column the case breaks.
    const std::string shipped = Cell(file, cell);
    Database(file).Exec(std::string("UPDATE PlatformDetail SET ") + c.column + " = '" + c.value + "' WHERE Id = 4");
    const LogCapture log(dir.Path());
    Testing::GameSession game(dir.Path());
    ASSERT_TRUE(game.WaitForMenu());
    EXPECT_TRUE(log.Has("Stored content: PlatformDetail row")) << "the repair was not logged";
    EXPECT_EQ(Cell(file, cell), shipped);
    // Level 2's second floor, with its trap before the second bridge, as shipped.
    EXPECT_EQ(Cell(file, "SELECT Obstacles FROM PlatformDetail WHERE Id = 4"), "Trap_1#");
  }
}

}  // namespace

namespace {

TEST(DamagedDataTest, ASaveFromBeforeTheObstaclesGetsThemAndKeepsItsProgress) {
  Testing::TempDir dir;
  const fs::path file = ReturningPlayer(dir.Path());
  {
    Database db(file);
    // The missing column and the low DBVersion together make the file look like an older save.
    // Both changes happen before progress is read and before the session opens the file.
    db.Exec("ALTER TABLE PlatformDetail DROP COLUMN Obstacles");
    db.Exec("UPDATE GameData SET DBVersion = 1");
  }
  const std::string progress = Progress(file);
  {
    Testing::GameSession game(dir.Path());
    ASSERT_TRUE(game.WaitForMenu());
  }
  EXPECT_EQ(Cell(file, "SELECT Obstacles FROM PlatformDetail WHERE Id = 4"), "Trap_1#");
  EXPECT_EQ(Progress(file), progress);
}

}  // namespace

namespace {

TEST(DamagedDataTest, GameTablesThatLostRowsAreRestoredFromThePackageAndARunStarts) {
  // An empty logged text means that no message is expected. A text with "had lost" also makes the
  // test look for the notice to the player.
  struct Case {
    const char* damage;
    bool shopKept;  // the bought and worn Viking head survives the damage
    const char* logged;
  };
  const Case cases[] = {
      {"UPDATE ShopItem SET IsSelected = 0 WHERE ShopItemType = 1", true, "the packaged colour is worn again"},
      {"DELETE FROM ShopItem WHERE ShopItemType = 1", true, "ShopItem had lost 8 packaged rows"},
      {"DELETE FROM ShopItem", false, "ShopItem had lost 46 packaged rows"},
      {"DELETE FROM GameTheme", true, "GameTheme had lost 8 packaged rows"},
      {"DELETE FROM Level", true, "Level had lost 34 packaged rows"},
      {"DELETE FROM Level WHERE Id = 3; DELETE FROM Stage WHERE LevelId = 3; DELETE FROM PlatformDetail WHERE LevelId = 3",
       true, "Level had lost 1 packaged rows"},
      // Without its version the save takes the packaged game tables whole, as after an update.
      {"DELETE FROM GameData", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    Testing::TempDir dir;
    const fs::path file = ReturningPlayer(dir.Path());
    // Only PlayerDetail is compared here, because several cases damage ShopItem, which Progress()
    // would include.
    const std::string player = Cell(file, "SELECT Coin || '/' || Level || '/' || Stage FROM PlayerDetail");
    Database(file).Exec(c.damage);
    const LogCapture log(dir.Path());
    Testing::GameSession game(dir.Path());
    ASSERT_TRUE(game.StartRun()) << "no run starts";
    EXPECT_EQ(Cell(file, "SELECT Coin || '/' || Level || '/' || Stage FROM PlayerDetail"), player);
    // When the whole shop is deleted, the Viking row returns as packaged, neither bought nor worn,
    // hence 0/0. In the other cases the player's own 1/1 must survive.
    EXPECT_EQ(Cell(file, "SELECT BuyProgress || '/' || IsSelected FROM ShopItem WHERE ShopImageLocation = 'Viking'"),
              c.shopKept ? "1/1" : "0/0");
    // One colour must be worn whatever was damaged; the first case leaves none before the boot.
    EXPECT_EQ(Cell(file, "SELECT COUNT(*) FROM ShopItem WHERE ShopItemType = 1 AND IsSelected = 1"), "1");
    if (*c.logged) {
      EXPECT_TRUE(log.Has(c.logged)) << "the repair was not logged";
    }
    if (std::string(c.logged).find("had lost") != std::string::npos) {
      // The keeper is asked while the session is still in scope, since the notice belongs to the
      // running game.
      const auto* keeper = Selvarin::Game::Managers::SavedGameKeeper::GetInstance();
      ASSERT_NE(keeper, nullptr);
      EXPECT_NE(keeper->NoticeText().find("was missing"), std::string::npos) << keeper->NoticeText();
    }
  }
}

TEST(DamagedDataTest, AHeadlessStartThatStillCannotReachARunExitsWithFailure) {
  // A damaged install: the package itself has no colour a player could wear.
  Testing::TempDir dir, package;
  // The package is copied to a directory of its own, so the deletion below doesn't touch the one
  // the other tests share.
  fs::copy_file(fs::path(DD_PACKAGED_DIR) / "database_release.db", package.Path() / "database_release.db");
  Database(package.Path() / "database_release.db").Exec("DELETE FROM ShopItem WHERE ShopItemType = 1");
  std::ofstream(dir.Path() / "services.json") << R"({"ads": {"consent": "not_applicable"}})";
  App::AppOptions options;
  options.headless = true;
  options.seconds = 20;
  // This directory holds no database.db, so the game has no save with a colour to fall back on.
  options.dataDir = dir.Path();
  options.packagedDir = package.Path();
  EXPECT_EQ(App::RunGame(options), 1);
  // The failure text can still be read after RunGame has returned. The assertion stops the test if
  // there is none, because the next lines dereference the optional.
  ASSERT_TRUE(Selvarin::Game::Managers::LoadingController::BootFailure().has_value());
  EXPECT_NE(Selvarin::Game::Managers::LoadingController::BootFailure()->find("exactly one colour item must be selected"),
            std::string::npos)
      << *Selvarin::Game::Managers::LoadingController::BootFailure();
}

}  // namespace

namespace {

TEST(DamagedDataTest, AReturningPlayersBootChecksTheLevelAboutToBePlayedAndTheRowsMadeSinceTheLastBoot) {
  Testing::TempDir dir;
  const fs::path file = ReturningPlayer(dir.Path());
  {
    // The first boot checks every row and keeps how far it got; the second makes levels past it.
    Testing::GameSession game(dir.Path());
    ASSERT_TRUE(game.WaitForMenu());
  }
  // Level 40 lies past the 34 levels in the package, so the next boot has to make more. The first
  // session is closed by then.
  Database(file).Exec("UPDATE PlayerDetail SET Level = 40, Stage = 1");
  {
    Testing::GameSession game(dir.Path());
    ASSERT_TRUE(game.WaitForMenu());
  }
  struct Case {
    const char* damage;
    const char* cell;
  };
  const Case cases[] = {
      // A floor of a level made since the last boot that checked the tables.
      {"UPDATE PlayerDetail SET Level = 3, Stage = 1; UPDATE PlatformDetail SET Size = 99 WHERE Id = (SELECT MAX(Id) FROM "
       "PlatformDetail)",
       "SELECT Size FROM PlatformDetail WHERE Id = (SELECT MAX(Id) FROM PlatformDetail)"},
      // A floor of the player's own level, among the rows every boot before had found sound.
      {"UPDATE PlayerDetail SET Level = 3, Stage = 1; UPDATE PlatformDetail SET BridgeDetails = '10_-2_1_1#' WHERE Id = "
       "(SELECT MIN(Id) FROM PlatformDetail WHERE LevelId = 3)",
       "SELECT BridgeDetails FROM PlatformDetail WHERE Id = (SELECT MIN(Id) FROM PlatformDetail WHERE LevelId = 3)"},
  };
  // The cases share one save and run in order, so the second starts from the file the first one
  // repaired. Both put the player back on level 3, which leaves the newest floor outside the level
  // about to be played.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    Database(file).Exec(c.damage);
    const LogCapture log(dir.Path());
    Testing::GameSession game(dir.Path());
    ASSERT_TRUE(game.WaitForMenu());
    EXPECT_TRUE(log.Has("Stored content: PlatformDetail row")) << "the repair was not logged";
    // Both damaged values are ruled out in each case, though only one fits the column read. The
    // test asks that the damage is gone, not which value replaced it. The stored 99 would read
    // back as "99.0".
    EXPECT_NE(Cell(file, c.cell), "10_-2_1_1#");
    EXPECT_NE(Cell(file, c.cell), "99.0");
  }
}

}  // namespace
