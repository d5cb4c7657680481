/*
 * Runs the celebration at the finish and gives other code one access point to the current stage.
 * StartClapping shows the hidden guards and fan cubes, plays the confetti and raises the cubes,
 * then starts Cheer, which waits half a second before the fans move. Empty references are skipped.
 */
#include "world/FinishStageController.h"

#include "platform/anim/Animator.h"
#include "platform/core/Object.h"
#include "platform/render/ParticleSystem.h"
#include "util/GameUtility.h"

namespace Selvarin::Game::World {

namespace {
FinishStageController* g_instance = nullptr;
constexpr double kCheerDelay = 0.5;
}  // namespace

FinishStageController* FinishStageController::GetInstance() { return g_instance; }
void FinishStageController::OnCreate() { g_instance = this; }
void FinishStageController::OnDestroy() {
  // A newer stage may have registered already, and its entry must stay.
  if (g_instance == this) g_instance = nullptr;
}

void FinishStageController::StartClapping() {
  for (auto& a : fanCubeAnimators)
    if (auto* animator = a.Get()) animator->GetObject().SetActive(true);
  for (auto& g : bodyGuards)
    if (auto* guard = g.Get()) guard->SetActive(true);
  if (auto* confetti = endGameConfetti.Get()) {
    std::vector<Platform::ParticleSystem*> systems;
    confetti->GetComponentsInChildren(systems, true);
    for (auto* system : systems) system->Play();
  }
  for (auto& a : fanCubeAnimators)
    if (auto* animator = a.Get()) animator->SetTrigger("GoUp");
  StartSequence(Cheer());
}

Platform::Sequence FinishStageController::Cheer() {
  co_await Platform::Seconds(kCheerDelay);
  // Draws per fan, so the crowd mixes both cheers.
  for (auto& a : fansAnimator)
    if (auto* animator = a.Get())
      animator->SetTrigger(SelvarinKit::Utility::GameUtility::ShouldDoSomethingWithChanceOf(0.5f) ? "Cheer1" : "Cheer2");
}

}  // namespace Selvarin::Game::World
