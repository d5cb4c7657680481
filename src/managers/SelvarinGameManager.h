#pragma once
// One run of one stage in a level scene: menu mode until the player's first tap, then the run
// with its opponents, floor arrivals and cameras, until the first character reaches the finish.
#include <map>
#include <memory>
#include <vector>

#include "characters/CharacterRoster.h"
#include "core/EndGameManager.h"
#include "persistence/Tables.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Platform {
class FollowCamera;
class Object;
}  // namespace Platform

namespace Selvarin::Game::Character {
class CharacterCreator;
class CharacterGameLogic;
}  // namespace Selvarin::Game::Character

namespace Selvarin::Game::UI {
class GameCanvasManager;
}

namespace Selvarin::Game::Managers {

class GameTimeManager;

enum class WinState { Win = 0, Loose = 1, NotFinished = 2 };

class SelvarinGameManager final : public Platform::Component, public FinishingRun {
 public:
  using CharacterMap = std::map<int, std::shared_ptr<Character::CharacterGameLogic>>;

  Platform::Ref<Platform::FollowCamera> gameCamera;
  Platform::Ref<Platform::FollowCamera> virtualCameraMenu;
  Platform::Ref<Platform::FollowCamera> virtualCameraShopFront;
  Platform::Ref<Platform::FollowCamera> muscleWayCamera;

  /// Every character of the run by id (the player is 0): the creator's registry, or on a gem
  /// level the manager's own map with the player alone.
  const CharacterMap& AiGameLogics() const { return *_aiGameLogics; }
  Character::CharacterGameLogic* RealPlayer = nullptr;
  bool isGameStarted = false;

  /// The manager of the current level scene, or null.
  static SelvarinGameManager* GetInstance();
  /// A designer's preview opens the stage it asked for, a bonus stage too, where a launch would skip it.
  static inline bool keepStageAtLaunch = false;

  bool IsGemLevel() const override;
  const Database::Tables::Stage& CurrentStage() const { return _stage; }
  /// Replaces the player's character with a new one (also after a change of looks).
  void CreateRealPlayer();
  /// The run begins (the player's first tap outside the UI).
  void OnGameStart();
  /// A character stepped onto `floor`: the first arrival fills it; the floors concerned recolour.
  void NewFloorReached(int floor);
  /// A multiplier gate of `floor` is gone.
  void ReduceGateCount(int floor);
  /// The first character onto the finish decides the run.
  void GameFinished(WinState result);
  /// The player has reached the finish's end position: the close star camera takes the view.
  void BeforeGameFinish();
  /// Hands the view to `camera` and points it at the player; once the run has ended the end
  /// camera keeps the view.
  void SetActiveCamera(Platform::FollowCamera& camera);
  void PauseGame() override;
  void ResumeGame();
  void DestroyAis();
  void PauseGameAndDestroyOthers();
  int MaxFloorReached() const { return _maxFloorReached; }
  /// The character that reached the finish first in this run, or null while none has.
  const Character::CharacterGameLogic* FirstFinisher() const;

  // The closing sequence's view of the run.
  void FreezeRun() override;
  void HidePlayerHeadCanvas() override;
  void HideWinObjects() override;
  void HideLooseObject() override;
  void PlayLooseGame() override;
  void DestroyCoinBoxes() override;
  Platform::Object* PlayerCharacter() const override;
  Platform::Object* WinnerCharacter() const override;

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  void Initialize();
  void AimAtPlayer(Platform::FollowCamera& camera) const;

  Database::Tables::GameData _gameData;
  Database::Tables::Stage _stage;
  Platform::Ref<Character::CharacterCreator> _characterCreator;
  Platform::Ref<GameTimeManager> _gameTimeManager;
  Platform::Ref<EndGameManager> _endGameManager;
  Platform::Ref<UI::GameCanvasManager> _gameCanvasManager;
  Platform::Ref<Platform::FollowCamera> _currentCamera;
  std::vector<Platform::Ref<Platform::Object>> _generatorObjects;
  std::vector<Platform::Ref<Platform::Object>> _messyGenerators;
  CharacterMap _ownCharacters;  // the gem level's: the player alone
  const CharacterMap* _aiGameLogics = &_ownCharacters;
  int _maxFloorReached = 0;
  int _firstFinisherId = -1;
  Character::CharacterRoster _roster;  // the racers as the level world sees them
};

}  // namespace Selvarin::Game::Managers
