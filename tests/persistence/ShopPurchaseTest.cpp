// A purchase with coins writes the coins and the item together: a process killed at any point of
// it leaves both as they were or both changed.
#include <sqlite3.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "PersistenceFixture.h"
#include "support/ChildProcess.h"
#include "persistence/PlayerDataService.h"
#include "persistence/ShopDataService.h"
#include "persistence/Sqlite.h"

namespace Testing {
namespace {

constexpr int kStar = 1;  // sticker, 100 coins
constexpr int kStartCoins = 250;

class ShopPurchaseTest : public PersistenceTest {
 protected:
  ShopPurchaseTest() {
    Package(SmallContent(1, LevelsWithPool(2, 2, 1, 1)));
    PlayerDataService::GetInstance().UpdatePlayerCoin(kStartCoins - PlayerDataService::GetInstance().GetPlayerCoin());
    MainDataService::ResetInstances();
  }

  /// Coins and the item's BuyProgress as a fresh start reads them.
  static std::pair<int, int> Saved() {
    MainDataService::ResetInstances();
    const std::pair<int, int> saved{PlayerDataService::GetInstance().GetPlayerCoin(),
                                    ShopDataService::GetInstance(0).GetShopItem(kStar)->buyProgress};
    MainDataService::ResetInstances();
    return saved;
  }
};

// Buys the star in a child process that counts SQLite VM steps and dies at step `killAt`
// (0: never); returns the exit status and the steps counted.
std::pair<int, long> BuyInChild(long killAt) {
  return Testing::RunInChild([killAt]() -> Testing::ChildResult {
    static long steps = 0, limit = 0;
    steps = 0;
    limit = killAt;
    auto& shop = ShopDataService::GetInstance(0);
    PlayerDataService::GetInstance().GetPlayer();  // read before counting: only the purchase's own steps count
    shop.GetShopItem(kStar);
    sqlite3_progress_handler(
        MainDataService::GetInstance(0).GetConnection().Handle(), 1,
        [](void*) -> int {
          if (++steps == limit) _exit(42);
          return 0;
        },
        nullptr);
    const bool bought = shop.BuyShopItemWithCoins(kStar);
    return {bought ? 0 : 1, steps};
  });
}

TEST_F(ShopPurchaseTest, APurchaseKilledAtAnyStepKeepsCoinsAndItemTogether) {
  const auto before = DumpDatabase(PlayerFile());
  const std::filesystem::path saved = DataDir() / "saved.db";
  std::filesystem::copy_file(PlayerFile(), saved);
  const auto [status, total] = BuyInChild(0);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(Saved(), std::make_pair(kStartCoins - 100, 1));
  ASSERT_GT(total, 10);

  for (long killAt = 1; killAt <= total; ++killAt) {
    SCOPED_TRACE(killAt);
    std::filesystem::copy_file(saved, PlayerFile(), std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(DataDir() / "database.db-journal");
    ASSERT_EQ(BuyInChild(killAt).first, 42);
    const auto after = Saved();
    EXPECT_TRUE(after == std::make_pair(kStartCoins, 0) || after == std::make_pair(kStartCoins - 100, 1))
        << "coins " << after.first << ", progress " << after.second;
  }
  std::filesystem::copy_file(saved, PlayerFile(), std::filesystem::copy_options::overwrite_existing);
  EXPECT_EQ(DumpDatabase(PlayerFile()), before);
}

TEST_F(ShopPurchaseTest, TooFewCoinsBuyNothingAndAFailedWriteKeepsTheCachedCoinsTrue) {
  PlayerDataService::GetInstance().UpdatePlayerCoin(99 - kStartCoins);
  auto& shop = ShopDataService::GetInstance(0);
  EXPECT_FALSE(shop.BuyShopItemWithCoins(kStar));
  EXPECT_EQ(PlayerDataService::GetInstance().GetPlayerCoin(), 99);
  EXPECT_EQ(shop.GetShopItem(kStar)->buyProgress, 0);

  // The item's write fails after the coins were taken: both are rolled back, and the coins the
  // game shows come from the database again.
  PlayerDataService::GetInstance().UpdatePlayerCoin(1);
  Sql("CREATE TRIGGER refuse BEFORE UPDATE ON ShopItem BEGIN SELECT RAISE(ABORT, 'disk trouble'); END");
  EXPECT_THROW(shop.BuyShopItemWithCoins(kStar), std::exception);
  EXPECT_EQ(PlayerDataService::GetInstance().GetPlayerCoin(), 100);
  EXPECT_EQ(shop.GetShopItem(kStar)->buyProgress, 0);
}

}  // namespace
}  // namespace Testing
