// The gem level's coin boxes: the generator's waves and places, and a box's pay-out.
#include <map>

#include "analytics/AnalyticsData.h"
#include "content/world/WorldTemplates.h"
#include "persistence/PlayerDataService.h"
#include "platform/core/Object.h"
#include "platform/core/Templates.h"
#include "platform/physics/Collider.h"
#include "ui/GameCanvasManager.h"
#include "world/CoinBoxController.h"
#include "world/WorldFixture.h"

namespace {

using namespace Testing;
using Selvarin::Game::World::CoinBoxController;
using Selvarin::Game::World::CoinBoxGenerator;

class CoinBoxTest : public WorldTest {
 protected:
  CoinBoxTest() {
    CreateMapScene();
    Scene().CreateObject("Canvases").AddComponent<Selvarin::Game::UI::GameCanvasManager>();
    // Both values are static and outlive a test, so the fixture sets them before each one; the
    // coin sum has to start at 0 for the pay-out check.
    Selvarin::Analytics::SelvarinAnalyticsData::IsGemLevel = true;
    Selvarin::Analytics::AnalyticsData::GemLevelCoins = 0;
  }
  ~CoinBoxTest() override { Selvarin::Analytics::SelvarinAnalyticsData::Clear(); }

  // A generator with `places` places in a row, filling `perWave` a wave.
  CoinBoxGenerator& Generator(int places, int perWave) {
    Platform::Object& root = Scene().CreateObject("Coin Box Generator");
    auto& g = root.AddComponent<CoinBoxGenerator>();
    g.boxTemplate = Platform::Templates::Find(Content::kCoinBoxTemplate);
    g.generationCount = perWave;
    for (int i = 0; i < places; ++i) {
      Platform::Object& place = Scene().CreateObject("Place", &root.GetTransform());
      // Forty places to a row, 3 units apart: place 85 stands at x = 15, z = 6.
      place.GetTransform().SetLocalPosition(Platform::Vec3(3.0f * static_cast<float>(i % 40), 0, 3.0f * static_cast<float>(i / 40)));
      place.AddComponent<Platform::BoxCollider>(Platform::Vec3(1)).SetEnabled(false);
      placeObjects.push_back(&place);
    }
    return g;
  }
  static CoinBoxController& Box(const Platform::Ref<Platform::Object>& o) { return *o->GetComponent<CoinBoxController>(); }

  // Kept in creation order and not owned; an index here matches the generator's own place number.
  std::vector<Platform::Object*> placeObjects;
};

TEST_F(CoinBoxTest, TheFirstWaveTakesPlacesFromSixteenOnAndSizesComeSixThreeOne) {
  // The first wave passes over the 16 places in front, so 3000 boxes need 3016 places.
  auto& g = Generator(16 + 3000, 3000);
  g.Generate();
  ASSERT_EQ(g.CreatedBoxes().size(), 3000u);
  std::map<int, int> sizes;
  for (size_t i = 0; i < g.CreatedBoxes().size(); ++i) {
    const auto& box = g.CreatedBoxes()[i];
    EXPECT_EQ(&box->GetTransform().Parent()->GetObject(), placeObjects[16 + i]) << "box " << i;
    const int size = Box(box).Size();
    ++sizes[size];
    EXPECT_EQ(Box(box).coinPackSize, 50 * size);
  }
  // The tolerances are a little over three standard deviations: for a share of 0.6 over 3000
  // draws, one is about 0.009.
  EXPECT_NEAR(sizes[1] / 3000.0, 0.6, 0.03);
  EXPECT_NEAR(sizes[2] / 3000.0, 0.3, 0.03);
  EXPECT_NEAR(sizes[3] / 3000.0, 0.1, 0.02);
  EXPECT_EQ(sizes.size(), 3u);
}

TEST_F(CoinBoxTest, AFullFloorWaitsThreeSecondsAndABurstBoxPaysOnceAndFreesItsPlace) {
  // The first wave exactly fills places 16 to 18; the waves after it have to use the 16 in front.
  auto& g = Generator(19, 3);
  const int coins = Selvarin::Database::PlayerDataService::GetInstance(0).GetPlayerCoin();
  g.Generate();
  EXPECT_EQ(g.CreatedBoxes().size(), 3u);
  RunFrames(60 * 6 + 5);  // five more waves of three: 18, then the last free place
  ASSERT_EQ(g.CreatedBoxes().size(), 19u);
  RunFrames(60 * 5);
  EXPECT_EQ(g.CreatedBoxes().size(), 19u) << "no place is free";

  CoinBoxController& box = Box(g.CreatedBoxes()[4]);
  box.ExplodeAndCollect();
  box.ExplodeAndCollect();
  EXPECT_EQ(Selvarin::Database::PlayerDataService::GetInstance(0).GetPlayerCoin(), coins + box.coinPackSize) << "paid once";
  EXPECT_EQ(Selvarin::Analytics::AnalyticsData::GemLevelCoins, box.coinPackSize);
  // Two more places free: a wave that fills all three it makes keeps the 1 s pace.
  Box(g.CreatedBoxes()[5]).ExplodeAndCollect();
  Box(g.CreatedBoxes()[6]).ExplodeAndCollect();
  int waited = 0;
  while (g.CreatedBoxes().size() < 22u && waited < 60 * 4) RunFrames(1), ++waited;
  // The list keeps burst boxes, so it counts every box made: 19 plus 3 for the freed places,
  // although there are only 19 places to stand on.
  EXPECT_EQ(g.CreatedBoxes().size(), 22u) << "the freed places take boxes again";
  EXPECT_LE(waited, 60 * 3 + 1) << "a full floor is looked at again every 3 s";
  // The last wave found room for all three boxes, so the next one comes after about 60 frames;
  // after a wave that fell short the wait would be 180.
  Box(g.CreatedBoxes()[7]).ExplodeAndCollect();
  waited = 0;
  while (g.CreatedBoxes().size() == 22u && waited < 60 * 4) RunFrames(1), ++waited;
  EXPECT_NEAR(waited, 60, 2);
}

TEST_F(CoinBoxTest, ABoxCannotBeBurstBeforeItHasAppeared) {
  auto& g = Generator(19, 3);
  g.Generate();
  CoinBoxController& box = Box(g.CreatedBoxes()[0]);
  box.ExplodeAndCollect();
  EXPECT_FALSE(box.IsExploding());
  // Six frames are exactly 0.1 s; the seventh keeps the check off the boundary.
  RunFrames(7);  // 0.1 s
  box.ExplodeAndCollect();
  EXPECT_TRUE(box.IsExploding());
}

TEST_F(CoinBoxTest, AGeneratorWithTooFewPlacesStopsAtItsFirstWave) {
  auto& g = Generator(18, 3);
  g.Generate();  // places 16 and 17, then a logged range error ends the waves
  // Three seconds cover both the 1 s pace and the 3 s retry, so a count still at 2 shows that no
  // further wave came.
  RunFrames(180);
  EXPECT_EQ(g.CreatedBoxes().size(), 2u);
}

}  // namespace
