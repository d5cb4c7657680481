#pragma once
// The dumbbell generator of a floor: lays a grid of stacks over the floor's placement area when
// the floor is first reached, and recolours them whenever the racers on the floor change, so
// only stacks in the colours of the racers standing here show. On floor 0 it also paints
// squares of one colour, so each racer finds a cluster of its own.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Templates.h"
#include "world/DumbbellColor.h"
#include "world/RaceRoster.h"

namespace Platform {
class Collider;
}

namespace Selvarin::Game::World {

class CollectibleItemController;

class CollectibleItemGenerator : public Platform::Component {
 public:
  /// The floor this generator fills.
  void SetFloorNumber(int floor) { floorNumber = floor; }
  /// Lays out the stacks and colours them; once per generator (later calls are ignored).
  void Generate();
  /// Stacks built ahead for Generate, not yet in play.
  size_t PrebuiltCount() const { return _prebuilt.size(); }
  /// Multiplier gates built ahead, not yet placed.
  size_t PrebuiltGateCount() const { return _asleepGates.size(); }
  /// Recolours this floor's dumbbells when the number of racers on it has changed.
  void RefreshColors();
  /// The colour of every racer of the run, in id order (empty without a running level).
  static std::vector<const DumbbellColor*> GetAllColors();
  /// The colours of the racers standing on this floor.
  std::vector<const DumbbellColor*> GETAvailableColors() const;

  bool IsGenerated() const { return _generated; }
  int RowCount() const { return _rowCount; }
  int ColumnCount() const { return _columnCount; }
  float Density() const { return _density; }
  int NumberOfPlayersInFloor() const { return _numberOfPlayersInFloor; }
  const std::vector<Platform::Ref<CollectibleItemController>>& Items() const { return _collectibleItemControllers; }

  int multiplierGateCount = 0;
  int floorNumber = 0;
  Platform::TemplateId stackTemplate;
  Platform::TemplateId multiplierGateTemplate;
  Platform::Ref<Platform::Collider> placeToCreate;
  bool makeRectangularColor = true;
  float chanceToMakeSameRectangle = 0.15f;
  int kernelSize = 3;
  int stride = 3;
  int maxMultiplierGate = 3;
  float multiplierGatePositiveChance = 0.5f;
  float multiplierGateShowRewardChance = 0.5f;

 protected:
  // Builds the floor's stacks while the level loads, so reaching the floor builds nothing.
  void OnStart() override;

 private:
  /// Rows and columns of stacks the placement area holds now (and the density they need).
  void CountStacks();
  void PaintSquares(const std::vector<const DumbbellColor*>& available);
  Platform::Sequence GenerateMultiplierGates();

  float _density = 1;
  std::vector<Platform::Ref<CollectibleItemController>> _collectibleItemControllers;
  std::vector<Platform::Ref<Platform::Object>> _prebuilt;
  std::vector<Platform::Ref<Platform::Object>> _asleepBursts;
  std::vector<Platform::Ref<Platform::Object>> _asleepGates;
  std::vector<RacerColor> _racers;
  std::vector<const DumbbellColor*> _available, _all;
  std::vector<DumbbellColor> _choices;
  int _numberOfPlayersInFloor = 0;
  int _rowCount = 0;
  int _columnCount = 0;
  bool _generated = false;
};

}  // namespace Selvarin::Game::World
