#pragma once
// The content rules applied to a database: reading the game tables cell by cell, writing a remote
// value only when it keeps every rule, and repairing stored cells from the packaged database.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "persistence/ContentRules.h"

namespace Selvarin::Database {

class MainDataService;

/// The game tables and the shop read cell by cell; a cell that does not decode as its column's
/// type is a problem and leaves its field at the default.
GameTables ReadGameTables(MainDataService& db, std::vector<CellProblem>& problems);
/// Every decoding problem and broken rule of the stored game tables and shop.
std::vector<CellProblem> CheckStoredGameTables(MainDataService& db);

/// UpdateCol for values from outside (remote configuration): the value must decode as the
/// column's type, a game-table write must break no content rule that held before it (ranges,
/// rows that a value names), and a value for the player's rows must be one the game can start
/// with. A refused value throws std::invalid_argument and changes nothing.
void UpdateColChecked(MainDataService& db, const std::string& table, const std::string& column,
                      const std::string& value, std::optional<std::string_view> whereClause);

/// Replaces every stored game-table or shop cell that breaks a rule by the packaged database's
/// value for that cell (its row, or the nearest row below it for rows made in play), in one
/// transaction, with a log line per cell. Player columns that keep the rules are never touched.
/// Returns the number of cells repaired.
int RepairGameTables(MainDataService& db, const std::filesystem::path& packagedFile);
/// RepairGameTables on the player's database (instance 0) from the packaged "database_release.db".
int RepairStoredGameTables();

}  // namespace Selvarin::Database
