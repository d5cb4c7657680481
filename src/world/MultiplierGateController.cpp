/*
 * Turns a character's touch on a gate into a change of its dumbbell count, then destroys the gate.
 * Initialize and Refresh settle the label, tint and video icon beforehand. ExplodeAndCollect
 * claims the gate and goes to GetReward either directly or through the video's callback; GetReward
 * fixes the amount and starts Burst, which applies it after a delay. The _isExploding flag keeps a
 * claimed gate from being taken twice.
 */
#include "world/MultiplierGateController.h"

#include <cmath>
#include <stdexcept>

#include "ads/AdMediationObjectScript.h"
#include "ads/RewardVideoAdController.h"
#include "platform/anim/Animator.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/Object.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Text.h"
#include "util/GameUtility.h"

namespace Selvarin::Game::World {

namespace {
constexpr double kEffectDelay = 0.3;
constexpr double kBurstSeconds = 1;

int CheckedType(MultiplierGateType type) {
  const int value = static_cast<int>(type);
  if (value < 0 || value > 3) throw std::out_of_range("Unknown multiplier gate type " + std::to_string(value));
  return value;
}
}  // namespace

// The result is the change in dumbbells, not the new total. With level 4, n 3 and d 2, Multiply
// gives (12 - 4) * 2 = 16. Divide floors a negative number, so a fraction enlarges the loss: level
// 5, n 2, d 3 gives -7.5, hence -8.
int MultiplierGateController::Reward(MultiplierGateType type, int n, int level, int d) {
  const double l = level;
  switch (type) {
    case MultiplierGateType::Multiply: return static_cast<int>(std::floor((l * n - l) * d));
    case MultiplierGateType::Plus: return n * d;
    case MultiplierGateType::Minus: return -n * d;
    case MultiplierGateType::Divide: return static_cast<int>(std::floor(-(l - l / n) * d));
  }
  // Reached only with a value outside the enum, where CheckedType throws; the return just
  // satisfies the signature.
  CheckedType(type);
  return 0;
}

std::string MultiplierGateController::Label(MultiplierGateType type, int n) {
  // Indexed by the enum's value, so the order must match MultiplierGateType.
  static const char* const prefixes[] = {"x", "+", "-", "÷"};
  return prefixes[CheckedType(type)] + std::to_string(n);
}

void MultiplierGateController::Initialize(bool showAdvIconParam, int countParam, MultiplierGateType typeParam) {
  showAdvIcon = showAdvIconParam;
  count = countParam;
  type = typeParam;
  Refresh();
}

// Only ever clears showAdvIcon; once dropped, the icon returns only if the flag is set again, as
// Initialize does.
void MultiplierGateController::Refresh() {
  if (type == MultiplierGateType::Minus || type == MultiplierGateType::Divide) showAdvIcon = false;
  if (const auto* ads = Advertising::AdMediationObjectScript::GetInstance(); ads && !ads->IsRewardVideoReady())
    showAdvIcon = false;
  const std::string label = Label(type, count);
  if (auto* t = text.Get()) t->SetText(label);
  if (auto* icon = advIcon.Get()) icon->SetActive(showAdvIcon);
  if (auto* p = panel.Get()) {
    const bool gain = type == MultiplierGateType::Multiply || type == MultiplierGateType::Plus;
    const Platform::Color tint = gain ? Platform::Color(0.2f, 0.7f, 1.0f, 0.55f) : Platform::Color(1.0f, 0.25f, 0.3f, 0.55f);
    p->GetMaterialInstance().SetColor("_Color", tint);
  }
}

void MultiplierGateController::ExplodeAndCollect(ChangeMuscle changeMuscleAction, int level, int d, bool isAi,
                                                 const std::function<void()>& reduceGateCountAction) {
  if (_isExploding) return;
  // Set before the video opens, so touches while it plays are ignored; the second callback clears
  // it.
  _isExploding = true;
  auto* video = rewardVideoAdController.Get();
  if (isAi || !showAdvIcon || !video) {
    if (reduceGateCountAction) reduceGateCountAction();
    GetReward(isAi, std::move(changeMuscleAction), level, d);
    return;
  }
  // The floor counts the gate out only once it is taken: a cancelled video leaves it standing,
  // and each later touch would count it out again.
  const Platform::Ref<MultiplierGateController> self(this);
  video->ShowVideo(
      [self, changeMuscleAction, level, d, reduceGateCountAction] {
        // The gate may be gone when the video ends; then it is neither counted out nor rewarded.
        auto* gate = self.Get();
        if (!gate) return;
        if (reduceGateCountAction) reduceGateCountAction();
        gate->GetReward(false, changeMuscleAction, level, d);
      },
      [self] {
        if (auto* gate = self.Get()) gate->_isExploding = false;
      },
      true);
}

void MultiplierGateController::GetReward(bool isAi, ChangeMuscle changeMuscleAction, int level, int d) {
  // The amount is computed here, before Burst's delay, from the level passed in at the touch.
  StartSequence(Burst(isAi, std::move(changeMuscleAction), Reward(type, count, level, d)));
}

Platform::Sequence MultiplierGateController::Burst(bool isAi, ChangeMuscle changeMuscleAction, int reward) {
  co_await Platform::Seconds(kEffectDelay);
  if (changeMuscleAction) changeMuscleAction(reward);
  if (auto* a = animator.Get()) a->SetTrigger("Activate");
  if (auto* p = destroyParticles.Get()) p->Play();
  if (auto* s = destroyParticlesAudioSource.Get()) s->Play();
  if (!isAi) SelvarinKit::Utility::GameUtility::Vibrate(SelvarinKit::Utility::HapticType::HeavyImpact);
  // Hides the listed parts at once, while the gate object lives on for kBurstSeconds.
  for (auto& o : objectsToDisableWhenExplode)
    if (auto* object = o.Get()) object->SetActive(false);
  co_await Platform::Seconds(kBurstSeconds);
  GetObject().Destroy();
}

}  // namespace Selvarin::Game::World
