#pragma once
// A headless engine on a fresh data folder, a packaged folder of its own, and a small authored
// content that tests shape to the case at hand.
#include <filesystem>
#include <map>
#include <string>

#include "persistence/AuthoredContent.h"
#include "persistence/MainDataService.h"
#include "persistence/UserPropertySink.h"
#include "platform/core/Paths.h"
#include "support/TestEngine.h"

namespace Testing {

using namespace Selvarin::Database;
using namespace Selvarin::Database::Tables;

/// Level of one stage type with `floors` floors, for pools and designed lists.
AuthoredLevel MakeLevel(StageType type, bool loop, int stages = 1, int floors = 2);
/// Eight themes, two profiles, characters, upgrades, a shop and the given levels.
AuthoredContent SmallContent(int dbVersion, std::vector<AuthoredLevel> levels);
/// Designed levels 1..designed (normal, not looped) followed by a loop pool.
std::vector<AuthoredLevel> LevelsWithPool(int designed, int normals, int bosses, int gems);
/// Writes a database built from `content` at `file`.
void BuildDatabase(const AuthoredContent& content, const std::filesystem::path& file);
/// Every row of every table as text: equal dumps mean equal databases.
std::map<std::string, std::string> DumpDatabase(const std::filesystem::path& file);

class PersistenceTest : public EngineTest {
 protected:
  PersistenceTest();
  ~PersistenceTest() override;
  std::filesystem::path PackagedFile() const { return packaged_.Path() / "database_release.db"; }
  std::filesystem::path PlayerFile() const { return DataDir() / "database.db"; }
  /// Builds the packaged file from `content`.
  void Package(const AuthoredContent& content) { BuildDatabase(content, PackagedFile()); }
  /// Runs raw SQL on the player's database (instance 0).
  void Sql(const std::string& sql) { MainDataService::GetInstance(0).GetConnection().Exec(sql); }
  int64_t Count(const std::string& table);

 private:
  TempDir packaged_;
};

}  // namespace Testing
