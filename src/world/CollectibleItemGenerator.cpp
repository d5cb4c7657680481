/*
 * Fills a floor's placement area with a grid of dumbbell stacks, colours them for the racers and
 * from time to time sets a multiplier gate among them. Stacks, gates and bursts are built asleep
 * at start; generating wakes them, builds what is lacking, spaces the stacks out, enters them in
 * the level data and then starts colouring and the gate sequence. Colouring is meant to be
 * repeated when racers change floors, and acts on the number of racers found here. The grid is
 * stored row by row, and the square painting relies on that order.
 */
#include "world/CollectibleItemGenerator.h"

#include <algorithm>
#include <cmath>

#include "core/LevelData.h"
#include "persistence/LevelDataService.h"
#include "persistence/MainDataService.h"
#include "persistence/PlayerDataService.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/physics/Collider.h"
#include "util/GameUtility.h"
#include "world/CollectibleItemController.h"
#include "world/MultiplierGateController.h"
#include "world/RaceRoster.h"

namespace Selvarin::Game::World {

using Platform::Object;
using Platform::Vec3;

namespace {

// One racer alone on a floor waits longer for its dumbbells, so it does not outgrow the race.
constexpr float kAloneRespawnWait = 11;
constexpr float kSharedRespawnWait = 2;
constexpr int kPrewarmedBursts = 8;

// Empty when no roster is current, which callers treat as a floor without racers.
std::vector<RacerColor> Racers() {
  std::vector<RacerColor> racers;
  if (const RaceRoster* roster = RaceRoster::Current()) roster->GetRacers(racers);
  return racers;
}

// The placement area as the placement helpers see it.
class AreaVolume final : public SelvarinKit::Utility::BoxVolume {
 public:
  explicit AreaVolume(const Platform::Collider& c) : c_(c) {}
  SelvarinKit::Utility::WorldBounds Bounds() const override { return {c_.Bounds().Min(), c_.Bounds().Max()}; }
  Vec3 ClosestPoint(const Vec3& p) const override { return c_.ClosestPoint(p); }

