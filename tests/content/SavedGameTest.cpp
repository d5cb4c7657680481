// A damaged save as the player meets it: the game still reaches its menu, the damaged file is
// kept, the last good copy brings the progress back, and a dialog says what happened.
#include <fstream>
#include <future>

#include "app/Application.h"
#include "content/GameSession.h"
#include "core/GameState.h"
#include "managers/LoadingController.h"
#include "managers/SavedGameKeeper.h"
#include "persistence/PlayerDataService.h"
#include "persistence/Sqlite.h"
#include "platform/core/DiskWriter.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace {

namespace fs = std::filesystem;
using Selvarin::Database::PlayerDataService;
using Selvarin::Game::Managers::GameState;
using Selvarin::Game::Managers::GameStateType;
using Selvarin::Game::Managers::LoadingController;
using Selvarin::Game::Managers::SavedGameKeeper;

// Reads in binary so the bytes compare exactly as stored. A file that cannot be opened gives an
// empty string rather than an error, so a caller that must tell a missing file from an empty one
// has to check that it exists first.
std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Opening for both reading and writing keeps the old contents, where a plain output stream would
// truncate them. The file must already exist, and its size stays the same as long as the bytes end
// before its end: 300 bytes at offset 12296 replace 12296 to 12595 and nothing else.
void Overwrite(const fs::path& file, std::streamoff at, const std::string& bytes) {
  std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(at);
  f << bytes;
}

// Reads the expected amount from the packaged database, so the tests for a fresh start follow the
// shipped data instead of a number written here.
int StartCoins() {
  Selvarin::Database::Sqlite::Database packaged(fs::path(DD_PACKAGED_DIR) / "database_release.db");
  Selvarin::Database::Sqlite::Statement s(packaged, "SELECT UserStartCoin FROM GameData LIMIT 1");
  s.Step();
  return static_cast<int>(s.Int(0));
}

/// A data folder after two starts that reached the menu, the second with 4321 coins saved, so its
/// last good copy holds them.
class SavedGameTest : public ::testing::Test {
 protected:
  // Runs once for the whole suite, because two full starts are costly to repeat per test. The
  // inner block closes the first session before the second opens the same folder, and the second
  // closes on return, before a test copies the files.
  static void SetUpTestSuite() {
    played_ = new Testing::TempDir;
    {
      Testing::GameSession game(played_->Path());
      ASSERT_TRUE(game.WaitForMenu());
      // The call takes a change, not a total, so the current amount is subtracted: a player with
      // 100 coins would be given 4221 more to reach 4321.
      PlayerDataService::GetInstance(0).UpdatePlayerCoin(4321 - PlayerDataService::GetInstance(0).GetPlayerCoin());
    }
    Testing::GameSession game(played_->Path());
    ASSERT_TRUE(game.WaitForMenu());
    game.RunFrames(3);  // the keeper copies the save in a frame after the menu opened
  }
  static void TearDownTestSuite() { delete played_; }

