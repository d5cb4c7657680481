// Dumbbell stacks on a bare placement area: the grid, the colours and the respawn waits.
#include <algorithm>
#include <set>

#include "WorldFixture.h"
#include "content/world/WorldTemplates.h"
#include "core/EndGameManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "world/CollectibleItemController.h"
#include "world/CollectibleItemGenerator.h"
#include "world/MultiplierGateController.h"
#include "world/RaceRoster.h"

namespace {

using namespace Testing;
using Selvarin::Game::World::CollectibleItemController;
using Selvarin::Game::World::CollectibleItemGenerator;
using Selvarin::Game::World::DumbbellColor;
using Selvarin::Game::World::MultiplierGateController;
using Selvarin::Game::World::MultiplierGateType;
using Selvarin::Game::World::RaceRoster;
using Selvarin::Game::World::RacerColor;

// Racers standing on floors, as the run would report them.
class FixedRoster final : public RaceRoster {
 public:
  void GetRacers(std::vector<RacerColor>& out) const override {
    out.clear();
    for (size_t i = 0; i < colors.size(); ++i) out.push_back({&colors[i], floors[i], 1, i == 0});
  }
  int PlayerColorId() const override { return colors.empty() ? -1 : colors[0].ColorId; }
  bool IsRewardVideoReady() const override { return false; }
  std::vector<DumbbellColor> colors;
  std::vector<int> floors;
};

class DumbbellTest : public WorldTest {
 protected:
  DumbbellTest() {
    CreateMapScene();
    RaceRoster::SetCurrent(&roster);
  }
  ~DumbbellTest() override { RaceRoster::SetCurrent(nullptr); }

  // A generator of floor `floor` (of the given size) over an area of width x depth.
  CollectibleItemGenerator& Generator(float size, float width, float depth, int floor = 1) {
    while (levelData->platformDetails.size() <= static_cast<size_t>(floor)) levelData->platformDetails.emplace_back();
    levelData->platformDetails[static_cast<size_t>(floor)].size = size;
    auto& engine = Platform::Engine::Current();
    engine.BeginConstruction();
    Platform::Object& o = Scene().CreateObject("Generator");
    auto& g = o.AddComponent<CollectibleItemGenerator>();
    Platform::Object& area = Scene().CreateObject("Area", &o.GetTransform());
    auto& box = area.AddComponent<Platform::BoxCollider>(Platform::Vec3(width, 1, depth));
    box.SetTrigger(true);
    g.placeToCreate = box;
    g.stackTemplate = Platform::Templates::Find(Content::kStackTemplate);
    g.floorNumber = floor;
    engine.EndConstruction();
    return g;
  }

  void Racers(std::vector<int> colors, std::vector<int> floors) {
    roster.colors.clear();
    for (int c : colors) roster.colors.push_back({.ColorId = c});
    roster.floors = std::move(floors);
  }

  // Seconds from a collection until the dumbbell can be collected again (40 at most).
  double SecondsUntilBack(CollectibleItemController& item) {
    const double start = Platform::Time::Now();
    for (int i = 0; i < 60 * 40 && !item.IsActivated(); ++i) RunFrames(1);
    return Platform::Time::Now() - start;
  }

