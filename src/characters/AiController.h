#pragma once
// The brain of a computer opponent: it grows over time, looks around its floor about once a
// second and runs one task at a time (a dumbbell, a weaker racer, a bridge, wandering, standing),
// drawing the next from its difficulty row's chances. It steers only by heading and running, so
// an opponent moves through the same physics path as the player.
#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "persistence/Tables.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace Platform {
class Object;
}

namespace Selvarin::Game::Managers {
class LevelData;
}

namespace Selvarin::Game::World {
class CollectibleItemController;
}

namespace Selvarin::Game::Character {

class ActionController;
class CharacterGameLogic;

/// What an opponent decided to do; a chase of the player and of another opponent count apart.
enum class AiTask {
  Idle,
  MoveAround,
  GoAfterDumbbell,
  GoAfterDroppedDumbbell,
  GoAfterRealPlayer,
  GoAfterOpponent,
  GoAfterEntrance,
  TurboMode,
  Count
};

/// The row with chances that can be drawn and times the loops can live with; a faulty row is
/// replaced by a safe default (with a log line) rather than played as it stands.
Database::Tables::AiDifficulty PlayableDifficulty(const Database::Tables::AiDifficulty& row);

class AiController final : public Platform::Component {
 public:
  /// Decisions and steering allowed again; a new sensing loop unless the run is over.
  void Activate();
  /// Frozen (hits, bridges, idling): no decisions, no steering, no sensing.
  void Deactivate();
  /// Heads for the target; false while disabled.
  bool SetAiTarget(Platform::Vec3 target);
  /// The horizontal distance from position to target is above `distance`.
  static bool DoesAiStillNeedToGo(Platform::Vec3 position, Platform::Vec3 target, float distance);
  /// Same floor, the other carries fewer units, and both carry more than one.
  bool CanGoAfterAnother(const CharacterGameLogic& other) const;
  /// A random point on the opponent's floor.
  Platform::Vec3 GetRandomLocation() const;
  /// The difficulty row played (the safe default when the stored one was faulty).
  const Database::Tables::AiDifficulty& GetDifficulty() const { return _difficulty; }

  /// The task running now.
  AiTask CurrentTask() const { return _currentTask; }
  /// How often the task was chosen so far.
  int TaskCount(AiTask task) const { return _taskCounts[static_cast<size_t>(task)]; }
  /// The bridge number being headed for, -1 when none.
  int EntranceBridge() const { return _entranceBridge; }

  Platform::Ref<Platform::Object> cube;  // marker moved to each new target
  std::shared_ptr<Character::CharacterGameLogic> CharacterGameLogic;
  std::vector<std::weak_ptr<Character::CharacterGameLogic>> otherBlenders;  // nearest first after sensing
  std::weak_ptr<Character::CharacterGameLogic> RealPlayer;
  float rejectChance = 0.01f;
  int numberOfNearestToConsider = 11;
  bool IsGameFinished = false;  // set at the end of the run

 protected:
  void OnStart() override;

 private:
  using Dumbbell = World::CollectibleItemController;

  bool Finished() const;
  Platform::Vec3 Position() const;
  void Begin(AiTask task);
  Platform::Sequence StartSequenceOfAi();
  Platform::Sequence Growth();
  Platform::Sequence Sensing();
  void Sense();
  Platform::Sequence Brain();
  Platform::Sequence RefreshTask();
  Platform::Sequence GoAfterDumbbell(bool dropped);
  Platform::Sequence GoAfterEntrance(int bridgeNumber);
  Platform::Sequence GoAfterPlayer(std::shared_ptr<Character::CharacterGameLogic> prey);
  Platform::Sequence Idle();
  Platform::Sequence MoveAround(float time);
  Platform::Sequence TurboMode(int dumbbellIncrease, int bridgeNumber);

  Database::Tables::AiDifficulty _difficulty;
  Platform::Ref<Character::ActionController> _actionController;
  Platform::Ref<Managers::LevelData> _levelData;
  std::vector<std::pair<float, Platform::Ref<Dumbbell>>> _dumbbells;
  std::vector<Platform::Ref<Platform::Object>> _entrances;
  std::vector<Platform::Ref<Dumbbell>> _droppedDumbbells;
  Platform::SequenceHandle _sensingLoop;
  Platform::Vec3 _target{0};
  bool _isAiEnable = true;
  AiTask _currentTask = AiTask::Idle;
  std::array<int, static_cast<size_t>(AiTask::Count)> _taskCounts{};
  int _entranceBridge = -1;
};

}  // namespace Selvarin::Game::Character
