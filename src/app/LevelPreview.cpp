#include "app/LevelPreview.h"

#include <stdlib.h>

#include <stdexcept>

#include <fmt/format.h>

#include "app/ScratchFolders.h"
#include "managers/SelvarinGameManager.h"
#include "persistence/CreateDBScript.h"
#include "persistence/DatabaseMigration.h"
#include "persistence/LevelDataService.h"
#include "persistence/MainDataService.h"
#include "persistence/PlayerDataService.h"
#include "persistence/SaveGuard.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"

namespace App {

namespace fs = std::filesystem;

namespace {
// The save with what SQLite may keep beside it, and the files that shape a start.
constexpr const char* kCopied[] = {"database.db",   "database.db-wal", "database.db-journal",
                                   Selvarin::Database::SaveGuard::kLastGoodName,
                                   "settings.json", "services.json",   "remote_config.json"};
}  // namespace

LevelPreview::LevelPreview(const fs::path& dataDir) {
  std::error_code ec;
  folder_ = MakeScratchFolder("preview");
  for (const char* name : kCopied) {
    const fs::path from = dataDir / name;
    if (!fs::is_regular_file(from, ec)) continue;
    if (!fs::copy_file(from, folder_ / name, ec)) {
      const std::string reason = ec.message();
      fs::remove_all(folder_, ec);
      throw std::runtime_error(fmt::format("cannot copy {} for the preview: {}", from.string(), reason));
    }
  }
}

LevelPreview::~LevelPreview() {
  Selvarin::Game::Managers::SelvarinGameManager::keepStageAtLaunch = false;
  std::error_code ec;
  fs::remove_all(folder_, ec);
}

std::optional<std::string> LevelPreview::MovePlayer(int level, int stage, const fs::path& packagedDir, uint64_t seed) {
  using namespace Selvarin::Database;
  // The game's log file keeps what happens here; the terminal gets the one line that matters.
  Platform::Debug::SetEchoToStderr(false);
  struct EchoAgain {
    ~EchoAgain() { Platform::Debug::SetEchoToStderr(true); }
  } echoAgain;
  // Loop levels generated on the way shuffle with the run's seed, as the game would.
  Platform::Engine engine({.headless = true, .seed = seed, .dataDir = folder_, .packagedDir = packagedDir});
  // The boot's own steps: a damaged save is repaired, a missing one provisioned, a newer
  // packaged database merged, so the level found here is the one the game will open.
  CreateDBScript::OpenPlayerDatabase();
  DatabaseMigration::MergeDatabases();
  // Written straight into the row: a designer's jump is no progress to report to analytics.
  auto& db = MainDataService::GetInstance(0);
  Tables::PlayerDetail player = PlayerDataService::GetInstance(0).GetPlayer();
  const auto place = [&](int stageNumber) {
    player.stage = stageNumber;
    db.Update(player);
    PlayerDataService::DropCache();
  };
  player.level = level;
  place(1);
  // Levels past the designed ones are generated on the way, as when a player reaches them.
  const int stages = LevelDataService::GetInstance(0).GetLastLevel().stageCount;
  std::optional<std::string> problem;
  if (stage < 1 || stage > stages) {
    problem = stages == 1 ? fmt::format("--stage {}: level {} has only stage 1", stage, level)
                          : fmt::format("--stage {}: level {} has stages 1 to {}", stage, level, stages);
  } else {
    place(stage);
    // The menu shows the running level number.
    Platform::Settings::SetInt("Analytics_Level_Number", level);
    Selvarin::Game::Managers::SelvarinGameManager::keepStageAtLaunch = true;
  }
  MainDataService::ResetInstances();
  engine.Shutdown();
  return problem;
}

}  // namespace App
