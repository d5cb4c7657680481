/*
 * Registers scenes that boot a real run and then place racers by hand, so that one chosen moment
 * happens at once. Each scene makes a director that outlives the scene change, waits for the run
 * and stages its moment. Staging sets just strength, position and props; the normal game code does
 * the rest. The manager is held by Ref and tested again after each timed wait, since the run can
 * go away meanwhile.
 */
#include "content/race/BridgeScenes.h"

#include "characters/ActionController.h"
#include "characters/CharacterGameLogic.h"
#include "characters/InputController.h"
#include "content/race/StagedRun.h"
#include "core/GameState.h"
#include "core/LevelData.h"
#include "managers/SelvarinGameManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/Templates.h"
#include "platform/physics/RigidBody.h"
#include "world/PlatformController.h"

namespace Content {

namespace {

using namespace Platform;
using Selvarin::Game::Character::CharacterGameLogic;
using Selvarin::Game::Managers::LevelData;
using Selvarin::Game::Managers::SelvarinGameManager;

enum class Moment { Bridge, Trap, Wall };

// Ignores at.y and uses a fixed height of 0.05. Clearing the velocity keeps earlier motion from
// carrying the racer off the spot.
void Stand(CharacterGameLogic& racer, Vec3 at, float heading = 0) {
  racer.Character->GetTransform().SetPositionAndRotation(Vec3(at.x, 0.05f, at.z), HeadingRotation(heading));
  if (auto* body = racer.Character->GetComponent<RigidBody>()) body->SetVelocity(Vec3(0));
}

// `count` is a target, while ChangeCharacterMuscle takes a difference: going from 8 items to 5
// passes -3, to 50 passes 42.
void Strength(CharacterGameLogic& racer, int count) {
  if (auto* actions = racer.ActionController.Get())
    actions->ChangeCharacterMuscle(count - racer.CharacterInGameData().CollectedItemCount);
}

// Null when no racer has this id; callers then skip that racer's part.
CharacterGameLogic* Racer(SelvarinGameManager& game, int id) {
  auto it = game.AiGameLogics().find(id);
  return it == game.AiGameLogics().end() ? nullptr : it->second.get();
}

// Needs loaded level data and at least one entrance on the floor; an index out of range makes at()
// throw.
Vec3 EntranceOf(int floor) {
  const auto& entrances = LevelData::GetInstance()->platformDetails.at(static_cast<size_t>(floor)).entrances;
  return entrances.front().placement->GetTransform().Position();
}

class BridgeDirector final : public Component {
 public:
  explicit BridgeDirector(Moment moment) : moment_(moment) {}

 protected:
  void OnCreate() override { StartSequence(Direct()); }

 private:
  Sequence Direct() {
    co_await BootIntoARun();
    auto* game = SelvarinGameManager::GetInstance();
    const Ref<SelvarinGameManager> manager = game;
    co_await Seconds(1.2);  // the bridge cubes rise
    if (!manager) co_return;
    Debug::Log("Staging the {} moment", moment_ == Moment::Bridge ? "bridge" : moment_ == Moment::Trap ? "trap" : "wall");
    switch (moment_) {
      case Moment::Bridge: co_await StageBridge(manager); break;
      case Moment::Trap: StageTrap(*manager); break;
      case Moment::Wall: StageWall(*manager); break;
    }
  }

  // The player, strong, beats the three guards of floor 0's bridge; a weak racer tries behind it
  // and is kicked back, a strong one follows through the guards that stand up in the player's colour.
  static Sequence StageBridge(Ref<SelvarinGameManager> game) {
    // Used before the first wait alone; after a wait the racers are looked up again through the
    // manager.
    CharacterGameLogic& player = *game->RealPlayer;
    const Vec3 entrance = EntranceOf(0);
    Strength(player, 50);
    Stand(player, entrance);
    co_await Seconds(0.45);
    if (!game) co_return;
    if (auto* weak = Racer(*game, 1)) {
      Strength(*weak, 5);
      // The player's spot, 0.45 s later; the strong racer follows at 0.45 + 0.6 = 1.05 s. The
      // delays keep them from being put into one another.
      Stand(*weak, entrance);
    }
    co_await Seconds(0.6);
    if (!game) co_return;
    if (auto* strong = Racer(*game, 2)) {
      Strength(*strong, 60);
      Stand(*strong, entrance);
    }
  }

  // A trap in front of the player with two racers on it, and beside it a wall of 10 that a
  // strong racer walks into.
  static void StageTrap(SelvarinGameManager& game) {
    Object& floor = LevelData::GetInstance()->platformDetails.at(0).platformController->GetObject();
    const Vec3 at(-3, 0, -4);
    Templates::Instantiate(Templates::Find("PunchTrap"), &floor.GetTransform(), at);
    Object& wall = Templates::Instantiate(Templates::Find("BrickingWall"), &floor.GetTransform(), Vec3(3.5f, 0, 1));
    wall.GetTransform().SetLocalScale(Vec3(5, 1, 1));
    CharacterGameLogic& player = *game.RealPlayer;
    Strength(player, 14);
    // With the trap at (-3, 0, -4) the player lands at (-3.7, 0.05, -4.4) and racer 1 at (-2.2,
    // 0.05, -3.8), on either side of its centre.
    Stand(player, at + Vec3(-0.7f, 0, -0.4f));
    if (auto* a = Racer(game, 1)) {
      Strength(*a, 20);
      Stand(*a, at + Vec3(0.8f, 0, 0.2f), 200);
    }
    if (auto* b = Racer(game, 2)) {
      Strength(*b, 40);
      Stand(*b, Vec3(3.5f, 0, 0.1f));
    }
  }

  // The player on floor 1, just past its near wall row, far from the bridge's door: the camera
  // looks at it through the wall.
  static void StageWall(SelvarinGameManager& game) {
    auto& floor1 = *LevelData::GetInstance()->platformDetails.at(1).platformController;
    const Vec3 row = floor1.entranceWallStart->GetTransform().Position();
    CharacterGameLogic& player = *game.RealPlayer;
    // Stand moves the body alone, so the floor number is set by hand for a player who did not
    // cross the bridge.
    player.CharacterInGameData().FloorNumber = 1;
    Strength(player, 12);
    Stand(player, Vec3(-12, 0, row.z + 1.0f), 0);
  }

  Moment moment_;
};

void Build(Scene& scene, Moment moment) {
  Object& director = scene.CreateObject("Bridge Director");
  director.AddComponent<BridgeDirector>(moment);
  // Without this the director would go with its scene when the run is loaded, and the sequence
  // would stop before staging anything.
  Engine::Current().Scenes().KeepAcrossScenes(director);
}

}  // namespace

void RegisterBridgeScenes() {
  SceneManager::Register(kBridgeScene, [](Scene& scene) { Build(scene, Moment::Bridge); });
  SceneManager::Register(kTrapScene, [](Scene& scene) { Build(scene, Moment::Trap); });
  SceneManager::Register(kWallScene, [](Scene& scene) { Build(scene, Moment::Wall); });
}

}  // namespace Content
