// What a level-10,000 save costs where the game reads it: the stage look-up every floor reached
// makes, the content check of a start, and ten remote values applied at one start.
#include <benchmark/benchmark.h>

#include "GrownSave.h"
#include "persistence/AuthoredContent.h"
#include "persistence/LevelDataService.h"
#include "persistence/MainDataService.h"
#include "persistence/StoredContent.h"

namespace {

namespace fs = std::filesystem;
using namespace Selvarin::Database;

struct OpenSave {
  fs::path root = fs::temp_directory_path() / ("dd-grown-bench-" + std::to_string(::getpid()));
  int id = 0;
  OpenSave() {
    fs::remove_all(root);
    fs::create_directories(root);
    BuildPackagedDatabase(DD_CONTENT_DIR, root / "database_release.db");
    fs::copy_file(Bench::GrownSave(root / "database_release.db"), root / "database.db");
    MainDataService::ResetInstances();
    id = MainDataService::OpenDataService(root / "database.db");
  }
  ~OpenSave() {
    MainDataService::ResetInstances();
    fs::remove_all(root);
  }
  MainDataService& Db() { return MainDataService::GetInstance(id); }
};

void BM_StageLookupOnLevel10000Save(benchmark::State& state) {
  OpenSave save;
  auto& levels = LevelDataService::GetInstance(save.id);
  for (auto _ : state) benchmark::DoNotOptimize(levels.GetStage(Bench::kGrownLevel, 1));
}
BENCHMARK(BM_StageLookupOnLevel10000Save)->Unit(benchmark::kMicrosecond);

void BM_StoredContentCheckOnLevel10000Save(benchmark::State& state) {
  OpenSave save;
  for (auto _ : state) benchmark::DoNotOptimize(CheckStoredGameTables(save.Db()));
}
BENCHMARK(BM_StoredContentCheckOnLevel10000Save)->Unit(benchmark::kMillisecond);

void BM_TenRemoteKeysOnLevel10000Save(benchmark::State& state) {
  OpenSave save;
  int n = 0;
  for (auto _ : state) {
    // A start's login comes first, so each round reads the game tables once as a start does.
    state.PauseTiming();
    auto& db = save.Db();
    db.ExecuteRawMutation("INSERT INTO LoginTime (Time) VALUES (1700000000)");
    state.ResumeTiming();
    // The kinds of key a campaign sends: game data, a theme, a floor, a level, a stage, the shop.
    ++n;
    UpdateColChecked(db, "GameData", "TimeBetweenAds", std::to_string(30 + n % 60), std::nullopt);
    UpdateColChecked(db, "GameData", "GameTime", std::to_string(60 + n % 60), std::nullopt);
    UpdateColChecked(db, "GameTheme", "WallColor", "RGBA(0.1, 0.2, 0.3, 1)", "id = 2");
    UpdateColChecked(db, "PlatformDetail", "SideMargin", std::to_string(1 + n % 3), "id = 1");
    UpdateColChecked(db, "Level", "CoinPackAmount", std::to_string(10 + n % 5), "id = 3");
    UpdateColChecked(db, "Stage", "AIDifficultyEasy", "1,1", "id = 5");
    UpdateColChecked(db, "ShopItem", "Price", std::to_string(100 + n % 50), "id = 2");
    UpdateColChecked(db, "AiDifficulty", "IdleChance", "0.1", "id = 1");
    UpdateColChecked(db, "PlayerDetail", "Coin", std::to_string(500 + n), std::nullopt);
    UpdateColChecked(db, "Upgrade", "CoinNeed", std::to_string(200 + n % 7), "id = 1");
  }
}
BENCHMARK(BM_TenRemoteKeysOnLevel10000Save)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {
void BM_RulesInMemoryOnLevel10000Save(benchmark::State& state) {
  OpenSave save;
  std::vector<CellProblem> problems;
  const GameTables tables = ReadGameTables(save.Db(), problems);
  for (auto _ : state) benchmark::DoNotOptimize(CheckGameTables(tables));
}
BENCHMARK(BM_RulesInMemoryOnLevel10000Save)->Unit(benchmark::kMillisecond);
}  // namespace
