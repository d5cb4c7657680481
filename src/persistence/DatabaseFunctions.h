#pragma once
// The three callbacks through which the kit's widgets and the remote configuration reach the
// database without knowing the game's services.
#include <functional>
#include <string>

namespace SelvarinKit {

struct DatabaseFunctions {
  static inline std::function<int()> GETPlayerCoin;
  static inline std::function<void(int coin)> UpdatePlayerCoin;
  static inline std::function<void(const std::string& table, const std::string& column, const std::string& value,
                                   const std::string& whereClause)>
      UpdateDb;
};

}  // namespace SelvarinKit

namespace Selvarin::Database {

/// Binds the callbacks to the player data service and UpdateCol of instance 0 (an empty
/// whereClause means every row).
void BindDatabaseFunctions();

}  // namespace Selvarin::Database
