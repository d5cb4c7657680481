#pragma once
// The end of a run: the finished flag that every part of the run consults. The closing
// sequence (freeze, end cameras, dialogs) joins with the end-of-level screens.
#include "platform/core/Component.h"

namespace Selvarin::Game::Managers {

class EndGameManager final : public Platform::Component {
 public:
  static EndGameManager* GetInstance();

  /// Ends the run once; later calls are ignored.
  void EndGame(bool win);
  bool IsGameFinished() const { return _finished; }
  /// The result of the run once it has finished.
  bool IsWin() const { return _win; }

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  bool _finished = false;
  bool _win = false;
};

}  // namespace Selvarin::Game::Managers
