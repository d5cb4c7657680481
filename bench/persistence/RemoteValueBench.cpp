// A checked remote value on a player's database grown by 1,000 generated levels: the content
// rules are read before and after the write, so this is what each remote key costs at start-up.
#include <filesystem>

#include <benchmark/benchmark.h>

#include "persistence/AuthoredContent.h"
#include "persistence/LevelDataService.h"
#include "persistence/MainDataService.h"
#include "persistence/StoredContent.h"

namespace {

namespace fs = std::filesystem;
using namespace Selvarin::Database;

void BM_CheckedRemoteValueOnGrownDatabase(benchmark::State& state) {
  const fs::path root = fs::temp_directory_path() / ("dd-remote-bench-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  BuildPackagedDatabase(DD_CONTENT_DIR, root / "player.db");
  MainDataService::ResetInstances();
  const int id = MainDataService::OpenDataService(root / "player.db");
  auto& db = MainDataService::GetInstance(id);
  while (db.GetAllRows<Tables::Level>().size() < 1034) LevelDataService::GetInstance(id).AddLoopLevels();
  int seconds = 30;
  for (auto _ : state) UpdateColChecked(db, "GameData", "TimeBetweenAds", std::to_string(seconds++ % 90), std::nullopt);
  MainDataService::ResetInstances();
  fs::remove_all(root);
}
BENCHMARK(BM_CheckedRemoteValueOnGrownDatabase)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
