// The save's copies under failure: a full disk, and kills in the middle of the last good copy
// and of bringing it back.
#include <sqlite3.h>
#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

#include "PersistenceFixture.h"
#include "support/ChildProcess.h"
#include "persistence/AnalyticsDataService.h"
#include "persistence/DatabaseMigration.h"
#include "persistence/FileSystemUtility.h"
#include "persistence/LevelDataService.h"
#include "persistence/PlayerDataService.h"
#include "persistence/SaveGuard.h"
#include "platform/core/DiskWriter.h"
#include "platform/core/Files.h"
#include "platform/core/SaveHealth.h"

namespace Testing {
namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(PackagedFiles, UrlStylePathsMapToWhatSdlOpens) {
  using Platform::Files::SdlPathOf;
  EXPECT_EQ(SdlPathOf("file:///opt/game/Packaged/database_release.db"), "/opt/game/Packaged/database_release.db");
  // On Android a relative path is an asset inside the installed package.
  EXPECT_EQ(SdlPathOf("jar:file:///data/app/base.apk!/assets/database_release.db"), "database_release.db");
  for (const char* bad : {"http://example.com/database_release.db", "jar:file:///data/app/base.apk", "/plain/path"})
    EXPECT_THROW(SdlPathOf(bad), Platform::Files::FileError) << bad;
}

class SaveGuardTest : public PersistenceTest {
 protected:
  fs::path GoodCopy() const { return DataDir() / SaveGuard::kLastGoodName; }

  /// A save with progress, its last good copy made, then more progress saved after it.
  void PlayWithAGoodCopy() {
    Package(SmallContent(1, LevelsWithPool(2, 4, 1, 1)));
    MainDataService::GetInstance(0);
    Sql("UPDATE PlayerDetail SET Level = 3, Coin = 1000");
    SaveGuard::KeepLastGoodCopy(MainDataService::GetInstance(0));
    Platform::DiskWriter::Shared().Drain();
    Sql("UPDATE PlayerDetail SET Coin = 4321");
    MainDataService::ResetInstances();
  }

