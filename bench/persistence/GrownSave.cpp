/*
 * Grows a copy of a packaged database to level 10,000 with the game's own level service, then
 * moves the player there. The work sits in a static's initialiser, so it runs on the first call;
 * later calls return the same path, whatever `packaged` they pass.
 */
#include "GrownSave.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "persistence/LevelDataService.h"
#include "persistence/MainDataService.h"

namespace Bench {

namespace fs = std::filesystem;
using namespace Selvarin::Database;

const fs::path& GrownSave(const fs::path& packaged) {
  static const fs::path file = [&] {
    const fs::path root = fs::temp_directory_path() / ("dd-grown-save-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    std::atexit([] { fs::remove_all(fs::temp_directory_path() / ("dd-grown-save-" + std::to_string(::getpid()))); });
    const fs::path save = root / "database.db";
    fs::copy_file(packaged, save);
    MainDataService::ResetInstances();
    const int id = MainDataService::OpenDataService(save);
    auto& db = MainDataService::GetInstance(id);
    while (LevelDataService::GetInstance(id).LastLevelId() < kGrownLevel)
      LevelDataService::GetInstance(id).AddLoopLevels();
    db.ExecuteRawMutation("UPDATE PlayerDetail SET Level = ?, Stage = 1", {int64_t{kGrownLevel}});
    // The services are dropped before the path goes out, because callers copy the file.
    MainDataService::ResetInstances();
    return save;
  }();
  return file;
}

}  // namespace Bench
