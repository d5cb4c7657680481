/*
 * Conducts one run from the menu to its end. Creation publishes the instance and the roster, reads
 * the stage and builds the player under the menu camera; the player's start callback then leads to
 * OnGameStart, which creates the opponents or starts the gem timer, wires the callbacks and fills
 * floor 0. From then on control comes back through those callbacks: the first arrival on a floor
 * fills its generators, and a finisher's result goes to EndGameManager. The remaining methods are
 * steps for pausing, freezing or clearing the run, and they skip a player or component that is
 * absent.
 */
#include "managers/SelvarinGameManager.h"

#include "ads/AdMediationObjectScript.h"
#include "analytics/AnalyticEventHelper.h"
#include "analytics/AnalyticsData.h"
#include "characters/ActionController.h"
#include "characters/AnimatorController.h"
#include "characters/CanvasController.h"
#include "characters/EffectsController.h"
#include "characters/CharacterCreator.h"
#include "characters/CharacterGameLogic.h"
#include "characters/InputController.h"
#include "characters/MuscleWayAutoMover.h"
#include "core/EndGameManager.h"
#include "core/GameState.h"
#include "managers/GameTimeManager.h"
#include "core/LevelData.h"
#include "persistence/AnalyticsDataService.h"
#include "persistence/LevelDataService.h"
#include "persistence/MainDataService.h"
#include "persistence/PlayerDataService.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Settings.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "ui/Dialogs.h"
#include "ui/GameCanvasManager.h"
#include "util/GameUtility.h"
#include "world/BridgeCube.h"
#include "world/CoinBoxController.h"
#include "world/CollectibleItemGenerator.h"
#include "world/MessyGenerator.h"

