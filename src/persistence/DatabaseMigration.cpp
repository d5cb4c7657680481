#include "persistence/DatabaseMigration.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include <fmt/format.h>

#include "persistence/LevelDataService.h"
#include "persistence/MainDataService.h"
#include "persistence/PlayerCells.h"
#include "persistence/PlayerDataService.h"
#include "persistence/SaveGuard.h"
#include "persistence/StoredContent.h"
#include "persistence/ShopDataService.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/core/SaveHealth.h"
#include "platform/core/Settings.h"
#include "util/GameUtility.h"

namespace Selvarin::Database::DatabaseMigration {

using namespace Tables;
using Sqlite::QuoteIdentifier;

namespace {

template <class T>
void CopyRows(MainDataService& to, MainDataService& from) {
  // Ids are assigned anew while references such as a stage's levelId are copied unchanged, so the
  // row order has to produce the same Ids again.
  for (T& row : from.GetAllRows<T>()) to.CreateEntity(row);
}

// The result points into the given vector, which must outlive it; null means there is no such
// table.
const TableDetails* Find(const std::vector<TableDetails>& tables, std::string_view name) {
  for (const auto& t : tables)
    if (t.Name == name) return &t;
  return nullptr;
}

// A declared type read from the packaged schema is spliced into ALTER TABLE: allow only the
// characters a type name can have.
void CheckDeclaredType(std::string_view type) {
  // A type such as VARCHAR(255) passes, while a quote or semicolon throws. An empty type passes
  // too, since SQLite allows columns without one.
  const bool plain = std::all_of(type.begin(), type.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == ' ' || c == '_' || c == '(' || c == ')' || c == ',';
  });
  if (!plain) throw std::runtime_error(fmt::format("The packaged database declares an odd column type \"{}\"", type));
}

// The player row that step 10 checks, read past the shared cache.
std::optional<PlayerDetail> ReadPlayer(MainDataService& db) {
  auto rows = db.ExecuteRawQuery<PlayerDetail>("SELECT * FROM \"PlayerDetail\" WHERE \"Id\" = 1");
  if (rows.empty()) return std::nullopt;
  return rows.front();
}

}  // namespace

void RepairPlayerData(MainDataService& db) {
  // One transaction with the merge, when there is one: a kill leaves the file as it was.
  Sqlite::Transaction transaction(db.GetConnection());
  // Missing tables are made first because the queries below would fail without them.
  db.CreateTable<PlayerDetail>();
  db.CreateTable<PlayerAnalytics>();
  db.CreateTable<LevelAnalytics>();
  db.CreateTable<LoginTime>();
  db.CreateTable<ShopItem>();
  PlayerDataService::DropCache();
  const auto stored = ReadPlayer(db);
  if (!stored || stored->stage < 1 || stored->level < 1) {
    Platform::Debug::Log(stored ? "The player row is invalid: making a new player"
                                : "There is no player row: making a new player");
    db.CreatePlayer();
  } else if (!LevelDataService::IsReachableLevel(stored->level)) {
    // No play reaches such a level, and generating levels up to it would never end.
    PlayerDetail repaired = *stored;
    // The clamp covers a last level Id outside the playable range: 0 becomes 1. The stage restarts
    // at 1 because the stored one belonged to the level being left.
    repaired.level = std::clamp(LevelDataService::GetInstance(db.InstanceId()).LastLevelId(), 1,
                                LevelDataService::kMaxLevel);
    repaired.stage = 1;
    Platform::Debug::Log("The player's level {} lies beyond the last level {}: back to level {}", stored->level,
                         LevelDataService::kMaxLevel, repaired.level);
    db.Update(repaired);
  }
  if (db.ExecuteRawQuery<PlayerAnalytics>("SELECT * FROM \"PlayerAnalytics\" WHERE \"Id\" = 1").empty()) {
    Platform::Debug::Log("There is no player analytics row: making one with every counter 0");
    // The insert pins the row to Id 1; the update then writes the record's defaults into its other
    // columns.
    db.ExecuteRawMutation("INSERT INTO \"PlayerAnalytics\" (\"Id\") VALUES (1)");
    db.Update(PlayerAnalytics{.id = 1});
  }

  // The level may have to be generated before its stage count is known.
  PlayerDataService::DropCache();
  const Level level = LevelDataService::GetInstance(db.InstanceId()).GetLastLevel();
  // The row is read again because the steps above may have replaced it. Stage 7 in a level of 5
  // stages becomes 5; a level with no stages gives stage 1.
  if (auto player = ReadPlayer(db); player && player->stage > level.stageCount) {
    Platform::Debug::Log("Level {} has {} stages, not {}: back to its last stage", level.id, level.stageCount,
                         player->stage);
    player->stage = std::max(1, level.stageCount);
    db.Update(*player);
  }
  transaction.Commit();
  PlayerDataService::DropCache();
}

