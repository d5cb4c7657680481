/*
 * Plays a character's animations by name on the animator found on its model, and starts or stops
 * the run sound along with some of them. Methods that change the animation go through
 * ModelAnimator, which finds the animator on first need and caches it, while the const queries
 * read only that cache. Trigger animations first put the model back at its parent's origin through
 * RefreshAnimatorPositions. The victory dance and the defeat run as sequences because each may
 * have to wait.
 */
#include "characters/AnimatorController.h"

#include "characters/AudioController.h"
#include "characters/CharacterGameLogic.h"
#include "characters/CharacterParts.h"
#include "core/EndGameManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"

namespace Selvarin::Game::Character {

namespace {
// Without an EndGameManager instance the run counts as unfinished, so StopRun still works.
bool IsRunFinished() {
  const auto* end = Managers::EndGameManager::GetInstance();
  return end && end->IsGameFinished();
}

AudioController* Audio(const std::shared_ptr<CharacterGameLogic>& hub) { return hub ? hub->AudioController.Get() : nullptr; }
}  // namespace

// Fills the cache early, since isPlaying and IsAnimatorEnable never look the animator up
// themselves.
void AnimatorController::OnStart() { ModelAnimator(); }

Platform::Animator* AnimatorController::ModelAnimator() {
  // An empty result is not final: while the hub or its model is unset, each call tries again, so
  // early calls do no harm.
  if (!_animator && CharacterGameLogic)
    if (auto* model = CharacterGameLogic->CharacterModel.Get()) _animator = model->GetComponent<Platform::Animator>();
  return _animator.Get();
}

void AnimatorController::PlayAnimation(std::string_view name) {
  auto* animator = ModelAnimator();
  if (!animator) return;
  RefreshAnimatorPositions(false);
  // SetBool writes this index too, but SetFloat and the "WinLevel" integer leave it alone.
  _currentAnimationTrigger = animator->ParameterIndex(name);
  animator->SetTrigger(name);
}

void AnimatorController::SetFloat(std::string_view name, float value) {
  if (auto* animator = ModelAnimator()) animator->SetFloat(name, value);
}

void AnimatorController::SetBool(std::string_view name, bool value) {
  if (auto* animator = ModelAnimator()) {
    _currentAnimationTrigger = animator->ParameterIndex(name);
    animator->SetBool(name, value);
  }
}

void AnimatorController::PlayRun() {
  PlayAnimation("Run");
  if (auto* audio = Audio(CharacterGameLogic)) audio->PlaySound("Run");
}

void AnimatorController::StopRun() {
  // After the finish this returns before the sound is touched, which is why PlayWinLevel and
  // PlayCheering stop "Run" themselves.
  if (IsRunFinished()) return;
  PlayAnimation("StopRunning");
  if (auto* audio = Audio(CharacterGameLogic)) audio->StopSound("Run");
}

void AnimatorController::PlayIdle() { PlayAnimation("Idle"); }

void AnimatorController::PlayWinLevel() {
  if (auto* audio = Audio(CharacterGameLogic)) audio->StopSound("Run");
  // The upper bound is exclusive, so 5 is never drawn.
  if (auto* animator = ModelAnimator()) animator->SetInteger("WinLevel", Platform::Random::Range(1, 5));
  StartSequence(WinLevelReset());
}

Platform::Sequence AnimatorController::WinLevelReset() {
  co_await Platform::Seconds(0.4);
  if (auto* animator = ModelAnimator()) animator->SetInteger("WinLevel", 0);
}

void AnimatorController::PlayCheering() {
  if (auto* audio = Audio(CharacterGameLogic)) audio->StopSound("Run");
  PlayAnimation("Cheering");
}

void AnimatorController::PlayLooseGame() { StartSequence(LooseGame()); }

// Checks once a second while "Defeat" is still the current state; otherwise the trigger fires
// without a wait. With no cached animator isPlaying is false, so the loop ends at once and
// PlayAnimation makes its own lookup.
Platform::Sequence AnimatorController::LooseGame() {
  while (isPlaying("Defeat")) co_await Platform::Seconds(1);
  PlayAnimation("Defeat");
}

bool AnimatorController::isPlaying(std::string_view stateName) const {
  const auto* animator = _animator.Get();
  return animator && animator->IsInState(stateName);
}

bool AnimatorController::IsAnimatorEnable() const {
  const auto* animator = _animator.Get();
  return animator && animator->Enabled();
}

void AnimatorController::DisableAnimator() {
  if (auto* animator = ModelAnimator()) animator->SetEnabled(false);
}

void AnimatorController::EnableAnimator(bool resetHips) {
  auto* animator = ModelAnimator();
  if (!animator) return;
  RefreshAnimatorPositions(resetHips);
  animator->SetEnabled(true);
}

void AnimatorController::RefreshAnimatorPositions(bool resetHips) {
  auto* animator = ModelAnimator();
  if (!animator) return;
  // Only opponents get their hips and pose reset. For the player resetHips changes nothing, and
  // only the model's own transform is put back below.
  if (resetHips && CharacterGameLogic && CharacterGameLogic->CharacterInGameData().IsAi) {
    if (auto* parts = CharacterGameLogic->CharacterParts.Get())
      if (auto* hips = parts->hips.Get()) hips->GetTransform().SetLocalPosition(Platform::Vec3(0));
    animator->Rebind();
    animator->Advance(0);
  }
  Platform::Transform& t = animator->GetTransform();
  t.SetLocalPosition(Platform::Vec3(0));
  t.SetLocalRotation(Platform::Quat(1, 0, 0, 0));
}

}  // namespace Selvarin::Game::Character
