// One bad cell in the player's row, as a returning player meets it: the cell comes back from the
// last good copy (or the nearest sound value), the rest of the progress stays, the damaged save is
// kept as it was, the player is told, and the good copy never takes a player with less progress.
#include <fstream>

#include <nlohmann/json.hpp>

#include "content/GameSession.h"
#include "managers/SavedGameKeeper.h"
#include "persistence/PlayerDataService.h"
#include "persistence/Sqlite.h"
#include "platform/core/DiskWriter.h"

namespace {

namespace fs = std::filesystem;
using Selvarin::Database::PlayerDataService;
using Selvarin::Database::Sqlite::Database;
using Selvarin::Database::Sqlite::Statement;
using Selvarin::Game::Managers::SavedGameKeeper;

std::string Row(const fs::path& file, const std::string& sql) {
  Database db(file);
  Statement s(db, sql);
  return s.Step() ? s.Text(0) : "no row";
}

constexpr const char* kPlayer =
    "SELECT quote(Level) || '/' || quote(Stage) || '/' || quote(Coin) || '/' || quote(UpgradeType1Level) FROM "
    "PlayerDetail WHERE Id = 1";

/// A data folder whose last good copy holds level 4 with 1514 coins and two upgrades; the save has
/// earned 486 more coins since.
class DamagedPlayerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    played_ = new Testing::TempDir;
    {
      Testing::GameSession game(played_->Path());
      ASSERT_TRUE(game.WaitForMenu());
    }
    Database(played_->Path() / "database.db")
        .Exec("UPDATE PlayerDetail SET Level = 4, Stage = 1, Coin = 1514, UpgradeType1Level = 2");
    nlohmann::json settings;
    std::ifstream(played_->Path() / "settings.json") >> settings;
    settings["Analytics_Level_Number"] = 4;
    std::ofstream(played_->Path() / "settings.json") << settings.dump();
    {
      Testing::GameSession game(played_->Path());
      ASSERT_TRUE(game.WaitForMenu());
      game.RunFrames(3);
    }
    ASSERT_EQ(Row(played_->Path() / "database.db.good", kPlayer), "4/1/1514/2");
    Database(played_->Path() / "database.db").Exec("UPDATE PlayerDetail SET Coin = 2000");
  }
  static void TearDownTestSuite() { delete played_; }

  fs::path Copy() {
    fs::remove_all(dir_.Path());
    fs::copy(played_->Path(), dir_.Path(), fs::copy_options::recursive);
    return dir_.Path();
  }

  static Testing::TempDir* played_;
  Testing::TempDir dir_;
};

Testing::TempDir* DamagedPlayerTest::played_ = nullptr;

TEST_F(DamagedPlayerTest, ABadPlayerCellIsPutRightAndTheRestOfTheProgressStays) {
  struct Case {
    const char* damage;  // on the save
    bool withGoodCopy;
    const char* player;  // level/stage/coins/upgrade after the start
    const char* told;
  };
  const Case cases[] = {
      {"Stage = 0", true, "4/1/2000/2", "from your last good save"},
      {"Stage = -3", true, "4/1/2000/2", "from your last good save"},
      {"Stage = NULL", true, "4/1/2000/2", "from your last good save"},
      {"Level = 0", true, "4/1/2000/2", "from your last good save"},
      {"Level = -1", true, "4/1/2000/2", "from your last good save"},
      {"Level = NULL", true, "4/1/2000/2", "from your last good save"},
      {"Level = 'x'", true, "4/1/2000/2", "from your last good save"},
      {"Level = 1.5", true, "4/1/2000/2", "from your last good save"},
      {"Coin = 'abc'", true, "4/1/1514/2", "from your last good save"},
      {"Coin = -5", true, "4/1/1514/2", "from your last good save"},
      {"Coin = NULL", true, "4/1/1514/2", "from your last good save"},
      {"Coin = 1e308", true, "4/1/1514/2", "from your last good save"},
      {"Coin = x'00ff'", true, "4/1/1514/2", "from your last good save"},
      {"UpgradeType1Level = 1e9", true, "4/1/2000/2", "from your last good save"},
      {"Level = 1.5", false, "1/1/2000/2", "nearest sound values"},
      {"Coin = -5", false, "4/1/0/2", "nearest sound values"},
      {"Coin = 1e308", false, "4/1/1000000000/2", "nearest sound values"},
      {"Stage = 0", false, "4/1/2000/2", "nearest sound values"},
      {"Coin = 'abc'", false, "4/1/150/2", "starts afresh"},
      {"Level = NULL", false, "1/1/2000/2", "starts afresh"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.damage) + (c.withGoodCopy ? ", with a good copy" : ", without one"));
    const fs::path dir = Copy();
    if (!c.withGoodCopy) fs::remove(dir / "database.db.good");
    Database(dir / "database.db").Exec(std::string("UPDATE PlayerDetail SET ") + c.damage);
    const std::string damaged = Row(dir / "database.db", kPlayer);

    Testing::GameSession game(dir);
    ASSERT_TRUE(game.WaitForMenu());
    game.RunFrames(3);
    EXPECT_EQ(Row(dir / "database.db", kPlayer), c.player);
    // The damaged save is kept as it was found.
    EXPECT_EQ(Row(dir / "database.db.bad", kPlayer), damaged);
    SavedGameKeeper* keeper = SavedGameKeeper::GetInstance();
    ASSERT_NE(keeper, nullptr);
    EXPECT_TRUE(keeper->IsNoticeVisible());
    EXPECT_NE(keeper->NoticeText().find("Part of your saved game was damaged"), std::string::npos) << keeper->NoticeText();
    EXPECT_NE(keeper->NoticeText().find(c.told), std::string::npos) << keeper->NoticeText();
    EXPECT_NE(keeper->NoticeText().find("kept as database.db.bad"), std::string::npos) << keeper->NoticeText();
    // The good copy is made again from the repaired save, which holds as much as the copy did.
    if (c.withGoodCopy) {
      Platform::DiskWriter::Shared().Drain();  // where the menu's copy is written
      EXPECT_EQ(Row(dir / "database.db.good", kPlayer), c.player);
    }
  }
}

