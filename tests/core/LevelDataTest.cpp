// The layout registry: tuning from the game data, theme painting, and turbo reservations.
#include "persistence/MainDataService.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "world/BridgeCube.h"
#include "world/FinishStageController.h"
#include "world/PlatformController.h"
#include "world/WorldFixture.h"

namespace Testing {
namespace {

using Platform::Color;
using Platform::MeshRenderer;

// Reads the colour from the object's own material list. A slot that does not exist throws from
// at(), so a missing material fails the test instead of reading past the list.
Color ColorOf(const Platform::Object& o, size_t slot = 0) { return o.GetComponent<MeshRenderer>()->Materials().at(slot)->color; }

Tables::GameTheme CurrentTheme() { return Selvarin::Database::MainDataService::GetInstance(0).GetGameTheme(); }

TEST_F(WorldTest, TheRegistryTakesItsGrowthTuningFromTheGameData) {
  // Written before the scene is created, because the registry has taken its values by the time
  // CreateMapScene returns.
  Sql("UPDATE GameData SET DumbbellPerLevel = 9, ScalePerLevel = 0.2, MaxLevel = 8");
  CreateMapScene();
  EXPECT_EQ(levelData->dumbbellPerLevel, 9);
  EXPECT_FLOAT_EQ(levelData->scalePerLevel, 0.2f);
  EXPECT_EQ(levelData->maxLevel, 8);
  EXPECT_EQ(LevelData::GetInstance(), levelData);
}

// Walks the floors, bodyguard cubes and finish stage, and compares each painted part with the
// theme row read from the database.
TEST_F(WorldTest, WhenTheSceneStartsTheLevelIsPaintedInItsThemesColours) {
  CreateMapScene(true);
  RunFrames(1);
  const Tables::GameTheme theme = CurrentTheme();
  // If both colours were equal, a floor painted with the wall colour would pass unseen.
  ASSERT_NE(theme.floorColor, theme.wallColor);
  for (const auto& floor : levelData->platformDetails) {
    EXPECT_EQ(ColorOf(floor.floor->GetObject()), theme.floorColor);
    // An empty list would let the loop below pass without checking a single wall.
    ASSERT_FALSE(floor.platformController->generatedWalls.empty());
    for (const auto& wall : floor.platformController->generatedWalls) EXPECT_EQ(ColorOf(*wall), theme.wallColor);
    EXPECT_EQ(ColorOf(*floor.platformController->building), theme.buildingColor);
  }
  // The first cube's trim is the reference for the others: it has to be the same on each cube and
  // differ from the wall colour.
  const Color trim = ColorOf(*levelData->bodyGuardCubes.front()->aroundWall, 0);
  for (const auto& cube : levelData->bodyGuardCubes) {
    EXPECT_EQ(ColorOf(*cube->aroundWall, 1), theme.wallColor);
    EXPECT_EQ(ColorOf(*cube->aroundWall, 0), trim);  // only the second material is the wall
    EXPECT_NE(trim, theme.wallColor);
    EXPECT_EQ(ColorOf(*cube->upperWall), theme.wallColor);
  }
  const auto& finish = *levelData->finishStageController;
  for (const auto& part : finish.floorsToChangeColor)
    for (const auto& material : part->GetComponent<MeshRenderer>()->Materials()) EXPECT_EQ(material->color, theme.floorColor);
  for (const auto& wall : finish.wallsToChangeColor) EXPECT_EQ(ColorOf(*wall), theme.wallColor);
  EXPECT_EQ(ColorOf(*finish.buildingToChangeColor), theme.buildingColor);

  // Each floor's paint stays its own: the templates' shared materials are not touched.
  const auto& plane = *levelData->platformDetails[0].floor->GetObject().GetComponent<MeshRenderer>();
  const auto& other = *levelData->platformDetails[1].floor->GetObject().GetComponent<MeshRenderer>();
  // Compares the material pointers, not the colours, since both floors have the same colour. One
  // shared material would pass the colour checks above.
  EXPECT_NE(plane.Materials()[0].get(), other.Materials()[0].get());
}

TEST_F(WorldTest, AGemLevelKeepsTheColoursItsSceneWasMadeWith) {
  // Changes the stage type before the scene exists, so the start of the scene already sees a gem
  // stage.
  Sql("UPDATE Stage SET StageType = 0 WHERE LevelId = 1 AND StageNumber = 1");
  CreateMapScene(true);
  RunFrames(2);
  const Tables::GameTheme theme = CurrentTheme();
  EXPECT_EQ(ColorOf(levelData->platformDetails[0].floor->GetObject()), Color(1));
  EXPECT_NE(ColorOf(*levelData->platformDetails[0].platformController->generatedWalls[0]), theme.wallColor);
  EXPECT_NE(ColorOf(*levelData->bodyGuardCubes[0]->aroundWall, 1), theme.wallColor);
}

// Bridge 1 is reserved at 0 s and again at 3 s. It is still busy at 7.5 s, 4.5 s into the second
// reservation, and free at 10.5 s, 7.5 s into it. The second call must therefore extend the time,
// and the end of the first must not free the bridge.
TEST_F(WorldTest, ABridgeReservedTwiceStaysBusyUntilTheSecondReservationEnds) {
  CreateMapScene();
  EXPECT_TRUE(levelData->IsTurboModeBridgeFree(1));
  levelData->SetTurboModeBusyBridge(1);
  EXPECT_FALSE(levelData->IsTurboModeBridgeFree(1));
  // Reservations are kept per bridge, so its neighbour stays free.
  EXPECT_TRUE(levelData->IsTurboModeBridgeFree(0));
  RunFrames(3 * 60);
  levelData->SetTurboModeBusyBridge(1);
  RunFrames(4 * 60 + 30);  // 7.5 s after the first reservation
  EXPECT_FALSE(levelData->IsTurboModeBridgeFree(1));
  RunFrames(3 * 60);  // 10.5 s: the second one has ended too
  EXPECT_TRUE(levelData->IsTurboModeBridgeFree(1));
}

}  // namespace
}  // namespace Testing
