#include "persistence/DatabaseFunctions.h"

#include "persistence/MainDataService.h"
#include "persistence/PlayerDataService.h"

namespace Selvarin::Database {

void BindDatabaseFunctions() {
  using SelvarinKit::DatabaseFunctions;
  DatabaseFunctions::GETPlayerCoin = [] { return PlayerDataService::GetInstance(0).GetPlayerCoin(); };
  DatabaseFunctions::UpdatePlayerCoin = [](int coin) { PlayerDataService::GetInstance(0).UpdatePlayerCoin(coin); };
  DatabaseFunctions::UpdateDb = [](const std::string& table, const std::string& column, const std::string& value,
                                   const std::string& whereClause) {
    MainDataService::GetInstance(0).UpdateCol(
        table, column, value, whereClause.empty() ? std::nullopt : std::optional<std::string_view>(whereClause));
  };
}

}  // namespace Selvarin::Database
