#pragma once
// The end of a run: the finished flag that every part of the run consults, and the closing
// sequence that freezes the world, switches to the end camera, records the result and opens
// the level-complete or the lose dialog.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Platform {
class FollowCamera;
class Object;
}  // namespace Platform

namespace Selvarin::Game::Managers {

/// The run's side of the closing sequence: what stops, hides and plays around the player. The
/// game manager, which owns the characters and the floors, provides it.
class FinishingRun {
 public:
  virtual ~FinishingRun() = default;
  /// Closes the warning dialog, stops the bridge cubes and the opponents, hides their head
  /// canvases and tells the player's head canvas that the run is over.
  virtual void FreezeRun() = 0;
  virtual void HidePlayerHeadCanvas() = 0;
  virtual void HideWinObjects() = 0;
  virtual void HideLooseObject() = 0;
  virtual void PlayLooseGame() = 0;
  /// Removes every coin box of the level's box generators.
  virtual void DestroyCoinBoxes() = 0;
  /// Locks the player's input and hides the in-game overlay.
  virtual void PauseGame() = 0;
  virtual bool IsGemLevel() const = 0;
  /// The player's body (the end cameras follow its second child); null without a player.
  virtual Platform::Object* PlayerCharacter() const = 0;
  /// The body of the racer that reached the finish first; null while none has.
  virtual Platform::Object* WinnerCharacter() const = 0;
};

class EndGameManager final : public Platform::Component {
 public:
  Platform::Ref<Platform::FollowCamera> cameraMain;
  Platform::Ref<Platform::FollowCamera> cameraWin;
  Platform::Ref<Platform::FollowCamera> cameraGemLevel;
  Platform::Ref<Platform::FollowCamera> cameraLoose;
  Platform::Ref<Platform::FollowCamera> cameraStarGetting;
  Platform::Ref<Platform::Object> confettiObject;  // optional

  static EndGameManager* GetInstance();

  /// The run this sequence closes (the game manager on the same object).
  void SetRun(FinishingRun* run) { _run = run; }
  /// Ends the run once; later calls are ignored.
  void EndGame(bool win);
  bool IsGameFinished() const { return _finished; }
  /// The result of the run once it has finished.
  bool IsWin() const { return _win; }
  /// Hands the view to `camera`, following the player; `offset` raises its positional offset.
  void SetCameraTarget(Platform::FollowCamera& camera, float offset, bool lookAtCharacter, Platform::Object* character = nullptr);
  /// Adds the run to the player's counters, streak and difficulty, and reports the finish.
  void UpdateAnalytics(bool win);
  void LoadWinDialog();
  /// The coins a run pays: the gem level's box coins, or dumbbells + 10 a hit + 100 a win (25 a loss).
  static int CalculateCoin(int hitOtherCount, int eatCount, bool isWin, bool isGemLevel);

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  Platform::Sequence EndOfRun(bool win);
  Platform::Sequence Confetti();

  FinishingRun* _run = nullptr;
  bool _finished = false;
  bool _win = false;
};

}  // namespace Selvarin::Game::Managers
