#pragma once
// Merges a newer packaged database into the player's copy without losing progress: game tables
// replaced, player tables kept (new columns and tables added), shop items merged item by item.
// It runs as one transaction, so a merge that fails or is killed leaves the player's database
// exactly as it was, and the next start merges again.
#include <optional>
#include <string_view>
#include <vector>

#include "persistence/Tables.h"

namespace Selvarin::Database {

class MainDataService;
class ShopDataService;

namespace DatabaseMigration {

/// The player's cells put right, the merge, then the repair; instance 0 must already be the
/// player's database.
void MergeDatabases();
/// Puts right what would fail every start: missing player tables and rows, a level or stage the
/// player cannot be on. Runs at every start, after any merge.
void RepairPlayerData(MainDataService& mainDataService);
/// Tables and their columns, in the database's order; names compare exactly.
std::vector<Tables::TableDetails> GetTableNames(MainDataService& mainDataService);
void CreateEmptyTable(MainDataService& mainDataService, std::string_view tableName);
void AddColumn(MainDataService& mainDataService, std::string_view tableName, std::string_view columnName,
               std::string_view type);
/// Copies every game-table row of the new database into the old one, assigning fresh Ids.
void FillGameTablesFromNewDb(MainDataService& oldMainDataService, MainDataService& newMainDataService);
/// Game columns from the new items, player columns kept; reward progress recomputed. Returns the
/// value for "LEVEL_NUMBER_FOR_LAST_REWARD", stored once the merge has committed.
std::optional<int> MergeShopItems(ShopDataService& oldDataService, ShopDataService& newDataService,
                                  MainDataService& oldMainDataService);

}  // namespace DatabaseMigration
}  // namespace Selvarin::Database
