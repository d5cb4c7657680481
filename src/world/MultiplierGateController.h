#pragma once
// A multiplier gate on the player's floor: the first character to run into it has its dumbbells
// multiplied, raised, lowered or divided, then the gate bursts. A positive gate may ask the
// player to watch a rewarded video first; opponents never watch one.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "world/MultiplierGate.h"

namespace Platform {
class Animator;
class MeshRenderer;
class Object;
class ParticleSystem;
class SoundSource;
}  // namespace Platform
namespace Platform::Ui {
class Text;
}
namespace Selvarin::Advertising {
class RewardVideoAdController;
}

namespace Selvarin::Game::World {

class MultiplierGateController : public Platform::Component {
 public:
  using ChangeMuscle = std::function<void(int)>;

  /// The dumbbells a gate of `type` and `count` gives a character of level `level`.
  static int Reward(MultiplierGateType type, int count, int level, int dumbbellPerLevel);
  /// "x3", "+5", "-2", "÷2".
  static std::string Label(MultiplierGateType type, int count);

  /// Stores the icon, count and kind, then refreshes the label and icon.
  void Initialize(bool showAdvIconParam, int countParam, MultiplierGateType typeParam);
  /// Drops the icon from negative gates and while no video is ready; shows the label.
  void Refresh();
  /// A character touched the gate: the first touch takes it and counts it off its floor (after a
  /// video for the player when the icon shows; a cancelled video frees the gate again, still counted).
  void ExplodeAndCollect(ChangeMuscle changeMuscleAction, int characterCurrentLevel, int dumbbellPerLevel, bool isAi,
                         const std::function<void()>& reduceGateCountAction);
  /// Applies the gate's effect after a short delay and bursts the gate.
  void GetReward(bool isAi, ChangeMuscle changeMuscleAction, int characterCurrentLevel, int dumbbellPerLevel);
  bool IsExploding() const { return _isExploding; }

  bool showAdvIcon = false;
  int count = 0;
  MultiplierGateType type = MultiplierGateType::Plus;
  Platform::Ref<Platform::Animator> animator;
  Platform::Ref<Platform::Ui::Text> text;
  Platform::Ref<Platform::Object> advIcon;
  Platform::Ref<Platform::ParticleSystem> destroyParticles;
  Platform::Ref<Advertising::RewardVideoAdController> rewardVideoAdController;
  Platform::Ref<Platform::SoundSource> destroyParticlesAudioSource;
  std::vector<Platform::Ref<Platform::Object>> objectsToDisableWhenExplode;
  Platform::Ref<Platform::MeshRenderer> panel;  // tinted by kind: cool for gains, red for losses

 protected:
  void OnStart() override { Refresh(); }

 private:
  Platform::Sequence Burst(bool isAi, ChangeMuscle changeMuscleAction, int reward);

  bool _isExploding = false;
};

}  // namespace Selvarin::Game::World
