/*
 * Expands authored content into table rows and packs them into a database file. The build loads
 * the content folder, opens a temporary database as a data service and fills it in one
 * transaction. Filling empties the settings store and the tables first, then inserts rows in
 * authored order, since links between rows rest on position. The finished file takes the target's
 * name only after the service has closed.
 */
#include <algorithm>
#include <cstdint>

#include <fmt/format.h>

#include "persistence/AuthoredContent.h"
#include "persistence/MainDataService.h"
#include "platform/core/Settings.h"

namespace Selvarin::Database {

using namespace Tables;

// Prices and increases grow linearly from level 1, so the base price itself is never charged:
// baseCoins 100 with coinIncreasePerLevel 50 gives 150, 200, 250. A highestLevel below 1 gives no
// rows.
std::vector<Upgrade> UpgradeRows(const AuthoredUpgrade& u) {
  const int type = static_cast<int>(u.type);
  // The type indexes increasePerLevel below, so a value outside the enum has to stop here.
  if (type < 0 || type > 2) throw std::out_of_range(fmt::format("Upgrade type {} is not 0, 1 or 2", type));
  std::vector<Upgrade> rows;
  for (int k = 1; k <= u.highestLevel; ++k) {
    // In 64 bits: the content check refuses prices that do not fit, instead of a wrapped one.
    const int64_t coins = int64_t{u.baseCoins} + int64_t{k} * u.coinIncreasePerLevel;
    Upgrade row{.level = k,
                .coinNeed = static_cast<int>(std::clamp<int64_t>(coins, INT32_MIN, INT32_MAX)),
                .upgradeType = u.type};
    const float increase = static_cast<float>(k) * u.increasePerLevel[static_cast<size_t>(type)];
    switch (u.type) {
      case UpgradeType::UpgradeType1: row.increaseUpgrade1 = increase; break;
      case UpgradeType::UpgradeType2: row.increaseUpgrade2 = increase; break;
      case UpgradeType::UpgradeType3: row.increaseUpgrade3 = increase; break;
    }
    rows.push_back(row);
  }
  return rows;
}

void CreateDataFromEditor(MainDataService& db, const AuthoredContent& content, Platform::SettingsStore& settings) {
  settings.DeleteAll();
  db.RecreateAllTables();

  int i = 1;
  for (CharacterDetail c : content.characters) {
    c.id = i++;
    // Characters of type Open start both unlocked and seen; the others start with both flags
    // false.
    c.unlocked = c.seen = c.achievementType == AchievementType::Open;
    db.CreateEntity(c);
  }

  for (const AuthoredUpgrade& u : content.upgrades)
    for (Upgrade row : UpgradeRows(u)) db.CreateEntity(row);

  for (AiDifficulty profile : content.aiDifficulties) db.CreateEntity(profile);

  // Stages and floors refer to their level by this count, so it must equal the Id the emptied
  // Level table assigns: levels go in one by one, in order.
  int a = 1;
  for (const AuthoredLevel& authored : content.levels) {
    Level level = authored.level;
    // The count comes from the stage list, replacing whatever the authored level held.
    level.stageCount = static_cast<int>(authored.stages.size());
    db.CreateEntity(level);
    int number = 1;
    for (Stage stage : authored.stages) {
      stage.levelId = a;
      stage.stageNumber = number++;
      db.CreateEntity(stage);
    }
    for (PlatformDetail floor : authored.floors) {
      floor.levelId = a;
      db.CreateEntity(floor);
    }
    ++a;
  }

  GameData gameData = content.baseGameData;
  db.CreateEntity(gameData);
  for (GameTheme theme : content.gameThemes) db.CreateEntity(theme);
  for (ShopItem item : content.shopItems) db.CreateEntity(item);
  db.CreatePlayer();
}

}  // namespace Selvarin::Database

namespace Selvarin::Database {

// Works in a sibling file ending in ".building", so a build that fails while filling leaves an
// existing target as it was.
void BuildPackagedDatabase(const std::filesystem::path& contentFolder, const std::filesystem::path& out) {
  namespace fs = std::filesystem;
  const AuthoredContent content = LoadContent(contentFolder);
  fs::path building = out;
  building += ".building";
  std::error_code ec;
  // Clears what an interrupted build left, so that its rows cannot mix with the new ones.
  fs::remove(building, ec);
  if (out.has_parent_path()) fs::create_directories(out.parent_path());
  // The authoring tool's own store: the build never clears a player's settings.
  Platform::SettingsStore scratch;
  const int id = MainDataService::OpenDataService(building);
  try {
    MainDataService& db = MainDataService::GetInstance(id);
    {
      // Ends before the service closes: it still holds the connection.
      Sqlite::Transaction transaction(db.GetConnection());
      CreateDataFromEditor(db, content, scratch);
      transaction.Commit();
    }
    db.CloseDataService(false);
  } catch (...) {
    if (id < MainDataService::InstanceCount()) MainDataService::GetInstance(id).CloseDataService(true);
    throw;
  }
  fs::rename(building, out, ec);
  if (ec) {
    fs::remove(building, ec);
    throw std::runtime_error(fmt::format("{} could not be written: {}", out.string(), ec.message()));
  }
}

}  // namespace Selvarin::Database
