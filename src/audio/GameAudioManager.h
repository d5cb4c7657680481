#pragma once
// The level scene's music hook for the end of a race. The game plays no music there: the
// coin jingle of the reward screens is its sound.
#include "platform/core/Component.h"

namespace Selvarin::Game::Audio {

class GameAudioManager final : public Platform::Component {
 public:
  /// The manager of the current level scene, or null.
  static GameAudioManager* GetInstance();
  void PlayWinMusic() {}
  void PlayLooseMusic() {}

 protected:
  void OnCreate() override;
  void OnDestroy() override;
};

}  // namespace Selvarin::Game::Audio
