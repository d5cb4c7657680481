#pragma once
// The game's content as authored (data/*.json), and the build of a database from it.
#include <array>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "persistence/Tables.h"

namespace Platform {
class SettingsStore;
}

namespace Selvarin::Database {

class MainDataService;

/// A level with the stages and floors that become its Stage and PlatformDetail rows.
struct AuthoredLevel {
  Tables::Level level;
  std::vector<Tables::Stage> stages;
  std::vector<Tables::PlatformDetail> floors;
};

/// The inputs from which one upgrade type's rows are generated.
struct AuthoredUpgrade {
  Tables::UpgradeType type = Tables::UpgradeType::UpgradeType1;
  int highestLevel = 0;
  int baseCoins = 0;
  int coinIncreasePerLevel = 0;
  std::array<float, 3> increasePerLevel{};  // for upgrade 1, 2 and 3
};

struct AuthoredContent {
  Tables::GameData baseGameData;
  std::vector<Tables::GameTheme> gameThemes;
  std::vector<Tables::AiDifficulty> aiDifficulties;
  std::vector<AuthoredLevel> levels;
  std::vector<Tables::CharacterDetail> characters;
  std::vector<AuthoredUpgrade> upgrades;
  std::vector<Tables::ShopItem> shopItems;
};

/// Bad content: the message names the file, the entry and the problem.
class ContentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The Upgrade rows that one authored upgrade type becomes (Level 1 to its highest level).
std::vector<Tables::Upgrade> UpgradeRows(const AuthoredUpgrade& upgrade);

/// Reads and checks every content file of `folder`; the first problem throws ContentError.
AuthoredContent LoadContent(const std::filesystem::path& folder);

/// Rebuilds every table of `db` from the content (clearing `settings` first) and makes the player.
void CreateDataFromEditor(MainDataService& db, const AuthoredContent& content, Platform::SettingsStore& settings);

/// Builds the packaged database file at `out` from the content folder. The file is replaced
/// only when the whole build succeeded.
void BuildPackagedDatabase(const std::filesystem::path& contentFolder, const std::filesystem::path& out);

}  // namespace Selvarin::Database