  FixedRoster roster;
};

TEST_F(DumbbellTest, TheGridFollowsTheFloorSizeAndTheArea) {
  Racers({0}, {1});
  struct Case {
    float size, width, depth;
    float density;
    int rows, columns;
  } cases[] = {{1, 40, 60, 0.7f, 7, 10}, {5, 40, 60, 0.5f, 5, 7}, {1, 36, 52, 0.7f, 6, 9}};
  for (const Case& c : cases) {
    auto& g = Generator(c.size, c.width, c.depth);
    g.Generate();
    EXPECT_FLOAT_EQ(g.Density(), c.density);
    EXPECT_EQ(g.RowCount(), c.rows);
    EXPECT_EQ(g.ColumnCount(), c.columns);
    ASSERT_EQ(g.Items().size(), static_cast<size_t>(c.rows * c.columns));
    // Row-major, first stack on the area's low corner, last row and column at the far side.
    const auto first = g.Items().front()->GetTransform().Parent()->Parent()->Position();
    const auto last = g.Items().back()->GetTransform().Parent()->Parent()->Position();
    EXPECT_NEAR(first.x, -c.width / 2, 1e-3);
    EXPECT_NEAR(first.z, -c.depth / 2, 1e-3);
    const auto stack = g.Items().front()->GetObject().GetComponent<Platform::Collider>()->Bounds().Size() / 1.5f;
    EXPECT_NEAR(last.x, c.width / 2 - stack.x, 0.05);
    EXPECT_NEAR(last.z, c.depth / 2 - stack.z, 0.05);
    EXPECT_FLOAT_EQ(first.y, 0.6f);
    g.GetObject().Destroy();
  }
}

// The stacks built while the level loads fill the grid the area holds when the floor is
// reached, even if the area changed in between: fresh ones make up a shortfall, spare ones go.
TEST_F(DumbbellTest, AFloorBuiltAheadFillsTheGridItsAreaHoldsWhenReached) {
  Racers({0}, {1});
  struct Case {
    float widthAtReach;
    size_t stacks;
  } cases[] = {{40, 70}, {20, 30}, {60, 100}};  // 7 x 10 at load, then 3 x 10 and 10 x 10
  for (const Case& c : cases) {
    auto& g = Generator(1, 40, 60);
    RunFrames(1);
    ASSERT_EQ(g.PrebuiltCount(), 70u);
    auto* area = static_cast<Platform::BoxCollider*>(g.placeToCreate.Get());
    area->SetSize(Platform::Vec3(c.widthAtReach, 1, 60));
    g.Generate();
    RunFrames(1);
    EXPECT_EQ(g.PrebuiltCount(), 0u);
    ASSERT_EQ(g.Items().size(), c.stacks);
    EXPECT_EQ(area->GetTransform().ChildCount(), c.stacks) << "no spare stack is left lying asleep";
    for (const auto& item : g.Items()) {
      ASSERT_TRUE(item);
      EXPECT_TRUE(item->IsActivated());
      EXPECT_TRUE(item->GetTransform().Parent()->Parent()->GetObject().ActiveInHierarchy());
    }
    g.GetObject().Destroy();
    RunFrames(1);
  }
}

TEST_F(DumbbellTest, AnAreaTooSmallForTwoRowsGetsWhatFitsWithoutFailing) {
  Racers({0}, {1});
  auto& g = Generator(1, 6, 60);
  g.Generate();
  EXPECT_EQ(g.RowCount(), 1);
  EXPECT_EQ(g.Items().size(), 10u);
  auto& empty = Generator(1, 2, 2);
  empty.Generate();
  EXPECT_TRUE(empty.Items().empty());
}

TEST_F(DumbbellTest, StacksShowOnlyInTheColoursOfTheRacersOnTheFloor) {
  // Four racers in the run, two of them on floor 1: about half the stacks show.
  Racers({0, 1, 2, 3}, {1, 1, 0, 2});
  auto& g = Generator(1, 40, 60);
  g.Generate();
  int shown = 0;
  for (auto& item : g.Items()) {
    const bool visible = item->GetTransform().Parent()->Parent()->GetObject().ActiveSelf();
    if (!visible) continue;
    ++shown;
    EXPECT_TRUE(item->DumbbellColor.ColorId == 0 || item->DumbbellColor.ColorId == 1);
    EXPECT_FLOAT_EQ(item->waitBeforeRespawn, 2);
  }
  EXPECT_GT(shown, 20);
  EXPECT_LT(shown, 50);
  EXPECT_EQ(g.NumberOfPlayersInFloor(), 2);

  // Nobody left on the floor: nothing changes, only the count is kept.
  const int before = g.Items()[0]->DumbbellColor.ColorId;
  Racers({0, 1, 2, 3}, {2, 2, 0, 2});
  g.RefreshColors();
  EXPECT_EQ(g.NumberOfPlayersInFloor(), 0);
  EXPECT_EQ(g.Items()[0]->DumbbellColor.ColorId, before);

  // One racer comes back alone: it waits 11 s for its dumbbells.
  Racers({0, 1, 2, 3}, {2, 1, 0, 2});
  g.RefreshColors();
  for (auto& item : g.Items())
    if (item->GetTransform().Parent()->Parent()->GetObject().ActiveSelf()) {
      EXPECT_EQ(item->DumbbellColor.ColorId, 1);
      EXPECT_FLOAT_EQ(item->waitBeforeRespawn, 11);
    }
}

TEST_F(DumbbellTest, FloorZeroPaintsSquaresOfOneColour) {
  Racers({0, 1, 2}, {0, 0, 0});
  auto& g = Generator(1, 40, 60, 0);
  g.chanceToMakeSameRectangle = 1;  // every square position painted
  g.Generate();
  // Squares start every 3 stacks while the square still leaves a row and a column after it.
  for (int r : {0, 3})
    for (int c : {0, 3, 6}) {
      const int color = g.Items()[static_cast<size_t>(r * 10 + c)]->DumbbellColor.ColorId;
      for (int i = r; i < r + 3; ++i)
        for (int j = c; j < c + 3; ++j)
          EXPECT_EQ(g.Items()[static_cast<size_t>(i * 10 + j)]->DumbbellColor.ColorId, color) << i << "," << j;
    }
}

TEST_F(DumbbellTest, ACollectedDumbbellComesBackAfterItsWaitsInAColourOfTheFloor) {
  Racers({4}, {1});
  auto& g = Generator(1, 20, 20);
  g.Generate();
  ASSERT_GE(g.Items().size(), 6u);
  auto& a = *g.Items()[0];
  a.waitBeforeRespawn = 2;
  a.GoToPlayer({}, 1);  // no collector: hidden 4 s, then 2 s and 2 s more
  EXPECT_FALSE(a.IsActivated());
  a.GoToPlayer({}, 1);  // collected at most once per appearance
  EXPECT_NEAR(SecondsUntilBack(a), 8, 0.05);
  EXPECT_EQ(a.DumbbellColor.ColorId, 4);

  // With a collector and 11 s: back 13 s (and a poll) after the last part has arrived.
  Platform::Object& collector = Scene().CreateObject("Collector");
  auto& b = *g.Items()[1];
  b.waitBeforeRespawn = 11;
  b.GoToPlayer(collector, 1);
  const double back = SecondsUntilBack(b);
  EXPECT_GE(back, 0.2 + 0.2 + 13);
  EXPECT_LE(back, 0.2 + 0.8 + 1.75 + 0.2 + 13 + 0.1);

  // The collector gone while the parts wait to fly: each ends as its wait ends, without a flight,
  // and the dumbbell still comes back 13 s later (plus a poll).
  Platform::Object& leaving = Scene().CreateObject("Leaving");
  auto& e = *g.Items()[4];
  e.waitBeforeRespawn = 11;
  e.GoToPlayer(leaving, 1);
  RunFrames(15);  // the burst has started, no part flies before 0.2 s after it
  leaving.Destroy();
  const double eBack = SecondsUntilBack(e);
  EXPECT_GE(eBack, 13);
  EXPECT_LE(eBack, 0.75 + 0.2 + 13 + 0.05) << "no part flew after its target was gone";

  // On a gem level a collected dumbbell stays gone.
  auto& gem = *g.Items()[5];
  gem.isGemLevel = true;
  gem.GoToPlayer({}, 1);
  EXPECT_GT(SecondsUntilBack(gem), 30);

  // A neutral dumbbell without haveSameColor never comes back; nor does one after the run.
  auto& c = *g.Items()[2];
  c.SetColor({.ColorId = -1}, true);
  c.GoToPlayer({}, 1);
  EXPECT_GT(SecondsUntilBack(c), 30);
  auto& end = Scene().CreateObject("End").AddComponent<Selvarin::Game::Managers::EndGameManager>();
  auto& d = *g.Items()[3];
  d.GoToPlayer({}, 1);
  end.EndGame(true);
  EXPECT_GT(SecondsUntilBack(d), 30);
}

TEST_F(DumbbellTest, AColourOutsideThePaletteShowsGreyAndColourMarksFollowTheSetting) {
  Racers({0}, {1});
  auto& g = Generator(1, 12, 12);
  g.Generate();
  auto& item = *g.Items()[0];
  item.Initialize({}, {Platform::Color(1, 0, 0, 1), Platform::Color(0, 0, 1, 1)});
  item.SetColor({.ColorId = 99}, false);
  EXPECT_EQ(item.meshRenderer->GetMaterialInstance(0).color, Platform::Color(0.5f, 0.5f, 0.5f, 1));
  item.SetColor({.ColorId = 1}, false);
  EXPECT_EQ(item.meshRenderer->GetMaterialInstance(0).color, Platform::Color(0, 0, 1, 1));
  EXPECT_FALSE(item.markRenderer) << "colour marks are off by default";

  Platform::Engine::Current().GetSettings().SetInt("colour_marks", 1);
  item.SetColor({.ColorId = 1}, false);
  EXPECT_TRUE(item.markRenderer->GetObject().ActiveSelf());
  EXPECT_EQ(item.markRenderer->GetMesh(), item.markMeshes[1]);
  item.SetColor({.ColorId = 9}, false);
  EXPECT_EQ(item.markRenderer->GetMesh(), item.markMeshes[1]) << "shapes repeat after eight colours";
  item.SetColor({.ColorId = -1}, true);
  EXPECT_FALSE(item.markRenderer->GetObject().ActiveSelf()) << "neutral dumbbells carry no mark";
}

TEST(MultiplierGateChoice, PositiveGatesFollowThePlayersLevel) {
  Platform::Random::Seed(3);
  struct Case {
    int level;
    std::set<int> multiplyCounts;  // empty: no Multiply gate at all
  } cases[] = {{5, {2, 3, 4}}, {12, {2, 3}}, {20, {2}}, {24, {2}}, {25, {}}};
  for (const Case& c : cases) {
    std::set<int> seen;
    int plus = 0;
    for (int i = 0; i < 400; ++i) {
      const auto g = Selvarin::Game::World::ChooseMultiplierGate(c.level, c.level + 4, false, 1, 0.5f);
      if (g.type == MultiplierGateType::Multiply) seen.insert(g.count);
      if (g.type == MultiplierGateType::Plus) {
        ++plus;
        EXPECT_GE(g.count, 4 + 1);  // the gap to the strongest racer, plus 1 to 4
        EXPECT_LE(g.count, 4 + 4);
        EXPECT_FALSE(g.showAd) << "no video icon without a video ready";
      }
      EXPECT_TRUE(g.type == MultiplierGateType::Multiply || g.type == MultiplierGateType::Plus);
    }
    EXPECT_EQ(seen, c.multiplyCounts) << "level " << c.level;
    EXPECT_GT(plus, 0);
  }
}

TEST_F(DumbbellTest, NoFifthGateStandsWhileFourDo) {
  Platform::Templates::Register("Test Gate", [](Platform::Object& root) { root.AddComponent<MultiplierGateController>(); });
  Racers({0, 1}, {1, 1});
  auto& g = Generator(1, 40, 60);
  g.multiplierGateTemplate = Platform::Templates::Find("Test Gate");
  g.Generate();
  RunFrames(60 * 200);
  std::vector<MultiplierGateController*> gates;
  for (auto& o : Scene().Objects())
    if (auto* gate = o->GetComponent<MultiplierGateController>()) gates.push_back(gate);
  EXPECT_EQ(gates.size(), 4u);
  EXPECT_EQ(g.multiplierGateCount, 4);
  for (auto* gate : gates) {
    const auto p = gate->GetTransform().Position();
    EXPECT_FLOAT_EQ(p.y, 0.5f);
    EXPECT_LE(std::abs(p.x), 20);
    EXPECT_LE(std::abs(p.z), 30);
  }
  // The player elsewhere: no more gates here, even after one is gone.
  --g.multiplierGateCount;
  Racers({0, 1}, {2, 1});
  RunFrames(60 * 150);
  int after = 0;
  for (auto& o : Scene().Objects())
    if (o->GetComponent<MultiplierGateController>()) ++after;
  EXPECT_EQ(after, 4);
}

}  // namespace
