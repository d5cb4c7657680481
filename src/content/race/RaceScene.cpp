#include "content/race/RaceScene.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include <fmt/core.h>

#include "characters/ActionController.h"
#include "characters/AiController.h"

#include "characters/CharacterCreator.h"
#include "characters/CharacterGameLogic.h"
#include "characters/InputController.h"
#include "content/race/StagedRun.h"
#include "core/GameState.h"
#include "core/LevelData.h"
#include "managers/SelvarinGameManager.h"
#include "persistence/MainDataService.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"

namespace Content {

namespace {

using namespace Platform;
using Selvarin::Game::Character::CharacterGameLogic;
using Selvarin::Game::Managers::SelvarinGameManager;

// Every this many seconds the fight in front of the player is staged again.
constexpr double kFightEvery = 4;
// Seconds after the run starts at which the first fight is staged.
constexpr double kFirstFight = 1.75;
// Racers on the floor: the stage's opponents and more of the same kind up to this many.
constexpr int kRacers = 6;

void Stand(CharacterGameLogic& racer, Vec3 at, float heading) {
  Transform& t = racer.Character->GetTransform();
  t.SetPositionAndRotation(at, HeadingRotation(heading));
  if (auto* body = racer.Character->GetComponent<RigidBody>()) body->SetVelocity(Vec3(0));
}

void Strength(CharacterGameLogic& racer, int count) {
  if (auto* actions = racer.ActionController.Get())
    actions->ChangeCharacterMuscle(count - racer.CharacterInGameData().CollectedItemCount);
}

class RaceDirector final : public Component {
 protected:
  void OnCreate() override { StartSequence(Direct()); }

 private:
  Sequence Direct() {
    co_await BootIntoARun();
    auto* game = SelvarinGameManager::GetInstance();
    co_await NextFrame();
    const Ref<SelvarinGameManager> manager = game;
    const double started = Time::Now();
    FillUp(*game);
    Stage(*game);
    for (int fight = 0;; ++fight) {
      co_await Seconds(kFirstFight + fight * kFightEvery - (Time::Now() - started));
      if (!manager) co_return;
      StageFight(*manager);
    }
  }

  static CharacterGameLogic* Racer(SelvarinGameManager& game, int id) {
    auto it = game.AiGameLogics().find(id);
    return it == game.AiGameLogics().end() ? nullptr : it->second.get();
  }

  // More opponents through the creator, in colours nobody wears yet; floor 0 recolours for them.
 public:
  static void FillUp(SelvarinGameManager& game) {
    auto* creator = game.GetObject().GetComponent<Selvarin::Game::Character::CharacterCreator>();
    if (!creator) return;
    const auto palette = Selvarin::Database::MainDataService::GetInstance(0).GetGameTheme().characterColors;
    int difficulty = 1;
    std::set<int> used;
    for (auto& [id, racer] : creator->Blenders()) {
      used.insert(racer->CharacterInGameData().ColorId);
      if (racer->CharacterInGameData().Difficulty) difficulty = racer->CharacterInGameData().Difficulty->id;
    }
    for (int id = static_cast<int>(creator->Blenders().size()); id < kRacers; ++id) {
      int colour = 0;
      while (used.contains(colour) && colour + 1 < static_cast<int>(palette.size())) ++colour;
      used.insert(colour);
      creator->headLocation = -1;
      auto& racer = creator->CreateABlender(id, true, difficulty, colour);
      racer.NewFloorReachedCallback = [&game](int floor) { game.NewFloorReached(floor); };
      racer.GameFinishedCallback = [&game](bool isPlayer) {
        game.GameFinished(isPlayer ? Selvarin::Game::Managers::WinState::Win : Selvarin::Game::Managers::WinState::Loose);
      };
    }
    game.NewFloorReached(0);
    creator->UpdateAiControllerBlenders();
  }

 private:

  // Dumbbells for a level over the head: the level's own count per level decides.
  static int LevelOf(int level) {
    const auto* layout = Selvarin::Game::Managers::LevelData::GetInstance();
    return level * std::max(1, layout ? layout->dumbbellPerLevel : 1);
  }