  /// A copy of the played folder to damage.
  fs::path Copy() {
    // Copies the contents into the test's existing folder. Files of the same name are replaced,
    // but extra files already there stay, so a test that copies twice must clear the folder in
    // between.
    fs::copy(played_->Path(), dir_.Path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    return dir_.Path();
  }

  // Shared by the tests of the suite, which must leave it unchanged and do their damage in a copy.
  static Testing::TempDir* played_;
  // New for each test, since the framework builds a fresh fixture object every time.
  Testing::TempDir dir_;
};

Testing::TempDir* SavedGameTest::played_ = nullptr;

TEST_F(SavedGameTest, ADamagedSaveIsKeptAsideAndTheGameReachesItsMenuWithTheLastGoodProgress) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> damage;
  };
  const Case cases[] = {
      {"truncated", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 3); }},
      {"overwritten", [](const fs::path& f) { std::ofstream(f, std::ios::trunc) << "the phone wrote a photo here"; }},
      {"a folder", [](const fs::path& f) { fs::remove(f); fs::create_directories(f / "inside"); }},
      {"empty", [](const fs::path& f) { std::ofstream(f, std::ios::trunc); }},
      {"another app's database",
       [](const fs::path& f) {
         fs::remove(f);
         Selvarin::Database::Sqlite::Database(f).Exec("CREATE TABLE Notes (Id integer primary key, Text varchar)");
       }},
      // Page 4 holds table rows: the file still opens and reads, but its cells point nowhere.
      {"junk in a page", [](const fs::path& f) { Overwrite(f, 4096 * 3 + 8, std::string(300, '\xab')); }},
  };
  const int startCoins = StartCoins();
  for (const Case& c : cases) {
    for (const bool withGoodCopy : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (withGoodCopy ? ", with a good copy" : ", without a good copy"));
      const fs::path dir = Copy();
      if (!withGoodCopy) fs::remove(dir / "database.db.good");
      c.damage(dir / "database.db");
      const bool isFile = fs::is_regular_file(dir / "database.db");
      const std::string damaged = isFile ? Bytes(dir / "database.db") : std::string();

      Testing::GameSession game(dir);
      ASSERT_TRUE(game.WaitForMenu());
      game.RunFrames(3);
      EXPECT_EQ(PlayerDataService::GetInstance(0).GetPlayerCoin(), withGoodCopy ? 4321 : startCoins);
      // The damaged file is kept as it was: nothing was written into it.
      ASSERT_TRUE(fs::exists(dir / "database.db.bad"));
      if (isFile) {
        EXPECT_EQ(Bytes(dir / "database.db.bad"), damaged);
      }

      SavedGameKeeper* keeper = SavedGameKeeper::GetInstance();
      ASSERT_NE(keeper, nullptr);
      EXPECT_TRUE(keeper->IsNoticeVisible());
      const std::string& text = keeper->NoticeText();
      EXPECT_NE(text.find(withGoodCopy ? "went back to your last good save" : "starts afresh"), std::string::npos)
          << text;
      EXPECT_NE(text.find("kept as database.db.bad"), std::string::npos) << text;
      keeper->OkButton()->Press();
      EXPECT_FALSE(keeper->IsNoticeVisible());
      Platform::DiskWriter::Shared().Drain();  // the menu's good copy is written there
      fs::remove_all(dir);
      fs::create_directories(dir);
    }
  }
}

// Three starts on one folder: damaged, sound, damaged again. The coins can only come back the
// second time if the good copy outlives the first recovery.
TEST_F(SavedGameTest, ASoundSaveOpensWithoutANoticeAndASecondDamageKeepsTheFirstBadFile) {
  const fs::path dir = Copy();
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // session opens the folder.
  std::ofstream(dir / "database.db", std::ios::trunc) << "first damage";
  {
    Testing::GameSession game(dir);
    ASSERT_TRUE(game.WaitForMenu());
    game.RunFrames(3);
  }
  {
    // The restored save is sound: no notice, and the good copy is made again from it.
    Testing::GameSession game(dir);
    ASSERT_TRUE(game.WaitForMenu());
    game.RunFrames(3);
    EXPECT_FALSE(SavedGameKeeper::GetInstance()->IsNoticeVisible());
  }
  std::ofstream(dir / "database.db", std::ios::trunc) << "second damage";
  Testing::GameSession game(dir);
  ASSERT_TRUE(game.WaitForMenu());
  game.RunFrames(3);
  EXPECT_EQ(PlayerDataService::GetInstance(0).GetPlayerCoin(), 4321);
  // The earlier file keeps its name and contents, and the later one gets the next free number.
  EXPECT_EQ(Bytes(dir / "database.db.bad"), "first damage");
  EXPECT_EQ(Bytes(dir / "database.db.bad.2"), "second damage");
  SavedGameKeeper* keeper = SavedGameKeeper::GetInstance();
  EXPECT_NE(keeper->NoticeText().find("database.db.bad.2"), std::string::npos);

  // The dialog is modal: a tap on it starts no run; once it is closed, a tap does.
  game.Touch(Platform::PointerAction::Down, {0.5f, 0.6f});
  game.RunFrames(2);
  game.Touch(Platform::PointerAction::Up, {0.5f, 0.6f});
  game.RunFrames(2);
  EXPECT_EQ(GameState::GetCurrentState(), GameStateType::InMenu);
  keeper->OkButton()->Press();
  // No release is needed here: the press alone starts the run within two frames, while the full
  // tap above left the menu open.
  game.Touch(Platform::PointerAction::Down, {0.5f, 0.6f});
  game.RunFrames(2);
  EXPECT_EQ(GameState::GetCurrentState(), GameStateType::InGame);
}

