// Starts on a disk that is already full, through the real boot, on a small file system of the
// test's own: the game comes up on the save it finds, says that progress is not being saved while
// the disk refuses, and the next start with room has every coin.
#include <sched.h>
#include <sys/mount.h>

#include <fstream>
#include <future>

#include "content/GameSession.h"
#include "core/GameState.h"
#include "persistence/PlayerDataService.h"
#include "persistence/Sqlite.h"
#include "platform/core/DiskWriter.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "support/ChildProcess.h"

namespace {

namespace fs = std::filesystem;
using Selvarin::Database::PlayerDataService;

enum Outcome : int { kStarted = 0, kNoMenu = 1, kNotToldNotSaved = 2, kCoinsLost = 3, kNoDiskOfItsOwn = 77 };

bool ShowsNotSaved() {
  auto& scenes = Platform::Engine::Current().Scenes();
  const Platform::Object* strip = scenes.Persistent().FindByName("SaveWarningStrip");
  for (const auto& scene : scenes.Open())
    if (!strip) strip = scene->FindByName("SaveWarningStrip");
  return strip && strip->ActiveInHierarchy();
}

int SavedCoins(const fs::path& dir) {
  Selvarin::Database::Sqlite::Database save(dir / "database.db");
  Selvarin::Database::Sqlite::Statement s(save, "SELECT Coin FROM PlayerDetail");
  return s.Step() ? static_cast<int>(s.Int(0)) : -1;
}

/// A folder that has reached the menu once, with `coins` added to the player's.
int Played(const fs::path& dir, int coins) {
  fs::create_directories(dir);
  Testing::GameSession game(dir);
  if (!game.WaitForMenu()) return -1;
  game.RunFrames(3);
  PlayerDataService::GetInstance(0).UpdatePlayerCoin(coins);
  return PlayerDataService::GetInstance(0).GetPlayerCoin();
}

/// In a child of its own: copies `folder` onto a 2 MB file system, fills what is left of it,
/// starts the game there to its menu, then frees the space and copies the folder out to `out`.
Outcome StartOnAFullDisk(const fs::path& folder, const fs::path& out, int coins, bool toldNotSaved) {
  const fs::path disk = out.parent_path() / "disk";
  fs::create_directories(disk);
  if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=2m") != 0)
    return kNoDiskOfItsOwn;
  fs::copy(folder, disk, fs::copy_options::recursive);
  {
    std::ofstream filler(disk / "filler", std::ios::binary);
    const std::string block(4096, '\0');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
    }
  }
  Outcome outcome = kStarted;
  {
    Testing::GameSession game(disk);
    if (!game.WaitForMenu()) {
      outcome = kNoMenu;
    } else {
      game.RunFrames(3);
      if (toldNotSaved && !ShowsNotSaved()) outcome = kNotToldNotSaved;
      else if (PlayerDataService::GetInstance(0).GetPlayerCoin() != coins) outcome = kCoinsLost;
    }
  }
  fs::remove(disk / "filler");
  fs::copy(disk, out, fs::copy_options::recursive);
  return outcome;
}

Outcome StartOnAFullDiskInAChild(const fs::path& folder, const fs::path& out, int coins, bool toldNotSaved) {
  const auto [status, steps] = Testing::RunInChild(
      [&] { return Testing::ChildResult{.status = StartOnAFullDisk(folder, out, coins, toldNotSaved)}; });
  return static_cast<Outcome>(status);
}

TEST(FullDiskStartTest, AStartOnAFullDiskComesUpOnTheSaveAndSaysThatProgressIsNotSaved) {
  Testing::TempDir dir;
  const int coins = Played(dir.Path() / "played", 1000);
  ASSERT_GT(coins, 1000);
  const Outcome outcome = StartOnAFullDiskInAChild(dir.Path() / "played", dir.Path() / "after", coins, true);
  if (outcome == kNoDiskOfItsOwn) GTEST_SKIP() << "a file system of the test's own needs root";
  EXPECT_EQ(outcome, kStarted);
  EXPECT_FALSE(fs::exists(dir.Path() / "after" / "database_temp.db"));
  EXPECT_FALSE(fs::exists(dir.Path() / "after" / "database.db.bad"));

  // With room again the next start saves, and has every coin.
  Testing::GameSession next(dir.Path() / "after");
  ASSERT_TRUE(next.WaitForMenu());
  next.RunFrames(3);
  EXPECT_FALSE(ShowsNotSaved());
  EXPECT_EQ(PlayerDataService::GetInstance(0).GetPlayerCoin(), coins);
}

// Killed with commits still in the save's log and the log's index gone: the next start, on a disk
// too full to make the index again, plays the log into the save and keeps its commits.
TEST(FullDiskStartTest, ALogLeftByAKillWithoutItsIndexIsPlayedIntoTheSaveOnAFullDisk) {
  Testing::TempDir dir;
  const fs::path played = dir.Path() / "played", killed = dir.Path() / "killed";
  int coins = 0;
  fs::create_directories(played);
  {
    Testing::GameSession game(played);
    ASSERT_TRUE(game.WaitForMenu());
    game.RunFrames(3);
    Platform::DiskWriter::Shared().Drain();
    // The disk writer is held, so the commit stays in the log, where the kill finds it.
    std::promise<void> release;
    Platform::DiskWriter::Shared().Post([held = release.get_future().share()] { held.wait(); });
    PlayerDataService::GetInstance(0).UpdatePlayerCoin(250);
    coins = PlayerDataService::GetInstance(0).GetPlayerCoin();
    fs::copy(played, killed, fs::copy_options::recursive);
    release.set_value();
  }
  ASSERT_GT(fs::file_size(killed / "database.db-wal"), 0u);
  fs::remove(killed / "database.db-shm");

  const Outcome outcome = StartOnAFullDiskInAChild(killed, dir.Path() / "after", coins, false);
  if (outcome == kNoDiskOfItsOwn) GTEST_SKIP() << "a file system of the test's own needs root";
  EXPECT_EQ(outcome, kStarted);
  EXPECT_FALSE(fs::exists(dir.Path() / "after" / "database.db.bad"));
  EXPECT_EQ(SavedCoins(dir.Path() / "after"), coins);
}

}  // namespace