TEST_F(DamagedPlayerTest, ALostPlayerRowComesBackWholeFromTheGoodCopy) {
  const fs::path dir = Copy();
  Database(dir / "database.db").Exec("DELETE FROM PlayerDetail");
  Testing::GameSession game(dir);
  ASSERT_TRUE(game.WaitForMenu());
  game.RunFrames(3);
  EXPECT_EQ(Row(dir / "database.db", kPlayer), "4/1/1514/2");
  EXPECT_EQ(Row(dir / "database.db.bad", "SELECT COUNT(*) FROM PlayerDetail"), "0");
  EXPECT_NE(SavedGameKeeper::GetInstance()->NoticeText().find("the player"), std::string::npos);
}

TEST_F(DamagedPlayerTest, APlayerPartlyMadeAfreshNeverReplacesAGoodCopyWithMoreProgress) {
  const fs::path dir = Copy();
  // The copy's level is as bad as the save's, so the level starts afresh; the copy's coins stay.
  Database(dir / "database.db.good").Exec("UPDATE PlayerDetail SET Level = 'x'");
  Database(dir / "database.db").Exec("UPDATE PlayerDetail SET Level = NULL, Coin = 100");
  {
    Testing::GameSession game(dir);
    ASSERT_TRUE(game.WaitForMenu());
    game.RunFrames(3);
    EXPECT_EQ(Row(dir / "database.db", kPlayer), "1/1/100/2");
    EXPECT_NE(SavedGameKeeper::GetInstance()->NoticeText().find("starts afresh"), std::string::npos);
  }
  EXPECT_EQ(Row(dir / "database.db.good", kPlayer), "'x'/1/1514/2");
}

TEST_F(DamagedPlayerTest, ALevelBroughtBackFromTheGoodCopyBringsTheLevelNumberThatGoesWithIt) {
  const fs::path dir = Copy();
  const std::string kept =
      Row(dir / "database.db.good", "SELECT Value FROM KeptSettings WHERE Key = 'Analytics_Level_Number'");
  ASSERT_EQ(kept, "4") << "the good copy carries the running level number";
  // The settings run ahead of the level the good copy brings back, as the menu would show them.
  nlohmann::json settings;
  std::ifstream(dir / "settings.json") >> settings;
  settings["Analytics_Level_Number"] = 20;
  std::ofstream(dir / "settings.json") << settings.dump();
  Database(dir / "database.db").Exec("UPDATE PlayerDetail SET Level = NULL");
  {
    Testing::GameSession game(dir);
    ASSERT_TRUE(game.WaitForMenu());
    EXPECT_EQ(PlayerDataService::GetInstance(0).GetPlayer().level, 4);
  }
  std::ifstream(dir / "settings.json") >> settings;
  EXPECT_EQ(std::to_string(settings["Analytics_Level_Number"].get<int>()), kept);
}

}  // namespace
