#pragma once
// The character's named animations over the model's animation controller: run, stop, idle,
// punches, cheering, the victory dances and the defeat, and the switch for ragdoll falls.
#include <memory>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Platform {
class Animator;
}

namespace Selvarin::Game::Character {

class CharacterGameLogic;

class AnimatorController final : public Platform::Component {
 public:
  /// Fires the trigger of that name after putting the animator back in place.
  void PlayAnimation(std::string_view name);
  void SetFloat(std::string_view name, float value);
  void SetBool(std::string_view name, bool value);
  /// Trigger "Run" and the run sound.
  void PlayRun();
  /// Unless the run has finished: trigger "StopRunning" and stop the run sound.
  void StopRun();
  void PlayIdle();
  /// One of four victory dances ("WinLevel" 1 to 4, back to 0 0.4 s later).
  void PlayWinLevel();
  void PlayCheering();
  /// Fires "Defeat" once the animation is out of the defeat state.
  void PlayLooseGame();
  /// The current state's name is `stateName`.
  bool isPlaying(std::string_view stateName) const;
  bool IsAnimatorEnable() const;
  void DisableAnimator();
  /// Turns the animation back on, the model back in place (and, with resetHips, the hips).
  void EnableAnimator(bool resetHips);
  void RefreshAnimatorPositions(bool resetHips);
  int currentAnimationTrigger() const { return _currentAnimationTrigger; }

  std::shared_ptr<Character::CharacterGameLogic> CharacterGameLogic;

 protected:
  void OnStart() override;

 private:
  Platform::Animator* ModelAnimator();
  Platform::Sequence WinLevelReset();
  Platform::Sequence LooseGame();

  Platform::Ref<Platform::Animator> _animator;
  int _currentAnimationTrigger = -1;
};

}  // namespace Selvarin::Game::Character
