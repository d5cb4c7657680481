#include "content/race/EndScenes.h"

#include <algorithm>

#include "ads/AdMediationObjectScript.h"
#include "characters/ActionController.h"
#include "characters/CharacterGameLogic.h"
#include "characters/InputController.h"
#include "content/race/StagedRun.h"
#include "content/world/WorldTemplates.h"
#include "managers/EndDialogManagers.h"
#include "core/GameState.h"
#include "core/SceneLoader.h"
#include "managers/SelvarinGameManager.h"
#include "persistence/LevelDataService.h"
#include "persistence/PlayerDataService.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/Templates.h"
#include "platform/core/Time.h"
#include "ui/RewardWidgets.h"
#include "world/MultiplierGateController.h"

namespace Content {

namespace {

using namespace Platform;
using Selvarin::Game::Managers::GameState;
using Selvarin::Game::Managers::SelvarinGameManager;
using Selvarin::Game::Managers::WinState;
using Selvarin::Game::World::MultiplierGateController;
using Selvarin::Game::World::MultiplierGateType;

enum class Staging { Win, Lose, Gate, GemLevel, GemOffer, Coins, Reward };

// The manager is tested first, so the game state is not asked while loading has not produced one
// yet.
bool InMenu() { return SelvarinGameManager::GetInstance() && GameState::IsRightPlaceToStartGame(); }

// Needs a live manager with its player and input controller in place, so it is called after
// `InMenu` has held.
void Tap(SelvarinGameManager& game) { game.RealPlayer->InputController->StartTheGame(); }

// The first designed level whose first stage is a gem level.
int FirstGemLevel() {
  // Looks at stage 1 of levels 1 to 34 and falls back to level 1 if none of them is a gem level.
  auto& levels = Selvarin::Database::LevelDataService::GetInstance(0);
  for (int id = 1; id <= 34; ++id)
    if (levels.GetStage(id, 1).stageType == Selvarin::Database::Tables::StageType::GemLevel) return id;
  return 1;
}

// The gate is created in the manager's scene, not the director's, so it disappears with the level.
// `Initialize` takes the video flag first and the type last, unlike the parameters here.
Object& Gate(Vec3 at, MultiplierGateType type, int count, bool video) {
  Scene& level = SelvarinGameManager::GetInstance()->GetObject().GetScene();
  Object& gate = Templates::Instantiate(Templates::Find(kMultiplierGateTemplate), level, at);
  gate.GetComponent<MultiplierGateController>()->Initialize(video, count, type);
  return gate;
}

class EndDirector final : public Component {
 public:
  explicit EndDirector(Staging staging) : staging_(staging) {}

 protected:
  void OnCreate() override { StartSequence(Direct()); }

 private:
  Sequence Direct() {
    co_await BootIntoMenu();
    if (staging_ == Staging::GemOffer) {
      // The last stage before the first gem level: its win's Continue opens the offer inside the
      // level-complete screen, as after any such race.
      auto& players = Selvarin::Database::PlayerDataService::GetInstance(0);
      auto player = players.GetPlayer();
      player.level = std::max(1, FirstGemLevel() - 1);
      player.stage = 1;
      players.UpdatePlayer(player);
      player.stage = std::max(1, Selvarin::Database::LevelDataService::GetInstance(0).GetLastLevel().stageCount);
      players.UpdatePlayer(player);
      Selvarin::Game::Managers::SceneLoader::LoadMenu();
      co_await NextFrame();
      co_await Until(InMenu);
    }
    Tap(*SelvarinGameManager::GetInstance());
    co_await NextFrame();
    if (staging_ == Staging::GemLevel) {
      // A race has been run in this session, so the bonus stage is played, not skipped.
      auto player = Selvarin::Database::PlayerDataService::GetInstance(0).GetPlayer();
      player.level = FirstGemLevel();
      player.stage = 1;
      Selvarin::Database::PlayerDataService::GetInstance(0).UpdatePlayer(player);
      Selvarin::Game::Managers::SceneLoader::LoadMenu();
      co_await NextFrame();
      co_await Until(InMenu);
      co_await Seconds(0.5);
      Tap(*SelvarinGameManager::GetInstance());
      co_return;
    }
    co_await Seconds(1.5);
    // A gate shows its video badge only while a rewarded video is ready.
    if (staging_ == Staging::Gate)
      co_await Until([] {
        const auto* ads = Selvarin::Advertising::AdMediationObjectScript::GetInstance();
        return !ads || ads->IsRewardVideoReady();
      });
    auto* game = SelvarinGameManager::GetInstance();
    if (!game) co_return;
    if (staging_ == Staging::Gate) {
      // The player with 14 dumbbells walks into an x3 gate; beside it stand a +12 with the video
      // badge and a ÷2.
      if (auto* actions = game->RealPlayer->ActionController.Get()) actions->ChangeCharacterMuscle(14);
      const Vec3 p = game->RealPlayer->Character->GetTransform().Position();
      Gate(Vec3(p.x + 5.5f, 0.5f, p.z + 7), MultiplierGateType::Plus, 12, true);
      Gate(Vec3(p.x - 5.5f, 0.5f, p.z + 7), MultiplierGateType::Divide, 2, false);
      const Vec3 fist = game->RealPlayer->ActionController->punchCollider->GetTransform().Position();
      const Ref<MultiplierGateController> passed = *Gate(Vec3(fist.x, 0.5f, fist.z), MultiplierGateType::Multiply, 3, false)
                                                        .GetComponent<MultiplierGateController>();
      // Held still in the middle of the burst, for the picture.
      co_await Until([passed] { return !passed || passed->IsExploding(); });
      co_await Seconds(0.4);
      Time::SetTimeScale(0);
      co_return;
    }
    // The first racer onto the finish: the player, or an opponent through its own finish, so the
    // lose dialog can name it.
    const auto& racers = game->AiGameLogics();
    const auto opponent = std::find_if(racers.begin(), racers.end(), [game](const auto& racer) {
      return racer.second.get() != game->RealPlayer && racer.second->GameFinishedCallback;
    });
    if (staging_ == Staging::Lose && opponent != racers.end())
      opponent->second->GameFinishedCallback(false);
    else
      game->GameFinished(staging_ == Staging::Lose ? WinState::Loose : WinState::Win);
    if (staging_ != Staging::Coins && staging_ != Staging::Reward && staging_ != Staging::GemOffer) co_return;
    using Selvarin::Game::Managers::LevelCompleteManager;
    co_await Until([] { return LevelCompleteManager::GetInstance() != nullptr; });
    // The ranking has counted up and landed before the coins are taken.
    co_await Seconds(staging_ == Staging::Reward ? 0.5 : 5.5);
    if (auto* dialog = LevelCompleteManager::GetInstance())
      if (auto* next = dialog->levelCompleteContinueController.Get()) next->OnContinue();
  }

  Staging staging_;
};

// The staging is captured by value, since the lambda runs long after this function has returned.
void Register(const char* name, Staging staging) {
  SceneManager::Register(name, [staging](Scene& scene) {
    Object& director = scene.CreateObject("End Director");
    director.AddComponent<EndDirector>(staging);
    Engine::Current().Scenes().KeepAcrossScenes(director);
  });
}

}  // namespace

void RegisterEndScenes() {
  Register(kWinScene, Staging::Win);
  Register(kLoseScene, Staging::Lose);
  Register(kGateScene, Staging::Gate);
  Register(kGemLevelScene, Staging::GemLevel);
  Register(kGemOfferScene, Staging::GemOffer);
  Register(kCoinsScene, Staging::Coins);
  Register(kRewardScene, Staging::Reward);
}

}  // namespace Content