// A count query returns one row even for an empty table, so the result of the step needs no check.
int64_t LevelRows(const fs::path& save) {
  Selvarin::Database::Sqlite::Database db(save);
  Selvarin::Database::Sqlite::Statement s(db, "SELECT COUNT(*) FROM Level");
  s.Step();
  return s.Int(0);
}

int GoodCopyCoins(const fs::path& dir) {
  Selvarin::Database::Sqlite::Database copy(dir / "database.db.good");
  Selvarin::Database::Sqlite::Statement s(copy, "SELECT Coin FROM PlayerDetail");
  return s.Step() ? static_cast<int>(s.Int(0)) : -1;
}

// The disk writer's queue waits, as behind a slow disk, until the hold is let go.
class HeldDiskWriter {
 public:
  HeldDiskWriter() { Platform::DiskWriter::Shared().Post([held = release_.get_future().share()] { held.wait(); }); }
  ~HeldDiskWriter() { LetGo(); }
  void LetGo() {
    if (held_) release_.set_value();
    held_ = false;
    Platform::DiskWriter::Shared().Drain();
  }

 private:
  std::promise<void> release_;
  bool held_ = true;
};

// The menu's good copy is checked and written on the disk writer's thread, not in a frame, and it
// holds the save as the menu had it, whatever the game commits while the copy waits.
TEST(GoodCopyTest, TheMenusGoodCopyIsWrittenByTheDiskWriterWithTheProgressTheMenuHad) {
  Testing::TempDir dir;
  {
    Testing::GameSession first(dir.Path());
    ASSERT_TRUE(first.WaitForMenu());
    first.RunFrames(3);
  }
  const int firstCoins = GoodCopyCoins(dir.Path());
  ASSERT_GT(firstCoins, 0);
  Selvarin::Database::Sqlite::Database(dir.Path() / "database.db").Exec("UPDATE PlayerDetail SET Coin = 777");

  Testing::GameSession game(dir.Path());
  HeldDiskWriter slowDisk;
  ASSERT_TRUE(game.WaitForMenu());
  game.RunFrames(3);
  PlayerDataService::GetInstance(0).UpdatePlayerCoin(5);
  game.RunFrames(3);
  EXPECT_EQ(GoodCopyCoins(dir.Path()), firstCoins) << "the copy was made in a frame";
  slowDisk.LetGo();
  EXPECT_EQ(GoodCopyCoins(dir.Path()), 777);
  EXPECT_EQ(PlayerDataService::GetInstance(0).GetPlayerCoin(), 782);
}

// The first start creates the save and gives the row count to compare with. Of the three that
// follow, the first has to repair stage 9, and the others show that the repair lasts and that
// repeated starts add no levels.
TEST(RepairedSaveTest, AStageTheLevelDoesNotHaveIsPutBackAndNoStartGrowsTheLevels) {
  Testing::TempDir dir;
  {
    Testing::GameSession game(dir.Path());
    ASSERT_TRUE(game.WaitForMenu());
  }
  const int64_t designed = LevelRows(dir.Path() / "database.db");
  // The unnamed connection closes at the end of the statement, so the game does not share the file
  // with it.
  Selvarin::Database::Sqlite::Database(dir.Path() / "database.db").Exec("UPDATE PlayerDetail SET Level = 2, Stage = 9");
  for (int start = 0; start < 3; ++start) {
    SCOPED_TRACE(start);
    Testing::GameSession game(dir.Path());
    ASSERT_TRUE(game.WaitForMenu());
    EXPECT_EQ(PlayerDataService::GetInstance(0).GetPlayer().level, 2);
    EXPECT_EQ(PlayerDataService::GetInstance(0).GetPlayer().stage, 2);  // the level's last stage
  }
  EXPECT_EQ(LevelRows(dir.Path() / "database.db"), designed);
}