 private:
  // Only a reference: the volume must not outlive the collider, nor be kept across a wait in a
  // sequence.
  const Platform::Collider& c_;
};

// Spacing of `count` stacks of width `w` over `extent`, the first at 0 and the last at extent - w.
float Step(float extent, float w, int count) {
  // Guards the division by count - 1 below. Generate centres a single row or column itself.
  if (count < 2) return 0;
  // Width plus gap. For an extent of 20, a width of 2 and 4 stacks the gap is (20 - 8) / 3 = 4 and
  // the step 6, so they start at 0, 6, 12 and 18. Stacks too wide for the extent get a negative
  // gap and overlap, but still end at its edge.
  return w + (extent - w * static_cast<float>(count)) / static_cast<float>(count - 1);
}

}  // namespace

// One entry per racer in the roster's order, on whatever floor it stands. The pointers lead to the
// racers' own colours, so they hold only as long as those do.
std::vector<const DumbbellColor*> CollectibleItemGenerator::GetAllColors() {
  std::vector<const DumbbellColor*> colors;
  for (const RacerColor& r : Racers()) colors.push_back(r.color);
  return colors;
}

std::vector<const DumbbellColor*> CollectibleItemGenerator::GETAvailableColors() const {
  std::vector<const DumbbellColor*> colors;
  for (const RacerColor& r : Racers())
    if (r.floorNumber == floorNumber) colors.push_back(r.color);
  return colors;
}

// Needs placeToCreate to be set, which both callers check first. Uses the world bounds of the
// area, so moving or scaling it changes the result.
void CollectibleItemGenerator::CountStacks() {
  float size = 1;
  auto* layout = Managers::LevelData::GetInstance();
  if (layout && floorNumber >= 0 && floorNumber < static_cast<int>(layout->platformDetails.size()))
    size = layout->platformDetails[static_cast<size_t>(floorNumber)].size;
  // Larger floors are filled more thinly: size 5 gives 0.5, and an extent of 40 then holds 40 *
  // 0.25 * 0.5 = 5 stacks. From size 15 on the density is zero or below, and the clamps below turn
  // that into an empty grid.
  _density = 0.75f - size / 20;
  const Platform::Bounds b = placeToCreate->Bounds();
  const Vec3 extent = b.Max() - b.Min();
  _rowCount = std::max(0, static_cast<int>(std::floor(extent.x * 0.25f * _density)));
  _columnCount = std::max(0, static_cast<int>(std::floor(extent.z * 0.25f * _density)));
}

// Does the costly building ahead of Generate and changes nothing in the level data. If Generate
// has already run there is nothing left to prepare.
void CollectibleItemGenerator::OnStart() {
  auto* area = placeToCreate.Get();
  if (_generated || !area || !stackTemplate.IsValid()) return;
  CountStacks();
  const auto count = static_cast<size_t>(_rowCount * _columnCount);
  _prebuilt.reserve(count);
  // Built under the area itself, since Generate wakes only copies that still have this parent.
  for (size_t i = 0; i < count; ++i)
    _prebuilt.emplace_back(Platform::Templates::InstantiateAsleep(stackTemplate, area->GetTransform()));
  // As many gates as can stand at once, kept here until placed; more come fresh.
  if (multiplierGateTemplate.IsValid())
    for (int i = 0; i <= maxMultiplierGate; ++i)
      _asleepGates.emplace_back(Platform::Templates::InstantiateAsleep(multiplierGateTemplate, GetTransform()));
  // The burst template is read from the first stack's dumbbell, so without stacks there are no
  // bursts to build.
  if (_prebuilt.empty()) return;
  if (const auto* item = _prebuilt.front()->GetComponentInChildren<CollectibleItemController>(true))
    CollectibleItemController::BuildBurstsAsleep(item->partTemplate, GetObject().GetScene(), kPrewarmedBursts, _asleepBursts);
}

void CollectibleItemGenerator::Generate() {
  if (_generated) return;
  // Set before the checks below, so a call that finds no area or template is not tried again.
  _generated = true;
  auto* area = placeToCreate.Get();
  if (!area || !stackTemplate.IsValid()) {
    Platform::Debug::Log("The dumbbell generator of floor {} has no placement area or stack template", floorNumber);
    return;
  }
  auto* layout = Managers::LevelData::GetInstance();
  // Counted afresh, because the area may have changed since OnStart; the loops below make up or
  // remove the difference.
  CountStacks();
  const Platform::Bounds b = area->Bounds();
  const Vec3 extent = b.Max() - b.Min();
  if (_rowCount < 2 || _columnCount < 2)
    Platform::Debug::Log("Floor {}: a placement area of {} x {} holds only {} x {} stacks; they are not spread out",
                         floorNumber, extent.x, extent.z, _rowCount, _columnCount);

  const auto stage = Database::LevelDataService::GetInstance(0).GetLastStage();
  const std::vector<int> difficulties = Database::PlayerDataService::GetInstance(0).GetAiDifficulties();
  const std::vector<Platform::Color> palette = Database::MainDataService::GetInstance(0).GetGameTheme().characterColors;
  // Passed on to each dumbbell, which then does not respawn after being collected.
  const bool gemLevel = stage.stageType == Database::Tables::StageType::GemLevel;

  std::vector<Object*> copies;
  std::vector<CollectibleItemController*> items;
  copies.reserve(static_cast<size_t>(_rowCount * _columnCount));
  items.reserve(copies.capacity());
  if (layout && floorNumber >= 0 && floorNumber < static_cast<int>(layout->platformDetails.size())) {
    // Room for the whole grid is made at once, on top of records already there; the new ones are
    // appended behind them.
    auto& records = layout->platformDetails[static_cast<size_t>(floorNumber)].collectibleItemsData;
    records.reserve(records.size() + copies.capacity());
  }
  Platform::Transform& parent = area->GetTransform();
  size_t next = 0;  // the stacks built while the level loaded come first, as fresh ones would
  for (int i = 0; i < _rowCount; ++i)
    for (int j = 0; j < _columnCount; ++j) {
      Object* ready = nullptr;
      // Passes over copies that are gone, were moved to another parent or do not wake. When none
      // is left, a new stack is built in the same place.
      while (!ready && next < _prebuilt.size()) {
        Object* candidate = _prebuilt[next++].Get();
        if (candidate && candidate->GetTransform().Parent() == &parent && Platform::Templates::Wake(*candidate, Vec3(0)))
          ready = candidate;
      }
      Object& copy = ready ? *ready : Platform::Templates::Instantiate(stackTemplate, &parent, Vec3(0));
      // Placing waits for a second pass, because the spacing needs the size of a finished stack.
      copies.push_back(&copy);
      Managers::CollectibleItemData record;
      if (copy.GetTransform().ChildCount() > 0) record.placement = copy.GetTransform().Child(0)->GetObject();
      // A missing dumbbell is stored as null, so that `items` and `copies` keep the same indices.
      items.push_back(copy.GetComponentInChildren<CollectibleItemController>(true));
      record.collectibleItem = items.back();
      if (layout && floorNumber >= 0 && floorNumber < static_cast<int>(layout->platformDetails.size()))
        layout->platformDetails[static_cast<size_t>(floorNumber)].collectibleItemsData.push_back(record);
    }
  // An area that shrank since the level loaded leaves some unused.
  for (; next < _prebuilt.size(); ++next)
    if (Object* unused = _prebuilt[next].Get()) unused->Destroy();
  _prebuilt.clear();
  // An empty grid ends here: the floor is not coloured and its gate sequence does not start.
  if (copies.empty()) return;

  float w = 1, d = 1;
  // The first stack's collider stands for all of them. Only two thirds of its size is counted, so
  // a collider 3 wide gives a width of 2; without a collider it is 1 by 1.
  if (auto* first = copies.front()->GetComponentInChildren<Platform::Collider>(true)) {
    const Vec3 s = first->Bounds().Size();
    w = s.x / 1.5f;
    d = s.z / 1.5f;
  }
  const float stepX = Step(extent.x, w, _rowCount), stepZ = Step(extent.z, d, _columnCount);
  const Vec3 min = b.Min();
  _collectibleItemControllers.clear();
  _collectibleItemControllers.reserve(copies.size());
  for (int i = 0; i < _rowCount; ++i)
    for (int j = 0; j < _columnCount; ++j) {
      // Row by row, as the copies were made: with 4 columns, row 2 and column 1 give index 9.
      const auto index = static_cast<size_t>(i * _columnCount + j);
      Object& copy = *copies[index];
      // Counted from the area's low corner: with min.x at -10 and a step of 6, row 3 stands at 8.
      // A single row or column has a step of 0 and is moved to the middle instead.
      copy.GetTransform().SetPosition(Vec3(min.x + static_cast<float>(i) * stepX + (_rowCount < 2 ? extent.x / 2 : 0),
                                           0.6f,
                                           min.z + static_cast<float>(j) * stepZ + (_columnCount < 2 ? extent.z / 2 : 0)));
      CollectibleItemController* item = items[index];
      if (!item) {
        Platform::Debug::Log("The stack template \"{}\" has no dumbbell", Platform::Templates::NameOf(stackTemplate));
        continue;
      }
      // Also sets the palette, so it must come before RefreshColors, which looks plain colours up
      // in it.
      item->Initialize(difficulties, palette);
      item->isGemLevel = gemLevel;
      item->floorNumber = floorNumber;
      item->isDropping = false;
      // PaintSquares looks a dumbbell up here by row and column, so the order of the grid must be
      // kept.
      _collectibleItemControllers.emplace_back(item);
    }
  // About as many bursts as can fly at once on a busy floor.
  if (!_collectibleItemControllers.empty())
    if (auto* first = _collectibleItemControllers.front().Get())
      CollectibleItemController::PrewarmBursts(first->partTemplate, GetObject().GetScene(), kPrewarmedBursts, _asleepBursts);
  // Must follow the filling of the list. RefreshColors remembers how many racers it saw, and a
  // later call with the same number would not draw colours for dumbbells added in between.
  RefreshColors();
  StartSequence(GenerateMultiplierGates());
}

Platform::Sequence CollectibleItemGenerator::GenerateMultiplierGates() {
  // Without a gate template there is nothing to place on this floor.
  if (!multiplierGateTemplate.IsValid() || !placeToCreate) co_return;
  Platform::Transform* root = GetTransform().Root();
  std::vector<RacerColor> racers;  // filled again at each look, without a new allocation
  for (;;) {
    // Waits 2 s with no gate counted, 6 s with one and 10 s with two. Standing first in the loop,
    // it is also reached after each `continue`; without it a floor lacking the player would spin
    // without end.
    co_await Platform::Seconds(2 + 4 * multiplierGateCount);
    // Roster and area are looked up again after the wait, as either may have gone meanwhile.
    const RaceRoster* roster = RaceRoster::Current();
    auto* area = placeToCreate.Get();
    if (!roster || !area) continue;
    roster->GetRacers(racers);
    const auto player = std::find_if(racers.begin(), racers.end(), [](const RacerColor& r) { return r.isPlayer; });
    // Gates appear only on the floor where the player is now.
    if (player == racers.end() || player->floorNumber != floorNumber) continue;
    // "At most" counts the gates before this one: maxMultiplierGate + 1 can stand at once.
    if (multiplierGateCount > maxMultiplierGate) continue;
    if (!SelvarinKit::Utility::GameUtility::ShouldDoSomethingWithChanceOf(0.3f)) continue;
    ++multiplierGateCount;
    // Taken over the racers of all floors, and at least 1.
    int highest = 1;
    for (const RacerColor& r : racers) highest = std::max(highest, r.level);
    const MultiplierGateChoice choice = ChooseMultiplierGate(player->level, highest, roster->IsRewardVideoReady(),
                                                             multiplierGatePositiveChance, multiplierGateShowRewardChance);
    const AreaVolume volume(*area);
    Vec3 at;
    Platform::Quat turn;
    SelvarinKit::Utility::GameUtility::PoseInsideBox(volume, 0.5f, false, false, at, turn);
    Object* gate = nullptr;
    while (!gate && !_asleepGates.empty()) {
      Object* candidate = _asleepGates.back().Get();
      // Removed before it is tried, so a copy that is gone, awake or fails to wake is not met
      // again and the loop must end.
      _asleepGates.pop_back();
      if (!candidate || !Platform::Engine::Current().IsAsleep(*candidate)) continue;
      // Joins the level's root last, where a new gate would stand among its children.
      candidate->GetTransform().SetParent(root, false);  // its own scale, as the builder left it
      if (Platform::Templates::Wake(*candidate, at, turn)) gate = candidate;
    }
    // Reached when no sleeping gate is left; the new one gets the same parent and pose.
    if (!gate) gate = &Platform::Templates::Instantiate(multiplierGateTemplate, root, at, turn);
    if (auto* g = gate->GetComponentInChildren<MultiplierGateController>(true)) g->Initialize(choice.showAd, choice.count, choice.type);
  }
}

// Draws new colours only when the number of racers on this floor has changed and is at least one.
// When the last racer leaves, the stacks keep their look, but the zero is stored, so the next
// arrival colours them again.
void CollectibleItemGenerator::RefreshColors() {
  const int previous = _numberOfPlayersInFloor;
  // Kept between calls: a floor is recoloured whenever its racers change.
  std::vector<const DumbbellColor*>& available = _available;
  std::vector<const DumbbellColor*>& all = _all;
  std::vector<DumbbellColor>& choices = _choices;
  available.clear();
  all.clear();
  _racers.clear();
  if (const RaceRoster* roster = RaceRoster::Current()) roster->GetRacers(_racers);
  for (const RacerColor& r : _racers) {
    all.push_back(r.color);
    if (r.floorNumber == floorNumber) available.push_back(r.color);
  }
  _numberOfPlayersInFloor = static_cast<int>(available.size());
  if (_numberOfPlayersInFloor != previous && _numberOfPlayersInFloor >= 1 && !all.empty()) {
    // Copies of the colours, not pointers: the dumbbells draw from them at respawns long after
    // this call.
    choices.clear();
    for (const DumbbellColor* c : available) choices.push_back(*c);
    const float wait = _numberOfPlayersInFloor == 1 ? kAloneRespawnWait : kSharedRespawnWait;
    for (const auto& ref : _collectibleItemControllers) {
      CollectibleItemController* item = ref.Get();
      if (!item) continue;
      item->SetAvailableColors(choices);
      // Drawn from all racers, not just those here, so the floor's stacks are shared out among
      // them. With one of four racers present, about a quarter of the stacks show and the rest are
      // hidden.
      const DumbbellColor* c = all[static_cast<size_t>(Platform::Random::Range(0, static_cast<int>(all.size())))];
      Platform::Transform* parent = item->GetTransform().Parent();
      // The stack is the object two levels above the dumbbell; with fewer levels there is nothing
      // to show or hide.
      Object* stack = parent && parent->Parent() ? &parent->Parent()->GetObject() : nullptr;
      // Compares addresses, not colour values: both lists were filled from the same racers just
      // above.
      if (std::find(available.begin(), available.end(), c) != available.end()) {
        item->SetColor(*c, false);
        // An earlier draw may have hidden this stack.
        if (stack) stack->SetActive(true);
        item->waitBeforeRespawn = wait;
      } else if (stack) {
        // Hiding the whole stack also keeps its dumbbell from being collected, since GoToPlayer
        // turns down one that is not active in the hierarchy.
        stack->SetActive(false);
      }
    }
  }
  // Runs on each call, even when the number of racers stayed the same and no colours were drawn
  // above.
  PaintSquares(available);
}

void CollectibleItemGenerator::PaintSquares(const std::vector<const DumbbellColor*>& available) {
  if (floorNumber != 0 || !makeRectangularColor || available.empty() || _rowCount - kernelSize < 1) return;
  // A stride of 0 would keep the loops below from moving on.
  if (stride < 1 || kernelSize < 1) return;
  // Squares start every `stride` rows: 10 rows with kernelSize 3 and stride 3 give starts at 0, 3
  // and 6. With a stride smaller than the square they overlap, and the later one paints over the
  // earlier.
  for (int r = 0; r < _rowCount - kernelSize; r += stride) {
    if (_columnCount - kernelSize < 1) continue;
    for (int c = 0; c < _columnCount - kernelSize; c += stride) {
      if (!SelvarinKit::Utility::GameUtility::ShouldDoSomethingWithChanceOf(chanceToMakeSameRectangle)) continue;
      const DumbbellColor& color =
          *available[static_cast<size_t>(Platform::Random::Range(0, static_cast<int>(available.size())))];
      for (int i = r; i < r + kernelSize; ++i)
        for (int j = c; j < c + kernelSize; ++j) {
          const size_t index = static_cast<size_t>(i * _columnCount + j);
          // The list can be shorter than the grid, for instance before Generate has filled it.
          if (index >= _collectibleItemControllers.size()) continue;
          // Changes the colour only: a stack hidden by RefreshColors stays hidden inside the
          // square.
          if (auto* item = _collectibleItemControllers[index].Get()) item->SetColor(color, false);
        }
    }
  }
}

}  // namespace Selvarin::Game::World