namespace Selvarin::Game::Managers {

namespace {
SelvarinGameManager* g_instance = nullptr;
constexpr int kGemLevelPlayerLevel = 5;  // the bonus run starts strong: it has no dumbbells to grow on
using Analytics::AnalyticEventHelper;
using Analytics::AnalyticsData;
using Analytics::SelvarinAnalyticsData;

void CollectTagged(const char* tag, std::vector<Platform::Ref<Platform::Object>>& out) {
  std::vector<Platform::Object*> found;
  Platform::Engine::Current().FindAllWithTag(tag, found);
  out.assign(found.begin(), found.end());
}
}  // namespace

SelvarinGameManager* SelvarinGameManager::GetInstance() { return g_instance; }

bool SelvarinGameManager::IsGemLevel() const { return _stage.stageType == Database::Tables::StageType::GemLevel; }

void SelvarinGameManager::OnCreate() {
  Platform::Time::SetTargetFrameRate(60);
  g_instance = this;
  _roster.characters = _aiGameLogics;
  _roster.rewardVideoReady = [] {
    const auto* ads = Advertising::AdMediationObjectScript::GetInstance();
    return ads && ads->IsRewardVideoReady();
  };
  _roster.reduceGateCount = [this](int floor) { ReduceGateCount(floor); };
  World::RaceRoster::SetCurrent(&_roster);
  CollectTagged("StackGenerator", _generatorObjects);
  CollectTagged("MessyGenerator", _messyGenerators);
  Initialize();
}

void SelvarinGameManager::OnDestroy() {
  if (g_instance == this) g_instance = nullptr;
  // The roster is a member of this object, so the published pointer must not outlive it. The
  // comparison leaves a newer manager's roster in place.
  if (World::RaceRoster::Current() == &_roster) World::RaceRoster::SetCurrent(nullptr);
}

void SelvarinGameManager::Initialize() {
  auto& levels = Database::LevelDataService::GetInstance(0);
  _stage = levels.GetLastStage();
  if (SelvarinAnalyticsData::NumberOfGamesSoFar == 0 && IsGemLevel() && !keepStageAtLaunch) {
    // Right after launch a bonus stage would greet the player before any race: skip it.
    Platform::Debug::Log("skipping gem level");
    Platform::Settings::SetInt("Analytics_Level_Number", SelvarinKit::Utility::GameUtility::GetLevelNumber() + 1);
    levels.IncreaseStage();
    // The load runs in the background, so the setup below still goes on for this scene, with
    // _stage as it was read before the increase.
    Platform::Engine::Current().Scenes().LoadAsync(levels.GetLastLevel().sceneName, Platform::LoadMode::Replace);
  }
  _currentCamera = virtualCameraMenu;
  Platform::Object& self = GetObject();
  // CharacterCreator has to be on this object, as it is used below without a null test; the other
  // three components may be missing.
  _characterCreator = self.GetComponent<Character::CharacterCreator>();
  _gameTimeManager = self.GetComponent<GameTimeManager>();
  _gameCanvasManager = self.GetComponent<UI::GameCanvasManager>();
  _gameData = Database::MainDataService::GetInstance(0).GetGameData();
  _characterCreator->Initialize(_gameData.moveSpeed);
  if (_characterCreator->blenderSpawnLocations.empty())
    if (auto* layout = LevelData::GetInstance()) _characterCreator->blenderSpawnLocations = layout->blenderSpawnLocations;
  _endGameManager = self.GetComponent<EndGameManager>();
  if (auto* end = _endGameManager.Get()) end->SetRun(this);
  CreateRealPlayer();
}

void SelvarinGameManager::CreateRealPlayer() {
  // A repeated call replaces the player: the old one is destroyed first and the pointer cleared,
  // so that it does not dangle while the new one is built.
  if (RealPlayer) {
    _characterCreator->DestroyPlayer();
    RealPlayer = nullptr;
  }
  RealPlayer = &_characterCreator->CreateRealPlayer([this] { OnGameStart(); });
  _roster.player = RealPlayer;
  if (auto* actions = RealPlayer->ActionController.Get()) actions->gameCamera = gameCamera;
  if (auto* input = RealPlayer->InputController.Get()) input->isGemLevel = IsGemLevel();
  if (auto* camera = _currentCamera.Get()) {
    AimAtPlayer(*camera);
    if (IsGemLevel() && camera->hasOffset) camera->offset += Platform::Vec3(0, 0, -6);
  }
  if (IsGemLevel())
    if (auto* actions = RealPlayer->ActionController.Get()) actions->StartAtLevel(kGemLevelPlayerLevel);
}

void SelvarinGameManager::OnStart() {
  // The stored cameraDistance is applied as a field of view, not as a distance.
  if (auto* camera = gameCamera.Get()) camera->fieldOfView = static_cast<float>(_gameData.cameraDistance);
  // A run the app was closed in the middle of is reported now, under the level it was played on.
  AnalyticEventHelper::GetInstance().ReportInterruptedRun();
}

// Runs as the start callback given to CreateRealPlayer. Opponents are made here rather than with
// the menu, so the roster update and the callback wiring have to come after that step.
void SelvarinGameManager::OnGameStart() {
  GameState::ChangeGameState(GameStateType::InGame, true);
  if (auto* camera = gameCamera.Get()) SetActiveCamera(*camera);
  AnalyticsData::Reset();
  SelvarinAnalyticsData::Reset(Database::PlayerDataService::GetInstance(0).GetPlayer().level, IsGemLevel());
  isGameStarted = true;
  auto& analytics = Database::AnalyticsDataService::GetInstance(0);
  {
    // One commit for the start: each would wait for the disk on its own.
    Database::Sqlite::Transaction counts(Database::MainDataService::GetInstance(0).GetConnection());
    analytics.IncreasePlayerTotalGamesCount();
    analytics.IncreasePlayerStageCount();
    counts.Commit();
  }
  auto& events = AnalyticEventHelper::GetInstance();
  events.SendLevelStarted();
  events.SendStageStarted();

  if (!IsGemLevel()) {
    _aiGameLogics = &_characterCreator->CreateAiBlenders(Database::PlayerDataService::GetInstance(0).GetAiDifficulties(), 0);
  } else {
    // On a gem level the player itself is entered as a racer. shared_from_this needs a shared_ptr
    // that already owns the player, and the map shares that ownership until DestroyAis clears it.
    _ownCharacters[RealPlayer->CharacterInGameData().ID] = RealPlayer->shared_from_this();
    if (auto* timer = _gameTimeManager.Get()) timer->StartTimer();
  }
  // _aiGameLogics may have been pointed at the creator's racers just above, so the pointer the
  // roster got in OnCreate has to be renewed, or its readers would miss the opponents.
  _roster.characters = _aiGameLogics;
  RealPlayer->NewFloorReachedCallback = [this](int floor) { NewFloorReached(floor); };
  RealPlayer->BeforeGameFinishCallback = [this] { BeforeGameFinish(); };
  if (auto* mover = RealPlayer->MuscleWayAutoMover.Get()) {
    mover->cameraOnMuscleWay = muscleWayCamera;
    mover->setActiveCamera = [this](Platform::FollowCamera& camera) { SetActiveCamera(camera); };
  }
  for (auto& [id, character] : AiGameLogics()) {
    character->NewFloorReachedCallback = [this](int floor) { NewFloorReached(floor); };
    // The id is copied, since the loop's binding is gone when the callback runs. The first
    // finisher is remembered for FirstFinisher; a negative value stands for nobody yet, so racer
    // ids must be 0 or higher. A call with isPlayer false ends the run as lost.
    character->GameFinishedCallback = [this, id = id](bool isPlayer) {
      if (_firstFinisherId < 0) _firstFinisherId = id;
      GameFinished(isPlayer ? WinState::Win : WinState::Loose);
    };
  }
  // Floor 0 fills now: with dumbbells, or on a gem level with coin boxes.
  CollectTagged("StackGenerator", _generatorObjects);
  for (const auto& object : _generatorObjects) {
    if (!object) continue;
    if (!IsGemLevel()) {
      if (auto* generator = object->GetComponent<World::CollectibleItemGenerator>())
        if (generator->floorNumber == 0) generator->Generate();
    } else if (auto* boxes = object->GetComponent<World::CoinBoxGenerator>()) {
      boxes->Generate();
    }
  }
  for (const auto& object : _messyGenerators)
    if (auto* generator = object ? object->GetComponent<World::MessyGenerator>() : nullptr)
      if (generator->floorNumber == 0) generator->Generate();
  if (auto* canvas = _gameCanvasManager.Get()) canvas->ActiveGameCanvas(IsGemLevel());
}

void SelvarinGameManager::NewFloorReached(int floor) {
  // The highest floor before this arrival decides between filling and recolouring. With m = 1, an
  // arrival on floor 2 fills the generators of floor 2 and refreshes those of floors 1 and 3,
  // while floor 0 is skipped because 2 - 0 is more than 1. A second racer reaching floor 2 finds m
  // = 2, so nothing is generated again and the generators from floor 1 up are refreshed.
  const int m = _maxFloorReached;
  for (const auto& object : _generatorObjects) {
    auto* generator = object ? object->GetComponent<World::CollectibleItemGenerator>() : nullptr;
    if (!generator) continue;
    if (floor == m + 1 && generator->floorNumber == m + 1) generator->Generate();
    else if (floor - generator->floorNumber <= 1) generator->RefreshColors();
  }
  for (const auto& object : _messyGenerators)
    if (auto* generator = object ? object->GetComponent<World::MessyGenerator>() : nullptr)
      if (floor == m + 1 && generator->floorNumber == m + 1) generator->Generate();
  // The maximum keeps a slower racer from lowering the mark: with 3 reached, an arrival on floor 1
  // leaves it at 3.
  _maxFloorReached = std::max(m, floor);
}

// Reached through the roster's reduceGateCount hook. A floor may have several generators, and the
// count of each goes down by 1.
void SelvarinGameManager::ReduceGateCount(int floor) {
  for (const auto& object : _generatorObjects)
    if (auto* generator = object ? object->GetComponent<World::CollectibleItemGenerator>() : nullptr)
      if (generator->floorNumber == floor) --generator->multiplierGateCount;
}

void SelvarinGameManager::GameFinished(WinState result) {
  // NotFinished has to drop out here, because EndGame takes a bool and would get false for it, the
  // same as for a loss.
  if (result == WinState::NotFinished) return;
  if (auto* end = _endGameManager.Get()) end->EndGame(result == WinState::Win);
}

void SelvarinGameManager::BeforeGameFinish() {
  if (auto* end = _endGameManager.Get())
    if (auto* camera = end->cameraStarGetting.Get()) end->SetCameraTarget(*camera, 0, false);
}

// Before a finish the stored id is negative and matches no entry, so the lookup gives null. The
// same happens when the finisher's entry has been removed from the map.
const Character::CharacterGameLogic* SelvarinGameManager::FirstFinisher() const {
  const auto it = AiGameLogics().find(_firstFinisherId);
  return it == AiGameLogics().end() ? nullptr : it->second.get();
}

void SelvarinGameManager::AimAtPlayer(Platform::FollowCamera& camera) const {
  if (!RealPlayer) return;
  camera.follow = RealPlayer->Character;
  camera.lookAt = RealPlayer->Character;
}

void SelvarinGameManager::SetActiveCamera(Platform::FollowCamera& camera) {
  // A bridge still being crossed when the race is decided would take the view back from the
  // end camera, high over the loser a moment after it went to the winner.
  if (const auto* end = _endGameManager.Get(); end && end->IsGameFinished()) return;
  // Off before on: when camera is already the current one, this order leaves it active, while the
  // reverse would switch it off.
  if (auto* current = _currentCamera.Get()) current->GetObject().SetActive(false);
  AimAtPlayer(camera);
  camera.GetObject().SetActive(true);
  _currentCamera = camera;
}

void SelvarinGameManager::PauseGame() {
  if (RealPlayer)
    if (auto* input = RealPlayer->InputController.Get()) {
      input->SetLockInput(true);
      input->StopTheMovement();
    }
  if (auto* canvas = _gameCanvasManager.Get()) canvas->PauseGame();
}

void SelvarinGameManager::FreezeRun() {
  // A message left open from the run would sit over the end dialog.
  UI::WarningDialogController::Close();
  if (auto* layout = LevelData::GetInstance())
    for (auto& ref : layout->bodyGuardCubes)
      if (auto* cube = ref.Get()) {
        cube->IsGameFinished = true;
        cube->ToggleCanvas(false);
      }
  // The player's own head canvas is left out here; HidePlayerHeadCanvas is the separate step for
  // it.
  for (auto& [id, character] : AiGameLogics())
    if (character && character->CharacterInGameData().IsAi) character->ToggleHeadCanvas(false);
  if (RealPlayer)
    if (auto* canvas = RealPlayer->CanvasController.Get()) canvas->GameFinished();
}

void SelvarinGameManager::HidePlayerHeadCanvas() {
  if (RealPlayer) RealPlayer->ToggleHeadCanvas(false);
}

void SelvarinGameManager::HideWinObjects() {
  if (RealPlayer)
    if (auto* effects = RealPlayer->EffectsController.Get()) effects->HideWinObjects();
}

void SelvarinGameManager::HideLooseObject() {
  if (RealPlayer)
    if (auto* effects = RealPlayer->EffectsController.Get()) effects->HideLooseObject();
}

void SelvarinGameManager::PlayLooseGame() {
  if (RealPlayer)
    if (auto* animator = RealPlayer->AnimatorController.Get()) animator->PlayLooseGame();
}

void SelvarinGameManager::DestroyCoinBoxes() {
  // Searches by tag again instead of using _generatorObjects; tagged objects without a coin box
  // generator are passed over.
  std::vector<Platform::Object*> generators;
  Platform::Engine::Current().FindAllWithTag("StackGenerator", generators);
  for (auto* object : generators)
    if (auto* boxes = object->GetComponent<World::CoinBoxGenerator>()) boxes->DestroyAll();
}

Platform::Object* SelvarinGameManager::PlayerCharacter() const { return RealPlayer ? RealPlayer->Character.Get() : nullptr; }

Platform::Object* SelvarinGameManager::WinnerCharacter() const {
  const auto* winner = FirstFinisher();
  return winner ? winner->Character.Get() : nullptr;
}

void SelvarinGameManager::ResumeGame() {
  if (auto* canvas = _gameCanvasManager.Get()) canvas->ResumeGame();
  if (RealPlayer)
    if (auto* input = RealPlayer->InputController.Get()) input->SetLockInput(false);
  // Sets the follow and look-at targets again from the player's present Character, in case the
  // camera still holds an earlier one.
  if (auto* camera = gameCamera.Get()) AimAtPlayer(*camera);
  if (RealPlayer)
    if (auto* actions = RealPlayer->ActionController.Get()) actions->ResetColliders();
}

void SelvarinGameManager::DestroyAis() {
  if (auto* creator = _characterCreator.Get()) creator->DestroyAllAis();
  // On a gem level this map holds the player, so clearing it gives up one share of the ownership.
  // RealPlayer is a plain pointer and stays usable only while another owner keeps the player
  // alive.
  _ownCharacters.clear();
}

void SelvarinGameManager::PauseGameAndDestroyOthers() {
  // DestroyAis leaves RealPlayer set, and PauseGame then locks that player's input and stops its
  // movement.
  DestroyAis();
  PauseGame();
}

}  // namespace Selvarin::Game::Managers
