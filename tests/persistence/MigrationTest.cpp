#include <sqlite3.h>
#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

#include "PersistenceFixture.h"
#include "support/ChildProcess.h"
#include "persistence/AnalyticsDataService.h"
#include "persistence/DatabaseMigration.h"
#include "persistence/LevelDataService.h"
#include "persistence/PlayerDataService.h"
#include "persistence/ShopDataService.h"
#include "persistence/Sqlite.h"
#include "platform/core/Settings.h"

namespace Testing {
namespace {

namespace fs = std::filesystem;

class MigrationTest : public PersistenceTest {
 protected:
  /// A player one version behind with progress in every player table and generated levels.
  void StartPlayerOnVersion1() {
    Package(SmallContent(1, LevelsWithPool(2, 4, 1, 1)));
    MainDataService::GetInstance(0);
    auto& players = PlayerDataService::GetInstance();
    PlayerDetail p = players.GetPlayer();
    p.level = 3;
    p.stage = 2;
    p.coin = 4321;
    players.UpdatePlayer(p);
    LevelDataService::GetInstance().AddLoopLevels();  // generated levels 9..14
    Sql("UPDATE PlayerAnalytics SET WinStreak = 4, HitOtherCount = 17;"
        "INSERT INTO LoginTime (Time) VALUES (1000), (2000);"
        "INSERT INTO LevelAnalytics (StartCount) VALUES (3);"
        // Head 4 bought and worn; the reward item half open.
        "UPDATE ShopItem SET BuyProgress = 1, IsSelected = 1 WHERE Id = 4;"
        "UPDATE ShopItem SET RewardOpenPercent = 0.995 WHERE Id = 7;");
  }