  /// The next start as the loading scene runs it: check, open, merge and repair, current level.
  int StartAndReadCoins() {
    MainDataService::ResetInstances();
    SaveGuard::CheckBeforeOpening(PlayerFile());
    MainDataService::GetInstance(0);
    DatabaseMigration::MergeDatabases();
    LevelDataService::GetInstance().GetLastLevel();
    return PlayerDataService::GetInstance().GetPlayerCoin();
  }
};

TEST_F(SaveGuardTest, AWriteTheFullDiskRefusesUndoesItsWholeTransactionAndTheNextWriteSavesAgain) {
  Package(SmallContent(1, LevelsWithPool(2, 4, 1, 1)));
  PlayerDataService& player = PlayerDataService::GetInstance();
  player.UpdatePlayerCoin(880);
  const int before = player.GetPlayerCoin();
  MainDataService& save = MainDataService::GetInstance(0);
  Sqlite::Database& connection = save.GetConnection();
  save.WaitUntilWritten();
  ASSERT_TRUE(Platform::SaveHealth::ProgressSaved());
  // The disk is full: the file may not grow by a page.
  {
    Sqlite::Statement pages(connection, "PRAGMA page_count");
    ASSERT_TRUE(pages.Step());
    Sql("PRAGMA max_page_count = " + std::to_string(pages.Int(0)));
  }
  {
    Sqlite::Transaction race(connection);
    player.UpdatePlayerCoin(50);  // fits in the pages the file has
    for (int i = 0; i < 2000 && !connection.TransactionAbandoned(); ++i) AnalyticsDataService::GetInstance().AddLoginTime();
    EXPECT_TRUE(connection.TransactionAbandoned()) << "the rows never outgrew the file";
    player.UpdatePlayerCoin(5);  // after the refusal: skipped with the rest of the transaction
    race.Commit();
  }
  EXPECT_FALSE(Platform::SaveHealth::ProgressSaved());
  EXPECT_EQ(player.GetPlayerCoin(), before) << "all of the transaction or none of it";
  // Room again: the next write goes through and reaches the disk.
  Sql("PRAGMA max_page_count = 1000000");
  player.UpdatePlayerCoin(7);
  save.WaitUntilWritten();
  EXPECT_TRUE(Platform::SaveHealth::ProgressSaved());
  EXPECT_EQ(StartAndReadCoins(), before + 7);
}

TEST_F(SaveGuardTest, AFullDiskLeavesNoPartialFileAndTheNextStartCopiesAgain) {
  Package(SmallContent(1, LevelsWithPool(2, 4, 1, 1)));
  const fs::path partial = DataDir() / "database.db.partial";
  fs::create_symlink("/dev/full", partial);  // every write there fails as on a full disk
  try {
    MainDataService::GetInstance(0);
    FAIL() << "the copy succeeded on a full disk";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("No space left"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(fs::exists(PlayerFile()));
  EXPECT_FALSE(fs::is_symlink(partial) || fs::exists(partial));

  EXPECT_EQ(StartAndReadCoins(), 120);
  EXPECT_FALSE(fs::exists(partial));
}

TEST_F(SaveGuardTest, DamageFoundWhilePlayingStopsEveryWriteAndKeepsTheGoodCopy) {
  PlayWithAGoodCopy();
  const std::string good = Bytes(GoodCopy());
  int64_t page = 0;
  {
    Sqlite::Database save(PlayerFile());
    Sqlite::Statement s(save, "SELECT rootpage FROM sqlite_master WHERE name = 'PlayerDetail'");
    ASSERT_TRUE(s.Step());
    page = s.Int(0);
  }
  MainDataService::GetInstance(0);
  {
    // Junk lands in the player's page while the game runs.
    std::fstream f(PlayerFile(), std::ios::in | std::ios::out | std::ios::binary);
    f.seekp((page - 1) * 4096);
    f << std::string(64, '\xab');
  }
  const std::string damaged = Bytes(PlayerFile());
  EXPECT_THROW(PlayerDataService::GetInstance().GetPlayer(), Sqlite::Error);
  EXPECT_TRUE(MainDataService::GetInstance(0).GetConnection().IsDamaged());
  EXPECT_THROW(AnalyticsDataService::GetInstance().AddLoginTime(), Sqlite::Error);
  EXPECT_THROW(Sql("UPDATE GameData SET MoveSpeed = 3"), Sqlite::Error);
  EXPECT_THROW(SaveGuard::KeepLastGoodCopy(MainDataService::GetInstance(0)), Sqlite::Error);
  EXPECT_EQ(Bytes(PlayerFile()), damaged);
  EXPECT_EQ(Bytes(GoodCopy()), good);

  // The next start puts the damaged file aside and goes back to the good copy.
  EXPECT_EQ(StartAndReadCoins(), 1000);
  EXPECT_EQ(Bytes(DataDir() / "database.db.bad"), damaged);
}

// Runs `work` in a child process whose SQLite file writes are counted; the child dies at write
// number `killAt` (0: never). Returns the exit status and the writes counted.
struct KillingFileLayer {
  struct File {
    sqlite3_file base;
    sqlite3_file* real;
  };
  static inline sqlite3_vfs* os = nullptr;
  static inline sqlite3_vfs vfs{};
  static inline sqlite3_io_methods methods{};
  static inline long writes = 0, killAt = 0;

  static sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }
  static void Count() {
    if (++writes == killAt) _exit(42);
  }

  static void Install(long kill) {
    os = sqlite3_vfs_find(nullptr);
    vfs = *os;
    vfs.zName = "killing";
    vfs.pNext = nullptr;
    vfs.szOsFile = static_cast<int>(sizeof(File)) + os->szOsFile;
    vfs.xOpen = [](sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* out) {
      File* file = reinterpret_cast<File*>(f);
      file->real = reinterpret_cast<sqlite3_file*>(file + 1);
      const int rc = os->xOpen(os, name, file->real, flags, out);
      file->base.pMethods = file->real->pMethods ? &methods : nullptr;
      return rc;
    };
    // The save keeps a write-ahead log, which needs the shared-memory calls too.
    methods.iVersion = 2;
    methods.xShmMap = [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
      return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, out);
    };
    methods.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
      return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
    };
    methods.xShmBarrier = [](sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); };
    methods.xShmUnmap = [](sqlite3_file* f, int drop) { return Real(f)->pMethods->xShmUnmap(Real(f), drop); };
    methods.xClose = [](sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); };
    methods.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return Real(f)->pMethods->xRead(Real(f), b, n, o); };
    methods.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
      Count();
      return Real(f)->pMethods->xWrite(Real(f), b, n, o);
    };
    methods.xTruncate = [](sqlite3_file* f, sqlite3_int64 s) { return Real(f)->pMethods->xTruncate(Real(f), s); };
    methods.xSync = [](sqlite3_file* f, int flags) {
      Count();
      return Real(f)->pMethods->xSync(Real(f), flags);
    };
    methods.xFileSize = [](sqlite3_file* f, sqlite3_int64* s) { return Real(f)->pMethods->xFileSize(Real(f), s); };
    methods.xLock = [](sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); };
    methods.xUnlock = [](sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); };
    methods.xCheckReservedLock = [](sqlite3_file* f, int* r) { return Real(f)->pMethods->xCheckReservedLock(Real(f), r); };
    methods.xFileControl = [](sqlite3_file* f, int op, void* a) { return Real(f)->pMethods->xFileControl(Real(f), op, a); };
    methods.xSectorSize = [](sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); };
    methods.xDeviceCharacteristics = [](sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); };
    writes = 0;
    killAt = kill;
    sqlite3_vfs_register(&vfs, 1);
  }
};

