/*
 * Reads and writes the rows of the "ShopItem" table through the main data service that has the
 * same id. The setters that change one item load its row, alter the copy and hand it to Update, so
 * an unknown id throws before anything is written. Steps that must hold together, such as paying
 * and owning, run inside a Sqlite::Transaction on that service's connection, and the setters
 * called within it join it. Coins come from the player service with id 0, whichever shop service
 * is asked.
 */
#include "persistence/ShopDataService.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <stdexcept>

#include "persistence/MainDataService.h"
#include "persistence/PlayerDataService.h"
#include "persistence/Sqlite.h"

namespace Selvarin::Database {

using namespace Tables;

namespace {
std::vector<std::unique_ptr<ShopDataService>>& Services() {
  // Held by pointer so that a reference given out by GetInstance stays valid when the vector
  // grows.
  static std::vector<std::unique_ptr<ShopDataService>> services;
  return services;
}
}  // namespace

// A service's position in the list is its id, so the list grows only at its end, one service per
// id. With an empty list, asking for 1 first makes 0, then 1. An id still outside the list after
// that throws.
ShopDataService& ShopDataService::GetInstance(int instanceId) {
  auto& list = Services();
  if (list.empty()) {
    MainDataService::GetInstance(0);
    list.emplace_back(new ShopDataService(0));
  }
  if (instanceId >= static_cast<int>(list.size())) {
    // Asked before the list grows: if this throws, no shop service is left behind without its
    // database.
    MainDataService::GetInstance(instanceId);
    list.emplace_back(new ShopDataService(static_cast<int>(list.size())));
  }
  if (instanceId < 0 || instanceId >= static_cast<int>(list.size()))
    throw std::out_of_range("There is no shop data service with id " + std::to_string(instanceId));
  return *list[static_cast<size_t>(instanceId)];
}

// Destroys the services, so references obtained earlier from GetInstance must not be used
// afterwards.
void ShopDataService::ResetInstances() { Services().clear(); }

// Resolved on every use: a closed temporary database's id may later belong to a new one.
MainDataService& ShopDataService::Db() const { return MainDataService::GetInstance(instanceId_); }

std::vector<ShopItem> ShopDataService::GetAllShopItems() {
  return Db().ExecuteRawQuery<ShopItem>("SELECT * FROM \"ShopItem\" ORDER BY \"Id\"");
}

std::vector<ShopItem> ShopDataService::GetAllShopItems(ShopItemType type) {
  return Db().ExecuteRawQuery<ShopItem>("SELECT * FROM \"ShopItem\" WHERE \"ShopItemType\" = ? ORDER BY \"Id\"",
                                        {static_cast<int64_t>(type)});
}

// Without an ORDER BY the order of several selected rows is not fixed; ToggleShopItemSelectStatus
// keeps it to one per type when it selects.
std::vector<ShopItem> ShopDataService::GetSelectedShopItems(ShopItemType type) {
  return Db().ExecuteRawQuery<ShopItem>("SELECT * FROM \"ShopItem\" WHERE \"ShopItemType\" = ? AND \"IsSelected\" = 1",
                                        {static_cast<int64_t>(type)});
}

// The colour index is stored as text in modelLocation, and the whole text must be a number: "7"
// gives 7, while "7a", " 7" and an empty text throw.
int ShopDataService::GetPlayerColor() {
  const auto selected = GetSelectedShopItems(ShopItemType::Color);
  if (selected.empty()) throw std::runtime_error("No colour item is selected");
  const std::string& text = selected.front().modelLocation;
  int index = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), index);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size())
    throw std::runtime_error("Colour item " + std::to_string(selected.front().id) + " has the colour index \"" + text +
                             "\", which is not a whole number");
  return index;
}

std::optional<ShopItem> ShopDataService::GetShopItem(int id) {
  auto rows = Db().ExecuteRawQuery<ShopItem>("SELECT * FROM \"ShopItem\" WHERE \"Id\" = ?", {int64_t{id}});
  if (rows.empty()) return std::nullopt;
  return rows.front();
}

ShopItem ShopDataService::RequireItem(int id) {
  auto item = GetShopItem(id);
  if (!item) throw std::runtime_error("There is no shop item " + std::to_string(id));
  return *item;
}

std::vector<ShopItem> ShopDataService::GetRewards() {
  return Db().ExecuteRawQuery<ShopItem>(
      "SELECT * FROM \"ShopItem\" WHERE \"UseInRewardSection\" = 1 ORDER BY \"LevelToGive\", \"Id\"");
}

void ShopDataService::IncreaseShopItemBuyProgress(int id, int newProgress) {
  ShopItem item = RequireItem(id);
  item.buyProgress = newProgress;
  Db().Update(item);
}

bool ShopDataService::BuyShopItemWithCoins(int id) {
  ShopItem item = RequireItem(id);
  auto& players = PlayerDataService::GetInstance(0);
  if (!players.HaveEnoughCoin(item.price)) return false;
  try {
    // A purchase killed half-way must not keep the coins without the item, or the reverse.
    Sqlite::Transaction transaction(Db().GetConnection());
    // The price goes in as a negative change: an item costing 50 passes -50.
    players.UpdatePlayerCoin(-item.price);
    item.buyProgress = 1;
    Db().Update(item);
    transaction.Commit();
  } catch (...) {
    // The transaction has already been destroyed, and so rolled back, when this handler runs; the
    // next read of the player therefore fetches the restored amount.
    PlayerDataService::DropCache();  // the cached coins may hold the rolled-back amount
    throw;
  }
  return true;
}

void ShopDataService::GiveShopItem(int id) {
  const ShopItem item = RequireItem(id);
  Sqlite::Transaction transaction(Db().GetConnection());
  // A gift is owned outright: a video item counts all its videos watched.
  IncreaseShopItemBuyProgress(id, item.priceType == Tables::PriceType::Video ? std::max(item.price, 1) : 1);
  // Loads the row again, so it works on the progress just stored and not on `item`, which still
  // holds the old value.
  ToggleShopItemSelectStatus(id, true);
  transaction.Commit();
}

void ShopDataService::SetShopItemRewardProgress(int id, float newProgress) {
  ShopItem item = RequireItem(id);
  item.rewardOpenPercent = newProgress;
  Db().Update(item);
}

// The row is loaded first because its type decides which items are unselected. Unselecting the
// only selected colour leaves none, and GetPlayerColor then throws.
void ShopDataService::ToggleShopItemSelectStatus(int id, bool status) {
  ShopItem item = RequireItem(id);
  if (status)
    Db().ExecuteRawMutation("UPDATE ShopItem SET IsSelected=?  where ShopItemType=?",
                            {int64_t{0}, static_cast<int64_t>(item.shopItemType)});
  // The update of the whole type cleared this item too, so it is set again here.
  item.isSelected = status;
  Db().Update(item);
}

// A BuyProgress of 0 means not owned. One matching row is enough for the answer, and an unowned
// coin item priced 0 counts even with no coins.
bool ShopDataService::IsPlayerHaveEnoughCoinForShop() {
  const int coin = PlayerDataService::GetInstance(0).GetPlayerCoin();
  const auto rows = Db().ExecuteRawQuery<ShopItem>(
      "SELECT * FROM \"ShopItem\" WHERE \"PriceType\" = ? AND \"BuyProgress\" = 0 AND \"Price\" <= ? LIMIT 1",
      {static_cast<int64_t>(PriceType::Coin), int64_t{coin}});
  return !rows.empty();
}

}  // namespace Selvarin::Database