std::vector<TableDetails> GetTableNames(MainDataService& db) {
  std::vector<TableDetails> tables;
  {
    Sqlite::Statement s(db.GetConnection(), "SELECT name FROM sqlite_master WHERE type = ?");
    s.Bind(1, std::string("table"));
    while (s.Step()) tables.push_back({.Name = s.Text(0)});
  }
  for (auto& t : tables) {
    Sqlite::Statement s(db.GetConnection(), "SELECT name, type FROM pragma_table_info(?)");
    s.Bind(1, t.Name);
    while (s.Step()) t.Columns.push_back({.Name = s.Text(0), .Type = s.Text(1)});
  }
  return tables;
}

// The table starts with Id alone; the merge adds its other columns one by one.
void CreateEmptyTable(MainDataService& db, std::string_view tableName) {
  const std::string sql =
      "CREATE TABLE " + QuoteIdentifier(tableName) + " (Id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT)";
  Platform::Debug::Log("{}", sql);
  db.GetConnection().Exec(sql);
}

void AddColumn(MainDataService& db, std::string_view tableName, std::string_view columnName, std::string_view type) {
  Platform::Debug::Log("Add Column {} {} {}", tableName, columnName, type);
  CheckDeclaredType(type);
  // No default is given, so rows already in the table hold NULL in the new column.
  db.GetConnection().Exec("ALTER TABLE " + QuoteIdentifier(tableName) + " ADD " + QuoteIdentifier(columnName) + "  " +
                          std::string(type));
}

void FillGameTablesFromNewDb(MainDataService& oldDb, MainDataService& newDb) {
  CopyRows<CharacterDetail>(oldDb, newDb);
  CopyRows<GameData>(oldDb, newDb);
  CopyRows<AiDifficulty>(oldDb, newDb);
  CopyRows<Level>(oldDb, newDb);
  CopyRows<Stage>(oldDb, newDb);
  CopyRows<Upgrade>(oldDb, newDb);
  CopyRows<GameTheme>(oldDb, newDb);
  CopyRows<PlatformDetail>(oldDb, newDb);
}

std::optional<int> MergeShopItems(ShopDataService& oldShop, ShopDataService& newShop, MainDataService& oldMain) {
  // The loop runs over the new items only, so an old item with no counterpart stays as it is.
  for (ShopItem& n : newShop.GetAllShopItems()) {
    if (auto o = oldShop.GetShopItem(n.id)) {
      o->price = n.price;
      o->modelLocation = n.modelLocation;
      o->priceType = n.priceType;
      o->shopImageLocation = n.shopImageLocation;
      o->shopItemType = n.shopItemType;
      o->useInRewardSection = n.useInRewardSection;
      o->levelToGive = n.levelToGive;
      oldMain.Update(*o);
    } else {
      oldMain.CreateEntity(n);
    }
  }

  // LevelToGive may have moved, so the progress of the current reward is recomputed.
  const int c = SelvarinKit::Utility::GameUtility::GetLevelNumber() - 1;
  int prev = 0;
  // The rewards must come in ascending levelToGive. With rewards at levels 5 and 10 and level
  // number 8, c is 7: the first is passed, prev becomes 5, and the second gets (7 - 5) / (10 - 5)
  // = 0.4.
  for (ShopItem& r : oldShop.GetRewards()) {
    if (c < r.levelToGive) {
      // A reward at 0.99 or more counts as full and keeps its percentage, even if its level has
      // moved further away.
      if (r.rewardOpenPercent < 0.99f) {
        r.rewardOpenPercent = static_cast<float>(c - prev) / static_cast<float>(r.levelToGive - prev);
        oldMain.Update(r);
      }
      return c;
    }
    prev = r.levelToGive;
  }
  // Every reward level has been reached, so there is no progress to store.
  return std::nullopt;
}

