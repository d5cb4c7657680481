/*
 * Builds a floor's two wall rows and takes the floor's measures from its plane's box collider.
 * Both rows start at a marker and run towards higher x, alternating wall pieces with openings.
 * CreateExitWalls returns its openings in the form CreateEntranceWalls accepts, which lets the
 * facing rows of two floors match. The markers, plane, collider and dumbbell generator must be set
 * before the methods that use them, which otherwise throw.
 */
#include "world/PlatformController.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "platform/core/Object.h"
#include "platform/physics/Collider.h"
#include "world/CollectibleItemGenerator.h"
#include "world/WorldUtility.h"

namespace Selvarin::Game::World {

namespace {

using Platform::Vec3;

// The engine's approximate float equality: relative 1e-6, never tighter than 8 x the smallest float.
bool Approximately(float a, float b) {
  // The lower limit matters near zero: for two zeros the relative part is 0, and the strict
  // comparison below would call them unequal.
  const float tolerance = std::max(1e-6f * std::max(std::abs(a), std::abs(b)),
                                   std::numeric_limits<float>::min() * 8.0f);
  return std::abs(b - a) < tolerance;
}

Vec3 MarkerPosition(const Platform::Ref<Platform::Object>& marker, const char* what) {
  if (!marker) throw std::logic_error(std::string("Floor has no ") + what + " marker");
  return marker->GetTransform().Position();
}

}  // namespace

// Doors must come in rising x order, since each wall runs from the end of the last opening to the
// start of the next. From x = 0 with width 20 and a door from 8 to 12, the walls are 8 wide,
// centred at 4 and 16. With no doors a single wall spans the width.
void PlatformController::CreateEntranceWalls(const std::vector<BridgeDoorDetail>& doors) {
  const Vec3 start = MarkerPosition(entranceWallStart, "entrance wall start");
  const float width = GetWidth();
  float a = start.x;
  float passed = 0;
  for (const BridgeDoorDetail& door : doors) {
    const float w = door.startPosition.x - a;
    CreateWall(w, Vec3(a + w / 2, start.y, start.z));
    passed += w + (door.endPosition.x - door.startPosition.x);
    a = door.endPosition.x;
  }
  const float rest = width - passed;
  CreateWall(rest, Vec3(a + rest / 2, start.y, start.z));
}

std::vector<BridgeDoorDetail> PlatformController::CreateExitWalls(
    const std::vector<Database::Tables::BridgeDetail>& bridges, float sideMargin) {
  const Vec3 start = MarkerPosition(exitWallStart, "exit wall start");
  const auto n = static_cast<float>(bridges.size());
  float sum = 0;
  // The numeric value of bridgeType is also the width of its opening.
  for (const auto& b : bridges) sum += static_cast<float>(b.bridgeType);
  const float free = GetWidth() - sum;
  float inner, side;
  if (bridges.size() == 1 || Approximately(sideMargin, 1)) {
    // A single bridge has no inner gap, so the margin is ignored and the opening lands in the
    // middle.
    inner = side = free / (n + 1);
  } else {
    // Two side gaps and n - 1 inner gaps must fill the free width. With 14 free, two bridges and a
    // margin of 2, inner is 14 / 5 = 2.8 and side is 5.6, and 5.6 + 2.8 + 5.6 = 14.
    inner = free / (2 * sideMargin + n - 1);
    side = inner * sideMargin;
  }

  std::vector<BridgeDoorDetail> doors;
  doors.reserve(bridges.size());
  float x = start.x;
  for (size_t i = 0; i < bridges.size(); ++i) {
    const float gap = i == 0 ? side : inner;
    CreateWall(gap, Vec3(x + gap / 2, start.y, start.z));
    x += gap;
    const float size = static_cast<float>(bridges[i].bridgeType);
    BridgeDoorDetail& door = doors.emplace_back();
    door.startPosition = Vec3(x, start.y, start.z);
    door.endPosition = Vec3(x + size, start.y, start.z);
    door.middlePosition = (door.startPosition + door.endPosition) * 0.5f;
    x += size;
  }
  CreateWall(side, Vec3(x + side / 2, start.y, start.z));
  return doors;
}

void PlatformController::SetFloorNumber(int floor) {
  if (!collectibleItemGenerator) throw std::logic_error("Floor \"" + GetObject().Name() + "\" has no dumbbell generator");
  collectibleItemGenerator->SetFloorNumber(floor);
}

Platform::Object& PlatformController::GetPlane() const {
  if (!plane) throw std::logic_error("Floor \"" + GetObject().Name() + "\" has no plane");
  return *plane;
}

// The world bounds already carry the floor's scale; scaling them again would space scaled
// floors further apart than their bridges reach and run the wall rows past the floor's side.
float PlatformController::GetHeight() const {
  const Platform::Bounds b = PlaneCollider().Bounds();
  return b.Max().z - b.Min().z;
}

float PlatformController::GetWidth() const {
  const Platform::Bounds b = PlaneCollider().Bounds();
  return b.Max().x - b.Min().x;
}

Platform::BoxCollider& PlatformController::PlaneCollider() const {
  auto* collider = GetPlane().GetComponent<Platform::BoxCollider>();
  if (!collider) throw std::logic_error("The plane of floor \"" + GetObject().Name() + "\" has no box collider");
  return *collider;
}

// The wall becomes a child of the floor and is kept in generatedWalls, where PaintLevelTheme finds
// it. Only its x scale changes; the template's height and depth scales stay.
void PlatformController::CreateWall(float width, const Vec3& centre) {
  Platform::Object& wall = Platform::Templates::Instantiate(aroundCube, &GetTransform());
  generatedWalls.emplace_back(wall);
  wall.GetTransform().SetLocalScale(SelvarinKit::Utility::GameUtility::DistanceToScale(wall, width, false));
  wall.GetTransform().SetPosition(centre);
}

}  // namespace Selvarin::Game::World
