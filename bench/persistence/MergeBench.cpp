// Merging the shipped database into a player's database that holds 1,000 generated levels and a
// year of logins, beside a plain copy of the same packaged file.
#include <filesystem>
#include <fstream>

#include <benchmark/benchmark.h>

#include "persistence/AuthoredContent.h"
#include "persistence/DatabaseMigration.h"
#include "persistence/FileSystemUtility.h"
#include "persistence/LevelDataService.h"
#include "persistence/MainDataService.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace {

namespace fs = std::filesystem;
using namespace Selvarin::Database;

// The members are set in the order they are declared, so root must stay first: the other paths are
// built from it. The process id in its name keeps two runs at once out of each other's files.
struct Folders {
  fs::path root = fs::temp_directory_path() / ("dd-merge-bench-" + std::to_string(::getpid()));
  fs::path packaged = root / "packaged";
  fs::path data = root / "data";
  fs::path playerTemplate = root / "player-template.db";
};

// The static local is filled once, by the first caller; later calls return the same folders, so
// both benchmarks share one costly set-up.
Folders& Setup() {
  static Folders f = [] {
    Folders f;
    fs::remove_all(f.root);
    fs::create_directories(f.packaged);
    fs::create_directories(f.data);
    BuildPackagedDatabase(DD_CONTENT_DIR, f.packaged / "database_release.db");
    // An older player's copy: same content on version 0, grown by generated levels and logins.
    fs::copy_file(f.packaged / "database_release.db", f.playerTemplate);
    const int id = MainDataService::OpenDataService(f.playerTemplate);
    auto& db = MainDataService::GetInstance(id);
    db.ExecuteRawMutation("UPDATE GameData SET DBVersion = 0");
    while (db.GetAllRows<Selvarin::Database::Tables::Level>().size() < 1034) LevelDataService::GetInstance(id).AddLoopLevels();
    // One transaction holds all the inserts; without it each of the 365 rows would be committed on
    // its own.
    db.GetConnection().Exec("BEGIN");
    // One login a day, 86,400 s apart: day 0 gives 1700000000 and day 364 gives 1731449600, which
    // still fits an int before it is widened.
    for (int day = 0; day < 365; ++day)
      db.ExecuteRawMutation("INSERT INTO LoginTime (Time) VALUES (?)", {int64_t{1700000000 + day * 86400}});
    db.GetConnection().Exec("COMMIT");
    MainDataService::ResetInstances();
    return f;
  }();
  return f;
}

void BM_MergeIntoGrownPlayerDatabase(benchmark::State& state) {
  Folders& f = Setup();
  // MergeDatabases takes no paths, so the engine's options are what name the two folders.
  Platform::Engine engine({.headless = true, .dataDir = f.data, .packagedDir = f.packaged});
  for (auto _ : state) {
    state.PauseTiming();
    // A merge changes the player's file, so each pass starts from a new copy. The old services go
    // before the file is overwritten, and the new one is fetched before the clock resumes.
    MainDataService::ResetInstances();
    fs::copy_file(f.playerTemplate, f.data / "database.db", fs::copy_options::overwrite_existing);
    MainDataService::GetInstance(0);
    state.ResumeTiming();
    DatabaseMigration::MergeDatabases();
  }
  MainDataService::ResetInstances();
}

void BM_CopyPackagedFile(benchmark::State& state) {
  Folders& f = Setup();
  const std::string url = "file://" + (f.packaged / "database_release.db").string();
  for (auto _ : state) FileSystemUtility::CopyFileToPersistantPath(url, f.data / "copy.db");
}

// Wall time also counts the waiting on the disk, which CPU time would leave out.
BENCHMARK(BM_MergeIntoGrownPlayerDatabase)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyPackagedFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  Platform::Debug::SetEnabled(false);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(Setup().root);
}