  // The player near the camera at level 1, a level-8 racer beside it, racers of levels 4 and 5
  // at their stacks.
  static void Stage(SelvarinGameManager& game) {
    Stand(*game.RealPlayer, Vec3(-1.6f, 0.05f, -14), 0);
    if (auto* strong = Racer(game, 1)) {
      Stand(*strong, Vec3(1.6f, 0.05f, -14), 0);
      Strength(*strong, LevelOf(8));
    }
    const Vec3 places[] = {{-7, 0.05f, -5}, {7, 0.05f, -4}};
    for (int id = 4; id < 6; ++id)
      if (auto* racer = Racer(game, id)) {
        Stand(*racer, places[id - 4], 200);
        Strength(*racer, LevelOf(id));
      }
  }

  // A level-4 racer meets a level-1 one in front of the player: one punch and its burst.
  static void StageFight(SelvarinGameManager& game) {
    auto* a = Racer(game, 2);
    auto* b = Racer(game, 3);
    if (!a || !b) return;
    Strength(*a, LevelOf(4));
    Strength(*b, LevelOf(1));
    Stand(*a, Vec3(-3.5f, 0.05f, -6), 90);
    Stand(*b, Vec3(-2.45f, 0.05f, -6), 270);
  }
};

// Seconds between two reports of what every opponent has done so far.
constexpr double kReportEvery = 10;

// The run started by the tap, the floor filled up to six racers, then nothing but the opponents'
// own decisions; what they chose goes to the log now and then.
class OpponentsDirector final : public Component {
 protected:
  void OnCreate() override { StartSequence(Direct()); }

 private:
  Sequence Direct() {
    co_await BootIntoARun();
    auto* game = SelvarinGameManager::GetInstance();
    co_await NextFrame();
    const Ref<SelvarinGameManager> manager = game;
    RaceDirector::FillUp(*game);
    // High above the player's end of the floor, so the whole floor is in view.
    if (auto* camera = game->gameCamera.Get()) {
      camera->offset = Vec3(0, 30, -12);
      camera->lookAtOffset = Vec3(0, 0, 14);
    }
    while (manager) {
      co_await Seconds(kReportEvery);
      if (manager) Report(*manager);
    }
  }

  static void Report(SelvarinGameManager& game) {
    using Selvarin::Game::Character::AiTask;
    for (auto& [id, racer] : game.AiGameLogics()) {
      const auto* ai = racer->AiController.Get();
      if (!ai) continue;
      const auto& r = racer->CharacterInGameData();
      // On the standard output: the developer log is off outside the editor.
      fmt::print(
          "Opponent {} (profile {}, level {}, {} units, floor {}): dumbbells {}, dropped {}, player {}, "
          "opponents {}, bridges {}, turbo {}, wander {}, idle {}\n",
          id, ai->GetDifficulty().id, r.Level, r.CollectedItemCount, r.FloorNumber, ai->TaskCount(AiTask::GoAfterDumbbell),
          ai->TaskCount(AiTask::GoAfterDroppedDumbbell), ai->TaskCount(AiTask::GoAfterRealPlayer),
          ai->TaskCount(AiTask::GoAfterOpponent), ai->TaskCount(AiTask::GoAfterEntrance), ai->TaskCount(AiTask::TurboMode),
          ai->TaskCount(AiTask::MoveAround), ai->TaskCount(AiTask::Idle));
      std::fflush(stdout);
    }
  }
};

template <class Director>
void Build(Scene& scene) {
  Object& director = scene.CreateObject("Race Director");
  director.AddComponent<Director>();
  Engine::Current().Scenes().KeepAcrossScenes(director);
}

}  // namespace

void RegisterRaceScene() {
  SceneManager::Register(kRaceScene, Build<RaceDirector>);
  SceneManager::Register(kOpponentsScene, Build<OpponentsDirector>);
}

}  // namespace Content
