#pragma once
// The shop's items: lists by type, what the player wears, level-progress rewards, ownership.
// One service per open database, because the merge compares two of them.
#include <optional>
#include <vector>

#include "persistence/Tables.h"

namespace Selvarin::Database {

class MainDataService;

class ShopDataService {
 public:
  /// The service of data service `instanceId`, made on first use.
  static ShopDataService& GetInstance(int instanceId = 0);
  static void ResetInstances();

  std::vector<Tables::ShopItem> GetAllShopItems();
  std::vector<Tables::ShopItem> GetAllShopItems(Tables::ShopItemType type);
  std::vector<Tables::ShopItem> GetSelectedShopItems(Tables::ShopItemType type);
  /// Colour index of the selected colour item; none selected throws.
  int GetPlayerColor();
  std::optional<Tables::ShopItem> GetShopItem(int id);
  /// Level-progress reward items by ascending LevelToGive.
  std::vector<Tables::ShopItem> GetRewards();
  /// Replaces (does not add to) the item's BuyProgress.
  void IncreaseShopItemBuyProgress(int id, int newProgress);
  /// Takes the item's price from the player's coins and marks it bought, both or neither;
  /// false (nothing changed) when the coins do not reach the price.
  bool BuyShopItemWithCoins(int id);
  /// Marks the item owned (every video of a video item) and worn in one step (a gift).
  void GiveShopItem(int id);
  void SetShopItemRewardProgress(int id, float newProgress);
  /// Selecting unselects every other item of the same type; unselecting touches only this item.
  void ToggleShopItemSelectStatus(int id, bool status);
  /// Some unowned coin item costs no more than the player's coins.
  bool IsPlayerHaveEnoughCoinForShop();

 private:
  explicit ShopDataService(int instanceId) : instanceId_(instanceId) {}
  MainDataService& Db() const;
  Tables::ShopItem RequireItem(int id);
  int instanceId_;
};

}  // namespace Selvarin::Database
