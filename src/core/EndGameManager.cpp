/*
 * Closes a run exactly once and turns its result into coins, stored counters and analytics events.
 * EndGame latches the result and starts a timed sequence, which freezes the run through the
 * FinishingRun interface, moves the view to an end camera and opens the matching dialog. A win
 * waits for the confetti before it records and opens its dialog; a loss records first and plays
 * its closing animation after the dialog is requested. The run pointer is optional, so each use of
 * it is checked.
 */
#include "core/EndGameManager.h"

#include <algorithm>

#include "analytics/AnalyticEventHelper.h"
#include "analytics/AnalyticsData.h"
#include "core/GameSceneManager.h"
#include "persistence/AnalyticsDataService.h"
#include "persistence/MainDataService.h"
#include "persistence/PlayerDataService.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"

namespace Selvarin::Game::Managers {

namespace {
EndGameManager* g_instance = nullptr;
using Analytics::AnalyticsData;

void Deactivate(const Platform::Ref<Platform::FollowCamera>& camera) {
  if (auto* c = camera.Get()) c->GetObject().SetActive(false);
}
}  // namespace

EndGameManager* EndGameManager::GetInstance() { return g_instance; }
void EndGameManager::OnCreate() { g_instance = this; }
void EndGameManager::OnDestroy() {
  if (g_instance == this) g_instance = nullptr;
}

// A gem level ignores the arguments and pays the coins gathered in AnalyticsData. Otherwise the
// win flag only changes the fixed part, so the same counters pay 75 more for a win than for a
// loss.
int EndGameManager::CalculateCoin(int hitOtherCount, int eatCount, bool isWin, bool isGemLevel) {
  if (isGemLevel) return AnalyticsData::GemLevelCoins;
  return eatCount + 10 * hitOtherCount + (isWin ? 100 : 25);
}

void EndGameManager::EndGame(bool win) {
  // The flag is set before anything else happens, so a second finish cannot start another
  // sequence, count the run twice or change the stored result.
  if (_finished) return;
  _finished = true;
  _win = win;
  Platform::Debug::Log("Run finished: {}", win ? "win" : "loss");
  if (_run) _run->HidePlayerHeadCanvas();
  StartSequence(EndOfRun(win));
}

// Runs as a coroutine: each co_await hands control back to the game while the wait elapses, so the
// run and the cameras must outlive those waits.
Platform::Sequence EndGameManager::EndOfRun(bool win) {
  if (_run) _run->FreezeRun();
  if (win) {
    if (_run) _run->HideWinObjects();
    const bool gem = _run && _run->IsGemLevel();
    if (gem) _run->DestroyCoinBoxes();
    if (auto* camera = (gem ? cameraGemLevel : cameraWin).Get()) SetCameraTarget(*camera, 0, gem);
    if (_run) _run->PauseGame();
    // Started as its own sequence so that its half-second delay runs inside the three-second wait
    // below instead of adding to it.
    StartSequence(Confetti());
    co_await Platform::Seconds(3);
    UpdateAnalytics(true);
    LoadWinDialog();
  } else {
    UpdateAnalytics(false);
    if (_run) {
      _run->HideLooseObject();
      _run->PauseGame();
    }
    // The loss shows who won: the camera stands at the winner's shoulder as it reaches the finish.
    if (auto* camera = cameraLoose.Get()) SetCameraTarget(*camera, 0, false, _run ? _run->WinnerCharacter() : nullptr);
    GameSceneManager::LoadLooseDialog();
    co_await Platform::Seconds(1);
    if (_run) _run->PlayLooseGame();
  }
}

Platform::Sequence EndGameManager::Confetti() {
  co_await Platform::Seconds(0.5);
  if (auto* confetti = confettiObject.Get()) {
    // Thrown up round the player, wherever the run ended.
    if (Platform::Object* character = _run ? _run->PlayerCharacter() : nullptr)
      confetti->GetTransform().SetPosition(character->GetTransform().Position());
    confetti->SetActive(true);
    std::vector<Platform::ParticleSystem*> systems;
    confetti->GetComponentsInChildren(systems, true);
    for (auto* system : systems) system->Play();
  }
}

// Without an explicit character the camera takes the player; with neither, its existing targets
// stay. The listed cameras are switched off first and the chosen one is switched on last, so it
// ends up active even when it is in that list.
void EndGameManager::SetCameraTarget(Platform::FollowCamera& camera, float offset, bool lookAtCharacter, Platform::Object* character) {
  for (const auto* c : {&cameraStarGetting, &cameraMain, &cameraWin, &cameraLoose}) Deactivate(*c);
  if (!character && _run) character = _run->PlayerCharacter();
  if (character) {
    Platform::Transform& t = character->GetTransform();
    // Child index 1 is the second child, hence the test for more than one; a body with fewer
    // children is followed directly.
    Platform::Object& target = t.ChildCount() > 1 ? t.Child(1)->GetObject() : *character;
    camera.follow = target;
    camera.lookAt = lookAtCharacter ? *character : target;
  }
  camera.GetObject().SetActive(true);
  // The offset is added to the current value, so repeated calls with a non-zero offset accumulate.
  if (camera.hasOffset) camera.offset += Platform::Vec3(0, offset, 0);
}

void EndGameManager::UpdateAnalytics(bool win) {
  AnalyticsData::EndTime = Platform::Time::Now();
  auto& analytics = Database::AnalyticsDataService::GetInstance(0);
  // Read before the counters are updated, so the finish event reports the difficulty from before
  // this run's change.
  const int band = analytics.GetLevelDifficulty();
  // Clamped to at least 1 because it is the divisor below. With a setting of 4, a win contributes
  // +0.25 and a loss -0.25, so four wins make one full step.
  const int n = std::max(1, Database::MainDataService::GetInstance(0).GetGameData().repeatedWinToIncreaseDifficulty);
  Database::Tables::PlayerAnalytics change;
  change.winStreak = win ? 1 : -1;
  change.hitByOtherCount = AnalyticsData::HitByOtherCount;
  change.hitOtherCount = AnalyticsData::HitOtherCount;
  change.hitByTrapCount = AnalyticsData::HitByTrapCount;
  change.eatCount = AnalyticsData::EatCount;
  change.levelDifficulty = (win ? 1.0f : -1.0f) / static_cast<float>(n);
  // The run's counters land in one commit: each would wait for the disk on its own.
  Database::Sqlite::Transaction counters(Database::MainDataService::GetInstance(0).GetConnection());
  analytics.UpdatePlayerAnalytics(change);
  const int level = Database::PlayerDataService::GetInstance(0).GetPlayer().level;
  analytics.UpdateLevelAnalytics(level, {.startTime = AnalyticsData::StartTime,
                                         .endTime = AnalyticsData::EndTime,
                                         .hitOtherCount = AnalyticsData::HitOtherCount,
                                         .hitByOtherCount = AnalyticsData::HitByOtherCount,
                                         .eatCount = AnalyticsData::EatCount,
                                         .hitByTrapCount = AnalyticsData::HitByTrapCount});
  // The events follow the commit, so the database work is finished before anything is reported.
  // The stage event is sent here for a loss only.
  counters.Commit();
  auto& events = Analytics::AnalyticEventHelper::GetInstance();
  if (!win) events.SendStageFinished(false);
  events.SendLevelFinished(level, win, band, false, false);
}

void EndGameManager::LoadWinDialog() { GameSceneManager::LoadLevelFinishedDialog(); }

}  // namespace Selvarin::Game::Managers