void MergeDatabases() {
  // Before the merge, whose transaction would otherwise hold the damaged cells the ".bad" copy keeps.
  MainDataService& save = MainDataService::GetInstance(0);
  PlayerCells::Repair(save, save.DbPath().parent_path() / SaveGuard::kLastGoodName);
  int tempId = 0;
  try {
    tempId = MainDataService::CreateDataService("database_release.db", "database_temp.db", true);
  } catch (const Platform::Files::FileError& e) {
    // The disk refused the packaged copy to merge from (full): the game comes up on the save as
    // it is, whose own checks need no copy, and a later start with room merges.
    Platform::SaveHealth::ReportFailed("the saved game", e.what());
    Platform::Debug::LogError(std::string("This start plays on the saved game without updating its content: ") + e.what());
    RepairStoredGameTables();
    RepairPlayerData(save);
    return;
  }
  MainDataService& oldDb = MainDataService::GetInstance(0);
  MainDataService& newDb = MainDataService::GetInstance(tempId);
  try {
    const int oldVersion = oldDb.GetGameData().dbVersion;
    const int newVersion = newDb.GetGameData().dbVersion;
    if (oldVersion == newVersion) {
      Platform::Debug::Log("No need to migration : {} {}", oldVersion, newVersion);
      // The player's level is looked up next: the game tables it needs must be whole first.
      RepairStoredGameTables();
      RepairPlayerData(oldDb);
    } else {
      Platform::Debug::Log("Starting Database Migration {} {} {}", oldVersion, newVersion, tempId);
      std::optional<int> levelForLastReward;
      {
        Sqlite::Transaction transaction(oldDb.GetConnection());
        oldDb.RecreateGameTables();
        FillGameTablesFromNewDb(oldDb, newDb);

        const auto oldTables = GetTableNames(oldDb);
        const auto newTables = GetTableNames(newDb);
        for (const TableDetails& t : newTables) {
          Platform::Debug::Log("Updating table {}", t.Name);
          // Passes over SQLite's own tables such as sqlite_sequence.
          if (t.Name.empty() || !std::isupper(static_cast<unsigned char>(t.Name.front()))) continue;
          const TableDetails* old = Find(oldTables, t.Name);
          if (!old) CreateEmptyTable(oldDb, t.Name);
          for (const TableColumns& c : t.Columns)
            if (c.Name != "Id" && (!old || !old->FindColumn(c.Name))) AddColumn(oldDb, t.Name, c.Name, c.Type);
        }

        levelForLastReward = MergeShopItems(ShopDataService::GetInstance(0), ShopDataService::GetInstance(tempId), oldDb);
        RepairPlayerData(oldDb);
        transaction.Commit();
      }
      if (levelForLastReward) Platform::Settings::SetInt("LEVEL_NUMBER_FOR_LAST_REWARD", *levelForLastReward);
      Platform::Debug::Log("Migration Finished");
    }
  } catch (...) {
    // The transaction has rolled the player's database back; what was read since is stale.
    PlayerDataService::DropCache();
    newDb.CloseDataService(true);
    throw;
  }
  newDb.CloseDataService(true);
}

}  // namespace Selvarin::Database::DatabaseMigration
