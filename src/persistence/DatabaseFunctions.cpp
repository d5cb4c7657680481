#include "persistence/DatabaseFunctions.h"

#include "persistence/MainDataService.h"
#include "persistence/PlayerDataService.h"
#include "persistence/StoredContent.h"

namespace Selvarin::Database {

void BindDatabaseFunctions() {
  using SelvarinKit::DatabaseFunctions;
  DatabaseFunctions::GETPlayerCoin = [] { return PlayerDataService::GetInstance(0).GetPlayerCoin(); };
  DatabaseFunctions::UpdatePlayerCoin = [](int coin) { PlayerDataService::GetInstance(0).UpdatePlayerCoin(coin); };
  DatabaseFunctions::UpdateDb = [](const std::string& table, const std::string& column, const std::string& value,
                                   const std::string& whereClause) {
    // Remote values come from outside: they are written only when they decode and keep the content's rules.
    UpdateColChecked(MainDataService::GetInstance(0), table, column, value,
                     whereClause.empty() ? std::nullopt : std::optional<std::string_view>(whereClause));
  };
}

}  // namespace Selvarin::Database
