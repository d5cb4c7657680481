#pragma once
// The component of every floor: the wall rows at its near and far edges, with openings where
// the bridges meet the floor, and the floor's measures.
#include <vector>

#include "persistence/Tables.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Templates.h"
#include "world/BridgeDoorDetail.h"

namespace Platform {
class BoxCollider;
class Object;
}  // namespace Platform

namespace Selvarin::Game::World {

class CollectibleItemGenerator;

class PlatformController : public Platform::Component {
 public:
  /// Near-edge wall row with an opening for each door of the previous floor's exit row.
  void CreateEntranceWalls(const std::vector<BridgeDoorDetail>& doors);
  /// Far-edge wall row with one opening per bridge; returns the openings in bridge order.
  std::vector<BridgeDoorDetail> CreateExitWalls(const std::vector<Database::Tables::BridgeDetail>& bridges,
                                                float sideMargin);
  /// Tells the floor's dumbbell generator which floor it fills.
  void SetFloorNumber(int floor);
  /// The walkable plane.
  Platform::Object& GetPlane() const;
  /// Depth of the plane's box collider in the world, times the floor's own z scale.
  float GetHeight() const;
  /// Width of the plane's box collider in the world, times the floor's own x scale.
  float GetWidth() const;

  Platform::Ref<Platform::Object> plane;
  Platform::Ref<CollectibleItemGenerator> collectibleItemGenerator;
  Platform::TemplateId aroundCube;
  Platform::Ref<Platform::Object> exitWallStart;      // low-x end of the far wall row
  Platform::Ref<Platform::Object> entranceWallStart;  // low-x end of the near wall row
  Platform::Ref<Platform::Object> building;
  std::vector<Platform::Ref<Platform::Object>> generatedWalls;

 private:
  Platform::BoxCollider& PlaneCollider() const;
  void CreateWall(float width, const Platform::Vec3& centre);
};

}  // namespace Selvarin::Game::World
