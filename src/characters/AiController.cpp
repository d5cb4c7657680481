/*
 * Plays an opponent with three loops that run side by side and meet in shared fields. Growth adds
 * strength on a timer, Sensing refills the lists of dumbbells, entrances and rivals, and Brain
 * draws one task after another from those lists and waits for it to end. Tasks steer by calling
 * SetAiTarget over and over and stop when it refuses, so Deactivate ends a chase at its next
 * check. OnStart has to set the difficulty and the level data before the loops begin, as they read
 * both without checking the numbers again.
 */
#include "characters/AiController.h"

#include <algorithm>
#include <cmath>

#include "characters/ActionController.h"
#include "characters/AnimatorController.h"
#include "characters/CharacterGameLogic.h"
#include "characters/ColliderVolume.h"
#include "characters/InputController.h"
#include "core/EndGameManager.h"
#include "core/LevelData.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "util/GameUtility.h"
#include "world/CollectibleItemController.h"

namespace Selvarin::Game::Character {

using Database::Tables::AiDifficulty;
using Managers::BridgeEntranceType;
using Managers::LevelData;
using Platform::Vec3;
namespace Utility = SelvarinKit::Utility::GameUtility;

namespace {

bool Chance(float chance) { return Utility::ShouldDoSomethingWithChanceOf(chance); }

// Leaves height out, so a dumbbell still in the air counts as being as near as one on the ground
// below it.
float HorizontalDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// A character without an input controller counts as locked, which keeps the player from being
// picked, and a chase from going on, in that case.
bool InputLocked(const CharacterGameLogic& hub) {
  const auto* input = hub.InputController.Get();
  return !input || input->LockInput();
}

// Plays like the middle rows: collects mostly, fights now and then, tries bridges.
AiDifficulty DefaultChances(AiDifficulty row) {
  // Replaces the chances and chase times only; id, level, starting strength and growth stay those
  // of the row. The four bands add up to 0.15 + 0.6 + 0.1 + 0.08 = 0.93, and the 0.07 left over
  // goes to moving around.
  row.goAfterAllPlayerChance = 0.15f;
  row.goAfterRealPlayerChance = 0.5f;
  row.goAfterTargetChance = 0.6f;
  row.goAfterNearestTargetChance = 0.6f;
  row.goAfterTarget2Chance = 0.1f;
  row.idleChance = 0.08f;
  row.collectAfterHitChance = 0.5f;
  row.goAfterPlayerUpdateTime = 0.5f;
  row.goAfterPlayerMaxTime = 4;
  return row;
}

bool IsFraction(float v) { return v >= 0 && v <= 1; }  // false for NaN too

}  // namespace

// Works on a copy and leaves the stored row alone. One bad value replaces all chances and chase
// times together, because they are balanced against each other; the growth interval is judged
// apart.
AiDifficulty PlayableDifficulty(const AiDifficulty& stored) {
  AiDifficulty row = stored;
  // RefreshTask lays these four end to end along a single roll from 0 to 1, so a sum such as 1.1
  // would push the last band partly out of reach. The small allowance in the check lets rounding
  // pass.
  const float bands = row.goAfterAllPlayerChance + row.goAfterTargetChance + row.goAfterTarget2Chance + row.idleChance;
  const bool chancesOk = IsFraction(row.goAfterAllPlayerChance) && IsFraction(row.goAfterRealPlayerChance) &&
                         IsFraction(row.goAfterTargetChance) && IsFraction(row.goAfterNearestTargetChance) &&
                         IsFraction(row.goAfterTarget2Chance) && IsFraction(row.idleChance) &&
                         IsFraction(row.collectAfterHitChance) && bands <= 1.0f + 1e-4f &&
                         row.goAfterPlayerUpdateTime >= 0.05f && row.goAfterPlayerMaxTime >= 0 &&
                         row.goAfterPlayerMaxTime <= 600;
  if (!chancesOk) {
    Platform::Debug::Log(
        "Opponent profile {} (level {}) has chances or chase times that cannot be played (the bands add up to {}); "
        "it plays with the default chances",
        row.id, row.level, bands);
    row = DefaultChances(row);
  }
  // The growth loop waits this long between gains; a zero or negative wait would never yield.
  if (!(row.increaseScoreInterval >= 0.1f)) {
    Platform::Debug::Log("Opponent profile {} grows every {} s; it grows every 5 s instead", row.id,
                         row.increaseScoreInterval);
    row.increaseScoreInterval = 5;
  }
  row.startGameScoreRangeStart = std::max(0, row.startGameScoreRangeStart);
  row.increaseScoreAmount = std::max(0, row.increaseScoreAmount);
  return row;
}

void AiController::OnStart() {
  auto* hub = CharacterGameLogic.get();
  if (hub) _actionController = hub->ActionController.Get();
  _levelData = LevelData::GetInstance();
  // The record's row is optional. What is kept is the checked copy, and the loops read only that.
  if (hub && hub->CharacterInGameData().Difficulty) {
    _difficulty = PlayableDifficulty(*hub->CharacterInGameData().Difficulty);
  } else {
    Platform::Debug::Log("An opponent has no difficulty row; it plays with the default chances");
    // The id matters beyond its name: RefreshTask uses it for how many missing levels still allow
    // a try at a bridge, and for the size of a turbo gain.
    _difficulty = PlayableDifficulty(DefaultChances(AiDifficulty{.id = 3, .level = 3, .startGameScoreRangeEnd = 1, .increaseScoreInterval = 5}));
  }
  // Sense clears and refills these lists about once a second, so the memory is taken once and
  // reused.
  _dumbbells.reserve(static_cast<size_t>(numberOfNearestToConsider) + 2);
  _droppedDumbbells.reserve(16);
  _entrances.reserve(8);
  // Stands still until StartSequenceOfAi sets it moving after its random delay.
  if (auto* input = hub ? hub->InputController.Get() : nullptr) input->StopTheMovement();
  // Outside a level (a line-up of looks) there is no race to play: the opponent just stands.
  if (!_levelData) return;
  StartSequence(StartSequenceOfAi());
}

// Either this opponent's own flag or the end of the whole race is enough; without an
// EndGameManager the flag alone decides.
bool AiController::Finished() const {
  if (IsGameFinished) return true;
  const auto* end = Managers::EndGameManager::GetInstance();
  return end && end->IsGameFinished();
}

Vec3 AiController::Position() const { return GetTransform().Position(); }

// Notes and counts the decision, and forgets the bridge of an earlier task unless the new one also
// heads for a bridge. The task's value is the index, so _taskCounts needs a slot for each AiTask.
void AiController::Begin(AiTask task) {
  _currentTask = task;
  ++_taskCounts[static_cast<size_t>(task)];
  if (task != AiTask::GoAfterEntrance && task != AiTask::TurboMode) _entranceBridge = -1;
}

void AiController::Activate() {
  _isAiEnable = true;
  // After the race the flag is set but no new sensing loop starts.
  if (Finished()) return;
  // A release while already released (idling ends as a hit recovery does) would leave the
  // earlier loop running unreachable; one loop does all the sensing there is.
  StopSequence(_sensingLoop);
  _sensingLoop = StartSequence(Sensing());
}

// Brain keeps running: a chase under way ends when SetAiTarget or its own check next sees the
// flag, and after that Brain only polls.
void AiController::Deactivate() {
  _isAiEnable = false;
  StopSequence(_sensingLoop);
}

// Turns the character toward the target once, from where it stands now, so callers repeat it to
// follow something that moves. False means the opponent is switched off; a missing input
// controller still gives true.
bool AiController::SetAiTarget(Vec3 target) {
  if (!_isAiEnable) return false;
  _target = Vec3(target.x, 4, target.z);
  const Vec3 own = Position();
  if (auto* input = CharacterGameLogic ? CharacterGameLogic->InputController.Get() : nullptr)
    input->SetRotation(Utility::AngleBetweenVector2Normal(Platform::Vec2(target.x - own.x, target.z - own.z)));
  if (auto* marker = cube.Get()) marker->GetTransform().SetPosition(_target);
  return true;
}

bool AiController::DoesAiStillNeedToGo(Vec3 position, Vec3 target, float distance) {
  return HorizontalDistance(position, target) > distance;
}

// Prey must be on the same floor and strictly weaker, and must hold at least 2 dumbbells: 10
// against 9 is a chase, 9 against 9 is not, and someone with 1 is left alone.
bool AiController::CanGoAfterAnother(const Character::CharacterGameLogic& other) const {
  if (!CharacterGameLogic) return false;
  const auto& own = CharacterGameLogic->CharacterInGameData();
  const auto& them = other.CharacterInGameData();
  return own.FloorNumber == them.FloorNumber && them.CollectedItemCount < own.CollectedItemCount &&
         own.CollectedItemCount > 1 && them.CollectedItemCount > 1;
}

// Without a usable floor it gives the opponent's own position, so callers always get a point.
Vec3 AiController::GetRandomLocation() const {
  const auto* level = _levelData.Get();
  const int f = CharacterGameLogic ? CharacterGameLogic->CharacterInGameData().FloorNumber : 0;
  if (!level || f < 0 || f >= static_cast<int>(level->platformDetails.size())) return Position();
  const auto* floor = level->platformDetails[static_cast<size_t>(f)].floor.Get();
  if (!floor) return Position();
  return Utility::RandomPointInBox(ColliderVolume(*floor), false, 0.5f, 0);
}

Platform::Sequence AiController::StartSequenceOfAi() {
  // Growth begins before the random delay, so the starting strength does not wait for it, while
  // the delay lets opponents set off at different moments.
  StartSequence(Growth());
  co_await Platform::Seconds(Platform::Random::Range(0.0f, 2.5f));
  // Started ahead of Brain, whose first decision reads the lists this loop fills.
  _sensingLoop = StartSequence(Sensing());
  if (auto* input = CharacterGameLogic ? CharacterGameLogic->InputController.Get() : nullptr) input->StartTheMovement();
  co_await Brain();
}

Platform::Sequence AiController::Growth() {
  // The starting strength is drawn from the row's range. The first regular gain follows 3 s later,
  // and each wait after it is at least 0.1 s, as PlayableDifficulty made sure.
  if (auto* actions = _actionController.Get())
    actions->ChangeCharacterMuscle(
        Platform::Random::Range(_difficulty.startGameScoreRangeStart, _difficulty.startGameScoreRangeEnd));
  co_await Platform::Seconds(3);
  while (true) {
    if (auto* actions = _actionController.Get()) actions->ChangeCharacterMuscle(_difficulty.increaseScoreAmount);
    co_await Platform::Seconds(_difficulty.increaseScoreInterval);
  }
}

Platform::Sequence AiController::Sensing() {
  while (!Finished()) {
    Sense();
    // The random wait spreads the scans of several opponents over different frames.
    co_await Platform::Seconds(Platform::Random::Range(0.65f, 1.5f));
  }
}

// Clears the lists before any check, so with no level or an unknown floor they end up empty
// instead of showing what was seen before.
void AiController::Sense() {
  _dumbbells.clear();
  _droppedDumbbells.clear();
  _entrances.clear();
  auto* level = _levelData.Get();
  if (!level || !CharacterGameLogic) return;
  const auto& own = CharacterGameLogic->CharacterInGameData();
  const int f = own.FloorNumber;
  if (f < 0 || f >= static_cast<int>(level->platformDetails.size())) return;
  const auto& floor = level->platformDetails[static_cast<size_t>(f)];
  // Kept in the floor's own order: RefreshTask picks a bridge number from the floor's list and
  // GoAfterEntrance uses it as an index into this one.
  for (const auto& entrance : floor.entrances) _entrances.push_back(entrance.placement);
  const int colour = own.DumbbellColor.ColorId;
  const Vec3 here = Position();
  // An opponent goes only for active dumbbells that are neutral (-1) or in its own color.
  auto mine = [colour](const Dumbbell& item) {
    return item.IsActivated() && item.GetObject().ActiveInHierarchy() &&
           (item.DumbbellColor.ColorId == colour || item.DumbbellColor.ColorId == -1);
  };
  // The nearest of the whole floor, kept sorted as they come: the first in the floor's row order
  // would keep an opponent on the side of the floor where the rows begin.
  const size_t keep = static_cast<size_t>(std::max(0, numberOfNearestToConsider)) + 1;
  for (const auto& record : floor.collectibleItemsData) {
    auto* item = record.collectibleItem.Get();
    if (!item || !mine(*item)) continue;
    const float d = HorizontalDistance(here, item->GetTransform().Position());
    // With room for 3 and distances 2, 5, 9 held, a dumbbell at 4 replaces the 9 and is swapped
    // forward to give 2, 4, 5, while one at 12 is skipped. The limit is at least 1, so back() is
    // only read when the list holds something.
    if (_dumbbells.size() < keep) _dumbbells.emplace_back(d, item);
    else if (d < _dumbbells.back().first) _dumbbells.back() = {d, item};
    else continue;
    for (size_t i = _dumbbells.size() - 1; i > 0 && _dumbbells[i].first < _dumbbells[i - 1].first; --i)
      std::swap(_dumbbells[i], _dumbbells[i - 1]);
  }
  // Dropped dumbbells are not sorted, since GoAfterDumbbell picks one of them at random.
  for (const auto& record : floor.droppedItems)
    if (auto* item = record.collectibleItem.Get(); item && mine(*item)) _droppedDumbbells.emplace_back(item);
  // A character that is gone counts as 0 away and sorts to the front, where RefreshTask steps over
  // it.
  auto distance = [&](const std::weak_ptr<Character::CharacterGameLogic>& w) {
    const auto hub = w.lock();
    const auto* body = hub ? hub->Character.Get() : nullptr;
    return body ? HorizontalDistance(here, body->GetTransform().Position()) : 0.0f;
  };
  // RefreshTask takes the first rival that fits, so this order makes it the nearest one as of the
  // last look.
  std::sort(otherBlenders.begin(), otherBlenders.end(),
            [&](const auto& a, const auto& b) { return distance(a) < distance(b); });
}

Platform::Sequence AiController::Brain() {
  while (true) {
    if (Finished()) {
      // The winner leaves without the losing animation; everyone else is locked and stopped first,
      // then plays it.
      if (!CharacterGameLogic || CharacterGameLogic->CharacterInGameData().IsWin) co_return;
      if (auto* input = CharacterGameLogic->InputController.Get()) {
        input->SetLockInput(true);
        input->StopTheMovement();
      }
      if (auto* animator = CharacterGameLogic->AnimatorController.Get()) animator->PlayLooseGame();
      co_return;
    }
    if (!_isAiEnable) {
      // While switched off it only looks again twice a second, so a release can be noticed up to
      // half a second late.
      co_await Platform::Seconds(0.5);
      continue;
    }
    co_await RefreshTask();
    // A task that could not even start still lets a frame pass before the next decision.
    co_await Platform::NextFrame();
  }
}

Platform::Sequence AiController::RefreshTask() {
  if (!CharacterGameLogic) co_return;
  const auto& own = CharacterGameLogic->CharacterInGameData();
  const int f = own.FloorNumber;
  const int L = own.Level;

  const auto player = RealPlayer.lock();
  std::shared_ptr<Character::CharacterGameLogic> prey;
  // The player is considered first and has to pass a chance and be free to move. Failing that, the
  // nearest fitting rival becomes prey with no roll of its own.
  if (player && CanGoAfterAnother(*player) && Chance(_difficulty.goAfterRealPlayerChance) && !InputLocked(*player))
    prey = player;
  if (!prey)
    for (const auto& w : otherBlenders)
      if (auto other = w.lock(); other && other->Character.Get() && CanGoAfterAnother(*other)) {
        prey = std::move(other);
        break;
      }

  const auto* level = _levelData.Get();
  const Managers::PlatformDetailData* floor =
      level && f >= 0 && f < static_cast<int>(level->platformDetails.size())
          ? &level->platformDetails[static_cast<size_t>(f)]
          : nullptr;
  const int entrances = floor ? static_cast<int>(floor->entrances.size()) : 0;
  const int b = entrances > 0 ? Platform::Random::Range(0, entrances) : -1;
  const Managers::EntranceData* e = b >= 0 ? &floor->entrances[static_cast<size_t>(b)] : nullptr;
  // Levels still missing for the bridge; zero or negative when the opponent is already strong
  // enough.
  const int shortOf = e ? e->levelNeed - L : 0;
  const int id = _difficulty.id;
  // With id 3 the opponent tries when fewer than 6 - 3 = 3 levels are missing: for a bridge that
  // needs level 8 it goes at level 6 but not at 5. A higher id makes it wait until it is closer.
  const bool canEnter = e && shortOf < 6 - id && L > 1 && e->bridgeEntranceType == BridgeEntranceType::NormalBridge;

  const float r = Platform::Random::Range(0.0f, 1.0f);
  // One roll picks among adjoining bands. With the default chances, prey and an open bridge: up to
  // 0.15 chase, to 0.75 dumbbells, to 0.85 bridge, to 0.93 idle, and the rest moving around.
  // Without prey the dumbbells start at 0, and without a bridge they reach to 0.85.
  float pEnd = prey ? _difficulty.goAfterAllPlayerChance : 0;
  float tEnd = _difficulty.goAfterAllPlayerChance + _difficulty.goAfterTargetChance;
  float t2End = tEnd + _difficulty.goAfterTarget2Chance;
  if (!canEnter) tEnd = t2End;  // the bridge's share goes to the dumbbells; T2 is empty
  const float iEnd = t2End + _difficulty.idleChance;
  const float tStart = pEnd;
  auto in = [r](float from, float to) { return r > from && r < to; };

  const auto* playerRecord = player ? &player->CharacterInGameData() : nullptr;
  // Catching up is open only to an opponent on a lower floor than the player. A bridge was found,
  // so the level it came from is not null here.
  if (e && playerRecord && f < playerRecord->FloorNumber && r < own.TurboChance && level->IsTurboModeBridgeFree(b)) {
    // The bridge is claimed before the first wait, while the check just made still holds.
    _levelData->SetTurboModeBusyBridge(b);
    const int per = level->dumbbellPerLevel;
    // Draws a gain in whole levels, always more than are missing: 2 missing with id 3 gives 3, 4
    // or 5 levels, at 7 dumbbells each 21 to 35. The inner max keeps the range from being empty,
    // and the outer one below turns a negative gain into 0.
    const int k = Platform::Random::Range(shortOf + 1, std::max(shortOf + 2, shortOf + id + 1));
    co_await TurboMode(std::max(0, per * k), b);
  } else if (canEnter && Chance(0.25f)) {
    // An extra one-in-four try at an open bridge, rolled apart from the bands, so bridges are
    // tried more often than their band alone suggests.
    Begin(AiTask::GoAfterEntrance);
    co_await GoAfterEntrance(b);
  } else if (!_droppedDumbbells.empty() && r < _difficulty.collectAfterHitChance) {
    // This test starts from 0 and so cuts across the bands: at 0.5, any roll below that goes for
    // dropped dumbbells when some are known, ahead of prey.
    Begin(AiTask::GoAfterDroppedDumbbell);
    co_await GoAfterDumbbell(true);
  } else if (prey && in(0, pEnd)) {
    Begin(prey == player ? AiTask::GoAfterRealPlayer : AiTask::GoAfterOpponent);
    co_await GoAfterPlayer(std::move(prey));
  } else if (_dumbbells.size() > 2 && in(tStart, tEnd)) {
    Begin(AiTask::GoAfterDumbbell);
    co_await GoAfterDumbbell(false);
  } else if (canEnter && in(tEnd, t2End)) {
    Begin(AiTask::GoAfterEntrance);
    co_await GoAfterEntrance(b);
  } else if (in(t2End, iEnd)) {
    Begin(AiTask::Idle);
    co_await Idle();
  } else {
    // Also catches rolls whose band could not be used, such as a dumbbell roll with fewer than
    // three of them known.
    Begin(AiTask::MoveAround);
    co_await MoveAround(Platform::Random::Range(2.0f, 4.0f));
  }
}

Platform::Sequence AiController::TurboMode(int dumbbellIncrease, int bridgeNumber) {
  Begin(AiTask::TurboMode);
  // The strength comes before the walk, so that the level is there when the opponent reaches the
  // bridge.
  if (auto* actions = _actionController.Get()) actions->ChangeCharacterMuscle(dumbbellIncrease);
  co_await GoAfterEntrance(bridgeNumber);
}

Platform::Sequence AiController::GoAfterDumbbell(bool dropped) {
  Platform::Ref<Dumbbell> target;
  if (dropped) {
    if (!_droppedDumbbells.empty())
      target = _droppedDumbbells[static_cast<size_t>(Platform::Random::Range(0, static_cast<int>(_droppedDumbbells.size())))];
    // Emptied after one pick, so Brain does not chase drops again until Sense has looked anew.
    _droppedDumbbells.clear();
  } else if (!_dumbbells.empty()) {
    // On success one of the two nearest, otherwise any of those kept. The min below covers a list
    // with a single entry.
    const int n = Chance(_difficulty.goAfterNearestTargetChance)
                      ? Platform::Random::Range(0, 2)
                      : Platform::Random::Range(0, static_cast<int>(_dumbbells.size()));
    target = _dumbbells[static_cast<size_t>(std::min(n, static_cast<int>(_dumbbells.size()) - 1))].second;
  }
  // The dumbbell may have vanished since the last look, in which case Brain decides again on the
  // next frame.
  if (!target || !SetAiTarget(target->GetTransform().Position())) co_return;
  const double start = Platform::Time::Now();
  while (true) {
    co_await Platform::Seconds(0.3);
    if (Platform::Time::Now() - start > 5) co_return;
    auto* item = target.Get();
    // SetAiTarget stands last because it steers: it runs only when nothing before it has ended the
    // chase. The chance to give up is rolled at each check, so at most 16 times within the 5 s.
    if (!_isAiEnable || Finished() || !item || !DoesAiStillNeedToGo(Position(), item->GetTransform().Position(), 4.5f) ||
        Chance(rejectChance) || !SetAiTarget(item->GetTransform().Position()))
      co_return;
  }
}

Platform::Sequence AiController::GoAfterEntrance(int bridgeNumber) {
  if (_entrances.empty()) co_return;
  if (bridgeNumber == -1) bridgeNumber = Platform::Random::Range(0, static_cast<int>(_entrances.size()));
  // The lists may have been refilled for another floor, or emptied, since the number was chosen.
  if (bridgeNumber < 0 || bridgeNumber >= static_cast<int>(_entrances.size())) co_return;
  const Platform::Ref<Platform::Object> target = _entrances[static_cast<size_t>(bridgeNumber)];
  if (!target || !SetAiTarget(target->GetTransform().Position())) co_return;
  // Set only while the opponent is really on its way; the exits above leave it untouched.
  _entranceBridge = bridgeNumber;
  const double start = Platform::Time::Now();
  while (true) {
    co_await Platform::Seconds(1);
    // Leaves the loop instead of the sequence, so that the bridge is cleared below on this way out
    // too.
    if (Platform::Time::Now() - start > 6) break;
    auto* entrance = target.Get();
    if (!_isAiEnable || Finished() || !entrance ||
        !DoesAiStillNeedToGo(Position(), entrance->GetTransform().Position(), 3) || Chance(rejectChance) ||
        !SetAiTarget(entrance->GetTransform().Position()))
      break;
  }
  _entranceBridge = -1;
}

// Holding the prey's hub by shared pointer keeps it alive for the whole chase. Its body can still
// go, so that is fetched again after each wait.
Platform::Sequence AiController::GoAfterPlayer(std::shared_ptr<Character::CharacterGameLogic> prey) {
  const auto* body = prey ? prey->Character.Get() : nullptr;
  if (!body || !SetAiTarget(body->GetTransform().Position())) co_return;
  const double start = Platform::Time::Now();
  // At least 0.05 s after PlayableDifficulty, so the loop cannot spin without letting time pass.
  const double step = _difficulty.goAfterPlayerUpdateTime;
  while (true) {
    co_await Platform::Seconds(step);
    if (Platform::Time::Now() - start > _difficulty.goAfterPlayerMaxTime) co_return;
    body = prey->Character.Get();
    if (!_isAiEnable || Finished() || !body || !DoesAiStillNeedToGo(Position(), body->GetTransform().Position(), 3) ||
        InputLocked(*prey) || Chance(rejectChance) || !SetAiTarget(body->GetTransform().Position()))
      co_return;
  }
}

Platform::Sequence AiController::Idle() {
  auto* input = CharacterGameLogic ? CharacterGameLogic->InputController.Get() : nullptr;
  if (input) input->StopTheMovement();
  // Stops sensing and makes SetAiTarget refuse, so nothing turns the opponent while it stands.
  Deactivate();
  co_await Platform::Seconds(Platform::Random::Range(1.5f, 4.5f));
  while (_actionController && _actionController->IsRagdoll()) co_await Platform::Seconds(0.5);
  // Comes after the wait for the end of a fall, as starting to walk during one would move a
  // character that still lies on the ground.
  Activate();
  if (input) input->StartTheMovement();
}

// Heads for a new random point of the floor every half second, so it wanders without needing to
// arrive anywhere. The time drawn by RefreshTask, 2 to 4 s, is the upper limit.
Platform::Sequence AiController::MoveAround(float time) {
  if (!SetAiTarget(GetRandomLocation())) co_return;
  const double start = Platform::Time::Now();
  while (true) {
    co_await Platform::Seconds(0.5);
    if (Platform::Time::Now() - start >= time || !_isAiEnable || Finished()) co_return;
    if (!SetAiTarget(GetRandomLocation()) || Chance(rejectChance)) co_return;
  }
}

}  // namespace Selvarin::Game::Character