TEST(BootFailureTest, ABootThatCannotGoOnShowsWhyInsteadOfTheBar) {
  struct Case {
    const char* before;  // then a start, which generates the levels the player stands on
    const char* damage;
    const char* reason;
  };
  const Case cases[] = {
      // The player stands on a level made in play that the database lost: the package has no copy.
      {"UPDATE PlayerDetail SET Level = 60, Stage = 1", "DELETE FROM Level WHERE Id = (SELECT Level FROM PlayerDetail)",
       "is missing from the database"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    Testing::TempDir dir;
    fs::copy_file(fs::path(DD_PACKAGED_DIR) / "database_release.db", dir.Path() / "database.db");
    Selvarin::Database::Sqlite::Database(dir.Path() / "database.db").Exec(c.before);
    {
      Testing::GameSession game(dir.Path());
      ASSERT_TRUE(game.WaitForMenu());
    }
    Selvarin::Database::Sqlite::Database(dir.Path() / "database.db").Exec(c.damage);
    Testing::GameSession game(dir.Path());
    game.RunFrames(30);
    ASSERT_TRUE(LoadingController::BootFailure().has_value());
    EXPECT_NE(LoadingController::BootFailure()->find(c.reason), std::string::npos) << *LoadingController::BootFailure();
    Platform::Scene& loading = game.Engine().Scenes().Active();
    EXPECT_FALSE(loading.FindByName("LoadingBar")->ActiveSelf());
    const Platform::Object* error = loading.FindByName("BootError");
    ASSERT_TRUE(error && error->ActiveSelf());
    EXPECT_NE(error->GetComponent<Platform::Ui::Text>()->GetText().find(c.reason), std::string::npos);
    EXPECT_TRUE(game.Engine().QuitRequested());
  }
}

TEST(BootFailureTest, ALevelSceneTheGameDoesNotHaveIsTakenFromThePackageInstead) {
  Testing::TempDir dir;
  {
    Testing::GameSession game(dir.Path());
    ASSERT_TRUE(game.WaitForMenu());
  }
  Selvarin::Database::Sqlite::Database(dir.Path() / "database.db").Exec("UPDATE Level SET SceneName = 'Nowhere' WHERE Id = 1");
  Testing::GameSession game(dir.Path());
  ASSERT_TRUE(game.WaitForMenu());
  EXPECT_FALSE(LoadingController::BootFailure().has_value());
  // Reads the name from the database file while the game still runs, which shows that the
  // replacement was stored and not just held in memory.
  Selvarin::Database::Sqlite::Database db(dir.Path() / "database.db");
  Selvarin::Database::Sqlite::Statement scene(db, "SELECT SceneName FROM Level WHERE Id = 1");
  ASSERT_TRUE(scene.Step());
  EXPECT_NE(scene.Text(0), "Nowhere");
}

TEST(BootFailureTest, AHeadlessRunThatCannotStartExitsWithFailure) {
  Testing::TempDir dir, emptyPackage;
  std::ofstream(dir.Path() / "services.json") << R"({"ads": {"consent": "not_applicable"}})";
  App::AppOptions options;
  options.headless = true;
  options.seconds = 20;
  options.dataDir = dir.Path();
  options.packagedDir = emptyPackage.Path();
  EXPECT_EQ(App::RunGame(options), 1);
  ASSERT_TRUE(LoadingController::BootFailure().has_value());
  EXPECT_NE(LoadingController::BootFailure()->find("Packaged file could not be read"), std::string::npos);
  // A failed start must leave no partial save behind, or the next start would find that file
  // instead of copying the package.
  EXPECT_FALSE(fs::exists(dir.Path() / "database.db"));

  // With the package back, the next start copies it and runs.
  options.packagedDir = DD_PACKAGED_DIR;
  options.seconds = 1;
  // Runs in the same process as the failed start, so a success here also shows that the earlier
  // failure does not carry over.
  EXPECT_EQ(App::RunGame(options), 0);
  EXPECT_TRUE(fs::exists(dir.Path() / "database.db"));
}

}  // namespace