std::pair<int, long> InChild(long killAt, const std::function<void()>& work) {
  return Testing::RunInChild([&]() -> Testing::ChildResult {
    KillingFileLayer::Install(killAt);
    try {
      work();
    } catch (...) {
      return {3, KillingFileLayer::writes};
    }
    return {0, KillingFileLayer::writes};
  });
}

std::vector<long> KillPoints(long total) { return {1, total / 4, total / 2, total - 1}; }

TEST_F(SaveGuardTest, AKilledGoodCopyLeavesTheSaveAndAWholeCopy) {
  PlayWithAGoodCopy();
  const auto keep = [] {
    SaveGuard::KeepLastGoodCopy(MainDataService::GetInstance(0));
    Platform::DiskWriter::Shared().Drain();
  };
  const auto [status, total] = InChild(0, keep);
  ASSERT_EQ(status, 0);
  ASSERT_GT(total, 4);
  for (long killAt : KillPoints(total)) {
    SCOPED_TRACE(killAt);
    fs::remove(GoodCopy());
    PlayWithAGoodCopy();
    ASSERT_EQ(InChild(killAt, keep).first, 42);
    // The good copy is the earlier one or the new one, whole either way; the save is untouched.
    EXPECT_EQ(SaveGuard::FindDamage(GoodCopy()), std::nullopt);
    EXPECT_EQ(StartAndReadCoins(), 4321);
    EXPECT_FALSE(fs::exists(DataDir() / "database.db.good.partial"));
    EXPECT_FALSE(fs::exists(DataDir() / "database.db.bad"));
  }
}

TEST_F(SaveGuardTest, AKilledRestoreIsFinishedByTheNextStart) {
  PlayWithAGoodCopy();
  const std::string junk = "overwritten by something else";
  const auto damage = [&] {
    // The last start is over before its save is damaged: its connection would otherwise close
    // later and play its log into whatever now has the name.
    MainDataService::ResetInstances();
    std::ofstream(PlayerFile(), std::ios::trunc) << junk;
    fs::remove(DataDir() / "database.db.bad");
  };
  const auto restore = [this] { SaveGuard::CheckBeforeOpening(PlayerFile()); };
  damage();
  const auto [status, total] = InChild(0, restore);
  ASSERT_EQ(status, 0);
  ASSERT_GT(total, 4);
  for (long killAt : KillPoints(total)) {
    SCOPED_TRACE(killAt);
    damage();
    ASSERT_EQ(InChild(killAt, restore).first, 42);
    // The good copy held 1000 coins; the damaged file stays as it was found.
    EXPECT_EQ(StartAndReadCoins(), 1000);
    EXPECT_EQ(Bytes(DataDir() / "database.db.bad"), junk);
    // No half-written save was ever taken for the player's: nothing more was put aside.
    EXPECT_FALSE(fs::exists(DataDir() / "database.db.bad.2"));
    EXPECT_FALSE(fs::exists(DataDir() / "database.db.partial"));
  }
}

}  // namespace
}  // namespace Testing