  /// Version 2: new prices, a new item, a new player column and a new table.
  void PackageVersion2() {
    AuthoredContent v2 = SmallContent(2, LevelsWithPool(3, 4, 1, 1));
    v2.shopItems[3].price = 5;
    v2.shopItems[3].shopImageLocation = "CapGold";
    v2.shopItems.push_back({.shopItemType = ShopItemType::Sticker, .shopImageLocation = "Moon", .modelLocation = "Moon", .price = 40});
    Package(v2);
    Sqlite::Database packaged(PackagedFile());
    packaged.Exec("ALTER TABLE PlayerDetail ADD Nickname varchar;"
                  "CREATE TABLE Trophy (Id integer primary key autoincrement not null, Points integer, Title varchar);");
  }
};

TEST_F(MigrationTest, FirstStartCopiesThePackagedFileAndLaterStartsKeepIt) {
  Package(SmallContent(1, LevelsWithPool(2, 4, 1, 1)));
  ASSERT_FALSE(fs::exists(PlayerFile()));
  MainDataService::GetInstance(0);
  ASSERT_TRUE(fs::exists(PlayerFile()));
  const PlayerDetail& player = PlayerDataService::GetInstance().GetPlayer();
  EXPECT_EQ(player.id, 1);
  EXPECT_EQ(player.coin, 120);
  EXPECT_EQ(player.level, 1);
  EXPECT_EQ(player.stage, 1);

  // Equal versions: nothing merged, and the temporary copy is gone again.
  DatabaseMigration::MergeDatabases();
  EXPECT_FALSE(fs::exists(DataDir() / "database_temp.db"));
  EXPECT_EQ(MainDataService::InstanceCount(), 1);

  PlayerDataService::GetInstance().UpdatePlayerCoin(5);
  MainDataService::ResetInstances();
  EXPECT_EQ(PlayerDataService::GetInstance().GetPlayerCoin(), 125);
}

TEST_F(MigrationTest, AStaleTemporaryFileIsReplacedByAFreshCopy) {
  Package(SmallContent(1, LevelsWithPool(2, 4, 1, 1)));
  MainDataService::GetInstance(0);
  { std::ofstream(DataDir() / "database_temp.db") << "left over by a killed start"; }
  const int temp = MainDataService::CreateDataService("database_release.db", "database_temp.db", true);
  EXPECT_EQ(MainDataService::GetInstance(temp).GetGameData().dbVersion, 1);
  MainDataService::GetInstance(temp).CloseDataService(true);
  EXPECT_FALSE(fs::exists(DataDir() / "database_temp.db"));
}

TEST_F(MigrationTest, AMissingPackagedFileFailsTheStartWithAPlainMessage) {
  try {
    MainDataService::GetInstance(0);
    FAIL() << "no packaged file, yet the database opened";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("Packaged file could not be read"), std::string::npos) << e.what();
  }
  EXPECT_EQ(MainDataService::InstanceCount(), 0);
  EXPECT_FALSE(fs::exists(PlayerFile()));
}

TEST_F(MigrationTest, ANewVersionReplacesGameTablesAndKeepsEveryPlayerRow) {
  StartPlayerOnVersion1();
  EXPECT_EQ(Count("Level"), 14);
  PackageVersion2();

  DatabaseMigration::MergeDatabases();

  EXPECT_FALSE(fs::exists(DataDir() / "database_temp.db"));
  auto& db = MainDataService::GetInstance(0);
  EXPECT_EQ(db.GetGameData().dbVersion, 2);
  EXPECT_EQ(Count("Level"), 9);  // the packaged levels; generated ones go with the old tables
  const PlayerDetail& p = PlayerDataService::GetInstance().GetPlayer();
  EXPECT_EQ(p.level, 3);
  EXPECT_EQ(p.stage, 2);
  EXPECT_EQ(p.coin, 4321);
  EXPECT_EQ(Count("LoginTime"), 2);
  EXPECT_EQ(Count("LevelAnalytics"), 1);
  EXPECT_EQ(db.GetAllRows<PlayerAnalytics>().at(0).hitOtherCount, 17);

  // The new column reads as its default in existing rows; the new table exists, empty.
  {
    Sqlite::Statement nick(db.GetConnection(), "SELECT Nickname FROM PlayerDetail WHERE Id = 1");
    ASSERT_TRUE(nick.Step());
    EXPECT_TRUE(nick.IsNull(0));
  }
  EXPECT_EQ(Count("Trophy"), 0);
  db.ExecuteRawMutation("INSERT INTO Trophy (Points, Title) VALUES (?, ?)", {int64_t{3}, std::string("ok")});

  auto& shop = ShopDataService::GetInstance(0);
  const ShopItem head = *shop.GetShopItem(4);
  EXPECT_EQ(head.price, 5);
  EXPECT_EQ(head.shopImageLocation, "CapGold");
  EXPECT_EQ(head.buyProgress, 1);
  EXPECT_TRUE(head.isSelected);
  EXPECT_EQ(shop.GetShopItem(8)->shopImageLocation, "Moon");
  EXPECT_FLOAT_EQ(shop.GetShopItem(7)->rewardOpenPercent, 0.995f);

  // The next start finds equal versions and leaves everything as it is.
  const auto after = DumpDatabase(PlayerFile());
  DatabaseMigration::MergeDatabases();
  EXPECT_EQ(DumpDatabase(PlayerFile()), after);
}

TEST_F(MigrationTest, AnInvalidPlayerCellOrAMissingPlayerRowIsPutRightAcrossANewVersion) {
  struct Case {
    const char* damage;
    int coin;  // a bad cell keeps the rest of the progress; a lost row, with no copy, starts afresh
  };
  for (const Case& c : {Case{"UPDATE PlayerDetail SET Stage = 0", 777}, Case{"UPDATE PlayerDetail SET Level = -2", 777},
                        Case{"DELETE FROM PlayerDetail", 120}}) {
    SCOPED_TRACE(c.damage);
    MainDataService::ResetInstances();
    fs::remove(PlayerFile());
    Package(SmallContent(1, LevelsWithPool(2, 4, 1, 1)));
    Sql("UPDATE PlayerDetail SET Coin = 777");
    Sql(c.damage);
    Package(SmallContent(2, LevelsWithPool(2, 4, 1, 1)));
    DatabaseMigration::MergeDatabases();
    const PlayerDetail& p = PlayerDataService::GetInstance().GetPlayer();
    EXPECT_EQ(p.level, 1);
    EXPECT_EQ(p.stage, 1);
    EXPECT_EQ(p.coin, c.coin);
  }
}

// Saves that would fail every start are put right at every start, not only when a new version
// is merged; progress that is still good is kept.
TEST_F(MigrationTest, EveryStartRepairsAPlayerThatCannotPlay) {
  struct Case {
    const char* damage;
    int level, stage, coin;
  };
  const Case cases[] = {
      {"UPDATE PlayerDetail SET Level = 2, Stage = 5", 2, 2, 777},      // past the level's two stages
      {"UPDATE PlayerDetail SET Level = 0", 1, 1, 777},                 // a level that never exists: the nearest
      {"UPDATE PlayerDetail SET Level = 'x'", 1, 1, 777},               // no number: a new player's level
      {"DELETE FROM PlayerDetail", 1, 1, 120},                          // no player row
      {"UPDATE PlayerDetail SET Level = 2147483647", 8, 1, 777},        // beyond the last reachable level
      {"UPDATE PlayerDetail SET Level = 12, Stage = 3", 12, -1, 777},   // generated, then the stage fitted
      {"DELETE FROM PlayerAnalytics", 3, 1, 777},                       // no analytics row
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    MainDataService::ResetInstances();
    fs::remove(PlayerFile());
    Package(SmallContent(1, LevelsWithPool(2, 4, 1, 1)));
    Sql("UPDATE PlayerDetail SET Level = 3, Stage = 1, Coin = 777");
    Sql(c.damage);
    MainDataService::ResetInstances();

    MainDataService::GetInstance(0);
    DatabaseMigration::MergeDatabases();  // the same version: only the repair has work
    const PlayerDetail p = PlayerDataService::GetInstance().GetPlayer();
    EXPECT_EQ(p.level, c.level);
    const Level level = LevelDataService::GetInstance().GetLastLevel();
    EXPECT_EQ(p.stage, c.stage > 0 ? c.stage : level.stageCount);
    EXPECT_EQ(p.coin, c.coin);
    EXPECT_LE(Count("Level"), 13);
    // What a run start reads now works, and the next start finds nothing left to repair.
    EXPECT_NO_THROW(LevelDataService::GetInstance().GetLastStage());
    EXPECT_NO_THROW(AnalyticsDataService::GetInstance().IncreasePlayerTotalGamesCount());
    const auto repaired = DumpDatabase(PlayerFile());
    MainDataService::ResetInstances();
    MainDataService::GetInstance(0);
    DatabaseMigration::MergeDatabases();
    EXPECT_EQ(DumpDatabase(PlayerFile()), repaired);
  }
}

TEST_F(MigrationTest, RewardProgressFollowsTheRunningLevelNumber) {
  Package(SmallContent(1, LevelsWithPool(2, 4, 1, 1)));
  MainDataService::GetInstance(0);
  Package(SmallContent(2, LevelsWithPool(2, 4, 1, 1)));
  // Five levels completed: the reward at 3 is behind, the one at 6 is two thirds open.
  Platform::Settings::SetInt("Analytics_Level_Number", 6);
  DatabaseMigration::MergeDatabases();
  EXPECT_FLOAT_EQ(ShopDataService::GetInstance(0).GetShopItem(6)->rewardOpenPercent, 2.0f / 3.0f);
  EXPECT_EQ(Platform::Settings::GetInt("LEVEL_NUMBER_FOR_LAST_REWARD", -1), 5);
}

TEST_F(MigrationTest, AMergeThatFailsPartWayLeavesThePlayersDatabaseAsItWas) {
  StartPlayerOnVersion1();
  PackageVersion2();
  // Themes are copied after levels and stages: this fails in the middle of the merge.
  { Sqlite::Database(PackagedFile()).Exec("UPDATE GameTheme SET WallColor = 'RGBA(1, 2)' WHERE Id = 5"); }
  const auto before = DumpDatabase(PlayerFile());

  EXPECT_THROW(DatabaseMigration::MergeDatabases(), std::exception);

  EXPECT_EQ(DumpDatabase(PlayerFile()), before);
  EXPECT_EQ(PlayerDataService::GetInstance().GetPlayer().coin, 4321);
  EXPECT_EQ(MainDataService::InstanceCount(), 1);

  PackageVersion2();
  DatabaseMigration::MergeDatabases();
  EXPECT_EQ(MainDataService::GetInstance(0).GetGameData().dbVersion, 2);
  EXPECT_EQ(PlayerDataService::GetInstance().GetPlayer().coin, 4321);
}

// Runs the merge in a child process that counts SQLite VM steps on the player's database and
// dies after `killAfter` of them (0: never); returns the exit status and the steps counted.
std::pair<int, long> MergeInChild(long killAfter) {
  return Testing::RunInChild([killAfter]() -> Testing::ChildResult {
    static long steps = 0, limit = 0;
    steps = 0;
    limit = killAfter;
    MainDataService::GetInstance(0);
    sqlite3_progress_handler(
        MainDataService::GetInstance(0).GetConnection().Handle(), 1,
        [](void*) -> int {
          if (++steps == limit) _exit(42);
          return 0;
        },
        nullptr);
    DatabaseMigration::MergeDatabases();
    return {0, steps};
  });
}

// The process dies part-way through the merge; the next start must find the player's database
// as it was, and merge it then.
TEST_F(MigrationTest, AMergeKilledPartWayLeavesThePlayersDatabaseAsItWas) {
  StartPlayerOnVersion1();
  MainDataService::ResetInstances();
  const fs::path saved = DataDir() / "saved.db";
  fs::copy_file(PlayerFile(), saved);
  PackageVersion2();
  const auto before = DumpDatabase(PlayerFile());

  // A full merge in a child, to learn how long it runs; then put the player's file back.
  const auto [status, total] = MergeInChild(0);
  ASSERT_EQ(status, 0);
  ASSERT_GT(total, 100);
  // The save is its file and the log beside it: the merged log goes with the merged file.
  fs::copy_file(saved, PlayerFile(), fs::copy_options::overwrite_existing);
  for (const char* side : {"-wal", "-shm"}) fs::remove(PlayerFile().string() + side);
  ASSERT_EQ(DumpDatabase(PlayerFile()), before);

  for (long killAt : {total / 20, total / 2, total - 5}) {
    SCOPED_TRACE(killAt);
    ASSERT_EQ(MergeInChild(killAt).first, 42);
    EXPECT_EQ(DumpDatabase(PlayerFile()), before);
  }

  MainDataService::GetInstance(0);
  DatabaseMigration::MergeDatabases();
  EXPECT_EQ(MainDataService::GetInstance(0).GetGameData().dbVersion, 2);
  EXPECT_EQ(PlayerDataService::GetInstance().GetPlayer().coin, 4321);
}

}  // namespace
}  // namespace Testing
