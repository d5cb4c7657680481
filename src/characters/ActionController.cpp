/*
 * Turns a character's dumbbell count into its level and look, and plays its punches, falls and
 * drops as sequences that spread over several frames. Count and level live in the hub's in-game
 * record; a gain or loss goes through ChangeCharacterMuscle, which ends in RefreshLevelProgress.
 * One current state (Idle, Hit or Punch) settles overlaps, so a swing that ends during a fall does
 * not cut the fall short. SwitchRagdollAnimator hands the body over between animation and physics
 * and relies on the parts FindBodies has gathered. After a wait the sequences look their
 * references up again, since the objects may be gone by then.
 */
#include "characters/ActionController.h"

#include <cmath>

#include "analytics/AnalyticsData.h"
#include "characters/AnimatorController.h"
#include "characters/AudioController.h"
#include "characters/CanvasController.h"
#include "characters/CharacterGameLogic.h"
#include "characters/CharacterParts.h"
#include "characters/ColliderVolume.h"
#include "characters/EffectsController.h"
#include "characters/InputController.h"
#include "core/LevelData.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"
#include "util/GameUtility.h"
#include "world/CollectibleItemController.h"
#include "world/DroppedDumbbellPool.h"

namespace Selvarin::Game::Character {

using Platform::Object;
using Platform::Vec3;
namespace Utility = SelvarinKit::Utility::GameUtility;
using SelvarinKit::Utility::HapticType;

namespace {
// Stands in when no level data is loaded or when it gives less than one, because the level and bar
// arithmetic divides by this number.
constexpr int kDefaultDumbbellPerLevel = 7;
}

// With 7 a level, 0 to 7 dumbbells are level 1 (ceil(7 / 7) = 1), 8 are level 2 (ceil(1.14)) and
// 15 are level 3. The division is done in double; an integer division would round down before ceil
// could round up.
int LevelOfCount(int count, int perLevel) {
  if (perLevel < 1) perLevel = 1;
  return std::max(1, static_cast<int>(std::ceil(static_cast<double>(count) / perLevel)));
}

// Equal levels give 0.75. The cap takes over once the puncher is 13.5 levels ahead, so in whole
// levels from 14 on. Only the top is bounded: a puncher 15 levels behind gets -0.25.
float PunchLift(int punchersLevel, int victimsLevel) {
  return std::min(static_cast<float>(punchersLevel - victimsLevel) / 15.0f + 0.75f, 1.65f);
}

// The loop creates all three entries before addresses are taken. The states then point at one
// another, and _currentState at one of them, inside _blenderStates, so the entries must stay in
// place for the component's whole life.
void ActionController::OnCreate() {
  for (const char* id : {"Idle", "Hit", "Punch"}) _blenderStates[id].ID = id;
  auto& idle = _blenderStates["Idle"];
  auto& hit = _blenderStates["Hit"];
  auto& punch = _blenderStates["Punch"];
  idle.AllowedStatesToTransition = {&hit, &punch};
  // The table leads from a fall back to Idle only, while a swing may also turn into a fall.
  hit.AllowedStatesToTransition = {&idle};
  punch.AllowedStatesToTransition = {&idle, &hit};
  _currentState = &idle;
}

// The closing switch puts the character on its feet under the animator. It also fills the two fist
// references and turns both fists off, so the first punch depends on it.
void ActionController::OnStart() {
  FindBodies();
  if (auto* o = punchCollider.Get()) o->SetActive(true);
  RefreshLevelProgress();
  SwitchRagdollAnimator(false, false);
}

// Gathers the model's physics parts once. While the hub or the model is missing it returns without
// setting _bodiesFound, so the next switch tries again; once it succeeds the lists stay fixed, and
// parts added to the model later are not seen.
void ActionController::FindBodies() {
  if (_bodiesFound || !CharacterGameLogic) return;
  Object* model = CharacterGameLogic->CharacterModel.Get();
  if (!model) return;
  _bodiesFound = true;
  std::vector<Platform::RigidBody*> bodies;
  model->GetComponentsInChildren(bodies, true);
  _ragdollBodies.assign(bodies.begin(), bodies.end());
  std::vector<Platform::Collider*> colliders;
  model->GetComponentsInChildren(colliders, true);
  _ragdollColliders.assign(colliders.begin(), colliders.end());
  if (auto* parts = CharacterGameLogic->CharacterParts.Get())
    if (auto* hips = parts->hips.Get()) _spineBody = hips->GetComponent<Platform::RigidBody>();
  // Without a body on the hips the first one found is used, so a fall still has something to push
  // and a place to get up from.
  if (!_spineBody && !bodies.empty()) _spineBody = bodies.front();
  // These two carry the standing character. SwitchRagdollAnimator always sets them opposite to the
  // ragdoll parts.
  _characterMainBody = GetObject().GetComponentInParent<Platform::RigidBody>();
  _characterMainCollider = GetObject().GetComponent<Platform::Collider>();
}

bool ActionController::IsPlayer() const { return CharacterGameLogic && !CharacterGameLogic->CharacterInGameData().IsAi; }

void ActionController::ChangeState(std::string_view id) {
  _currentState = &ChangeCurrentState(_blenderStates, *_currentState, id);
}

void ActionController::PlaySound(std::string_view key) const {
  if (auto* audio = CharacterGameLogic ? CharacterGameLogic->AudioController.Get() : nullptr) audio->PlaySound(key);
}

// The fists become known when SwitchRagdollAnimator first meets them by name; until then, or in a
// model without them, the result is null.
Object* ActionController::Fist(bool left) const {
  auto* c = (left ? _leftPunchCollider : _rightPunchCollider).Get();
  return c ? &c->GetObject() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Strength and level

void ActionController::ChangeCharacterMuscle(int sizeChange) {
  if (!CharacterGameLogic) return;
  auto& record = CharacterGameLogic->CharacterInGameData();
  // A loss larger than the count stops at zero: 3 with a change of -10 leaves 0.
  record.CollectedItemCount = std::max(0, record.CollectedItemCount + sizeChange);
  RefreshLevelProgress();
}

// Asks the level data on each call instead of keeping the value, so a newly loaded level counts at
// once. A bad value is logged on each call, not just the first time.
int ActionController::DumbbellPerLevel() const {
  const auto* layout = Managers::LevelData::GetInstance();
  const int per = layout ? layout->dumbbellPerLevel : kDefaultDumbbellPerLevel;
  if (per >= 1) return per;
  Platform::Debug::Log("Dumbbells per level is {} in the game data; {} is used", per, kDefaultDumbbellPerLevel);
  return kDefaultDumbbellPerLevel;
}

// With 7 a level, level 3 stores 2 * 7 + 1 = 15, which LevelOfCount reads as 3, while 14 would
// read as 2. The record's level is written here too, so the next refresh finds no change and plays
// no level-up.
void ActionController::StartAtLevel(int level) {
  if (!CharacterGameLogic) return;
  auto& record = CharacterGameLogic->CharacterInGameData();
  // The least strength of that level, so a later refresh reads the same level back.
  record.CollectedItemCount = level > 1 ? (level - 1) * DumbbellPerLevel() + 1 : 0;
  record.Level = std::max(1, level);
  if (auto* effects = CharacterGameLogic->EffectsController.Get()) effects->SetLevel(record.Level, false);
  if (auto* canvas = CharacterGameLogic->CanvasController.Get()) canvas->SetLevelProgress(record.Level, 0);
}

// With 7 a level, 8 dumbbells give level 2 and a bar of (8 - 7 - 1) / 7 = 0, and 14 give 6/7. At a
// count of 0 the share would be -1/7, which the max turns into 0.
void ActionController::RefreshLevelProgress() {
  if (!CharacterGameLogic) return;
  auto& record = CharacterGameLogic->CharacterInGameData();
  const int per = DumbbellPerLevel();
  const int count = record.CollectedItemCount;
  const int level = LevelOfCount(count, per);
  // Kept before the record is overwritten below; it is what tells a rise from a fall.
  const int old = record.Level;
  // The bar fills toward the next level: empty as a level is reached, one share a dumbbell, so it
  // is never full while the level stays and always reads the level shown, after a fall too.
  if (auto* canvas = CharacterGameLogic->CanvasController.Get())
    canvas->SetLevelProgress(level, static_cast<float>(std::max(0, count - per * (level - 1) - 1)) / static_cast<float>(per));
  auto* effects = CharacterGameLogic->EffectsController.Get();
  if (level != old && effects) effects->SetLevel(level, old < level);
  if (level > old) {
    record.Level = level;
    // About three rises in ten show an emoji and leave here, so the check on the count below
    // cannot start a second one in the same refresh.
    if (Utility::ShouldDoSomethingWithChanceOf(0.3f)) {
      if (effects) effects->PlayRandomEmoji({"laugh", "eye"});
      return;
    }
  } else {
    record.Level = level;
  }
  // Fires when the count stands exactly on 50, 100, 150 and so on. A gain from 49 to 52 passes it
  // by, and a refresh that finds the count still at 50 plays it again.
  if (count > 1 && count % 50 == 0 && effects) effects->PlayRandomEmoji({"laugh", "eye"});
}

// ---------------------------------------------------------------------------------------------
// Punches

void ActionController::StartPunchAnimation() {
  PlaySound("FailPunch");
  // Hands take turns, and any name other than "PunchLeft" leads to the left, also one left over
  // from a bodyguard fight. From the initial "PunchLeft" the first punch is a right.
  punchTriggerName = punchTriggerName == "PunchLeft" ? "PunchRight" : "PunchLeft";
  StartSequence(Trail(punchTriggerName));
  auto* animator = CharacterGameLogic ? CharacterGameLogic->AnimatorController.Get() : nullptr;
  // The bodyguard punches leave this speed at 2 or 4, so a normal punch has to set it back.
  if (animator) animator->SetFloat("PunchSpeed", 1);
  ChangeState("Punch");
  if (animator) animator->PlayAnimation(punchTriggerName);
  // Started after the state has become Punch, because the window looks at the state when it
  // closes.
  StartSequence(FistWindow(punchTriggerName == "PunchLeft"));
}

// Picks the fist after the first wait and keeps that reference, so the collider it turns off is
// the one it turned on, even if the other hand has begun a swing meanwhile.
Platform::Sequence ActionController::FistWindow(bool left) {
  co_await Platform::Seconds(0.3);
  Platform::Ref<Platform::Collider> fist = left ? _leftPunchCollider : _rightPunchCollider;
  if (auto* c = fist.Get()) c->SetEnabled(true);
  co_await Platform::Seconds(0.35);
  if (auto* c = fist.Get()) c->SetEnabled(false);
  // A fall that began during the swing keeps its state.
  if (_currentState->ID == "Punch") ChangeState("Idle");
}

// The side is taken by value: the sequence outlives the call, and punchTriggerName may name the
// other hand before the waits are over.
Platform::Sequence ActionController::Trail(std::string side) {
  auto* parts = CharacterGameLogic ? CharacterGameLogic->CharacterParts.Get() : nullptr;
  if (!parts) co_return;
  const Platform::Ref<CharacterParts> ref = parts;
  const bool right = side == "PunchRight" || side == "PunchRightBodyGuard";
  if (Object* trail = (right ? parts->rightTrail : parts->leftTrail).Get()) trail->SetActive(true);
  if (right) parts->ActivateRightHammer();
  else parts->ActivateLeftHammer();
  co_await Platform::Seconds(0.4);
  // The character may have been removed during the wait, so only the reference is used from here
  // on, not the raw pointer.
  if (!ref) co_return;
  for (auto* t : {&ref->leftTrail, &ref->rightTrail})
    if (Object* o = t->Get()) o->SetActive(false);
  // Without hammers the swing is over here. With them they return to the back 0.9 s after the
  // swing began (0.4 + 0.5).
  if (!ref->useHammer) co_return;
  co_await Platform::Seconds(0.5);
  if (ref) ref->ActivateBackHammers();
}

// Shows the swing only: the state does not change and no fist collider is opened, unlike in
// StartPunchAnimation. Coming from a normal punch the first hand is the left, as neither normal
// name matches.
bool ActionController::StartBodyGuardPunchAnimation() {
  if (IsPlayer()) Utility::Vibrate(HapticType::SoftImpact);
  punchTriggerName = punchTriggerName == "PunchLeftBodyGuard" ? "PunchRightBodyGuard" : "PunchLeftBodyGuard";
  StartSequence(Trail(punchTriggerName));
  if (auto* animator = CharacterGameLogic ? CharacterGameLogic->AnimatorController.Get() : nullptr) {
    animator->PlayAnimation(punchTriggerName);
    animator->SetFloat("PunchSpeed", 2);
  }
  PlaySound("FailPunch");
  return punchTriggerName == "PunchLeftBodyGuard";
}

void ActionController::StartBodyGuardPunchAnimationEnd() { StartSequence(DoublePunch()); }

namespace {
// The slow motion ends with the double punch, also when it is cut short (the player removed,
// the scene replaced): the game never stays slowed down.
struct NormalTimeAtEnd {
  // Set for the player's double punch alone. The time scale is shared by the whole game, so an
  // opponent's double punch ending must not cancel the player's slow motion.
  bool active;
  ~NormalTimeAtEnd() {
    // A sequence can also be destroyed while the engine shuts down, when there is no clock left to
    // set.
    if (active && Platform::Engine::Exists()) Platform::Time::SetTimeScale(1);
  }
};
}  // namespace

Platform::Sequence ActionController::DoublePunch() {
  const bool player = IsPlayer();
  // Must stand before the first change of the time scale and the first wait, so that its
  // destructor covers each way out of the sequence.
  const NormalTimeAtEnd normalTime{player};
  if (player) Platform::Time::SetTimeScale(0.75f);
  // The loop flips the hand before it strikes, so the first blow is a right and the second a left,
  // whichever hand struck last.
  punchTriggerName = "PunchLeftBodyGuard";
  if (auto* animator = CharacterGameLogic ? CharacterGameLogic->AnimatorController.Get() : nullptr)
    animator->SetFloat("PunchSpeed", 4);
  for (int i = 0; i < 2; ++i) {
    punchTriggerName = punchTriggerName == "PunchLeftBodyGuard" ? "PunchRightBodyGuard" : "PunchLeftBodyGuard";
    StartSequence(Trail(punchTriggerName));
    if (auto* animator = CharacterGameLogic ? CharacterGameLogic->AnimatorController.Get() : nullptr)
      animator->PlayAnimation(punchTriggerName);
    if (player) Utility::Vibrate(HapticType::SoftImpact);
    if (i == 0 || !player) {
      PlaySound("Punch");
      PlaySound("FailPunch");
      co_await Platform::Seconds(0.4);
    } else {
      // The player's second blow is stretched: time drops to 0.2, the sounds come 0.05 s into the
      // wait, and 0.15 s later the speed is normal again. The first blow, and both of an
      // opponent's, take the plain branch.
      Platform::Time::SetTimeScale(0.2f);
      co_await Platform::Seconds(0.05);
      PlaySound("Punch");
      PlaySound("FailPunch");
      co_await Platform::Seconds(0.15);
      Platform::Time::SetTimeScale(1);
      co_await Platform::Seconds(0.4);
    }
  }
  if (player) Platform::Time::SetTimeScale(1);
}

void ActionController::ResetBodyGuardPunchAnimation() {
  if (auto* animator = CharacterGameLogic ? CharacterGameLogic->AnimatorController.Get() : nullptr) animator->PlayIdle();
}

// ---------------------------------------------------------------------------------------------
// Knocked over

void ActionController::StartHit(Vec3 f, bool /*resetHips*/) { StartSequence(HitSequence(hitByOtherThrowForce * f, 3)); }

// The extra 0.3 upward is added before scaling, so the lift grows with the kick: a direction of
// (0, 0, 1) with force 1000 pushes with (0, 300, 1000).
void ActionController::StartKickHit(Vec3 f, float force) {
  StartSequence(HitSequence(Vec3(f.x * force, (f.y + 0.3f) * force, f.z * force), 4));
}

void ActionController::AimCamera(Object& target) {
  if (auto* camera = gameCamera.Get()) {
    camera->follow = target;
    camera->lookAt = target;
  }
}

// Runs a whole fall, from losing control to standing again. The state becomes Hit first, so that a
// FistWindow still running leaves it alone, and the copied hub pointer keeps the hub alive to the
// end, Recovery included.
Platform::Sequence ActionController::HitSequence(Vec3 force, float time) {
  if (!CharacterGameLogic) co_return;
  auto hub = CharacterGameLogic;
  hub->ToggleHeadCanvas(false);
  ChangeState("Hit");
  // Stays off while the character lies down; Recovery turns it on again.
  if (auto* o = punchCollider.Get()) o->SetActive(false);
  if (auto* input = hub->InputController.Get()) {
    input->StopTheMovement();
    input->ToggleMovements(true, false, 90, true);
  }
  SwitchRagdollAnimator(true, false);
  // The push has to follow the switch to the ragdoll: until then the spine is kinematic and forces
  // do not move it.
  if (auto* spine = _spineBody.Get()) {
    spine->AddForce(force, Platform::ForceMode::Force);
    if (IsPlayer()) AimCamera(spine->GetObject());
  }
  co_await Platform::Seconds(time);
  // The camera returns from the spine to the character itself ahead of Recovery, which moves the
  // body to where the spine came to rest.
  if (IsPlayer())
    if (Object* body = hub->Character.Get()) AimCamera(*body);
  co_await Recovery();
  hub->ToggleHeadCanvas(true);
}

Platform::Sequence ActionController::Recovery() {
  auto hub = CharacterGameLogic;
  if (auto* o = punchCollider.Get()) o->SetActive(true);
  Platform::Transform& body = GetTransform();
  // The main body was held still while the ragdoll flew, so the place to get up is read from the
  // spine, or from the body itself when there is no spine.
  Vec3 at = _spineBody ? _spineBody->GetTransform().Position() : body.Position();
  at.y = 0.5f;
  const auto* layout = Managers::LevelData::GetInstance();
  const int floor = hub->CharacterInGameData().FloorNumber;
  // With an unknown floor number or a floor without a plane, the character gets up right where it
  // fell.
  if (layout && floor >= 0 && floor < static_cast<int>(layout->platformDetails.size()))
    if (auto* plane = layout->platformDetails[static_cast<size_t>(floor)].floor.Get()) {
      const ColliderVolume volume(*plane);
      const Platform::Bounds b = plane->Bounds();
      // Measured along z alone and to both sides of the edge: with the edge at 50, a fall to 47 or
      // to 53 counts as near it, one to 45 does not.
      const bool nearFarEdge = std::abs(b.Max().z - at.z) < 4;
      // Inside means over the floor's top; the body is put half a unit above it.
      const bool onFloor = Utility::IsPointInBox(Vec3(at.x, b.Max().y, at.z), volume, 0.3f);
      // Too close to the bridges, or off the floor: back to a random place of it.
      if (nearFarEdge || !onFloor) at = Utility::RandomPointInBox(volume, false, 0.5f, 5);
    }
  body.SetPosition(at);
  // Cleared before physics takes the main body back, so no old speed carries the character off as
  // it stands up.
  if (auto* main = _characterMainBody.Get()) main->SetVelocity(Vec3(0));
  SwitchRagdollAnimator(false, true);
  if (auto* animator = hub->AnimatorController.Get()) animator->PlayAnimation("StandUp");
  co_await Platform::Seconds(0.1);
  if (auto* input = hub->InputController.Get()) {
    input->ToggleMovements(false, false, 90, true);
    // An opponent walks on by itself; for the player only the lock is lifted here.
    if (hub->CharacterInGameData().IsAi) input->StartTheMovement();
  }
  ChangeState("Idle");
}

void ActionController::ResetColliders() {
  if (auto* o = punchCollider.Get()) o->SetActive(true);
}

// Swaps two setups that exclude each other: in a fall the model's parts are moved by physics and
// the main body is kinematic with its collider off; standing is the reverse. The animator is off
// during a fall, as it would pose the same parts physics moves.
void ActionController::SwitchRagdollAnimator(bool isRagdoll, bool resetHips) {
  FindBodies();
  _isRagdoll = isRagdoll;
  for (const auto& ref : _ragdollColliders) {
    auto* c = ref.Get();
    if (!c) continue;
    // Parts are told apart by object name, so renaming one in the model changes how it is treated.
    // Fists are remembered and turned off in both directions, which also closes a fist that is
    // open when a fall starts; "Decal Cube" is left as it is.
    const std::string& name = c->GetObject().Name();
    if (name == "Punch Right" || name == "Punch Left") {
      (name == "Punch Right" ? _rightPunchCollider : _leftPunchCollider) = c;
      c->SetEnabled(false);
    } else if (name != "Decal Cube") {
      c->SetEnabled(isRagdoll);
    }
  }
  for (const auto& ref : _ragdollBodies)
    if (auto* b = ref.Get()) b->SetKinematic(!isRagdoll);
  if (auto* main = _characterMainBody.Get()) main->SetKinematic(isRagdoll);
  if (auto* collider = _characterMainCollider.Get()) collider->SetEnabled(!isRagdoll);
  auto* animator = CharacterGameLogic ? CharacterGameLogic->AnimatorController.Get() : nullptr;
  if (!animator) return;
  if (isRagdoll) animator->DisableAnimator();
  else animator->EnableAnimator(resetHips);
}

// ---------------------------------------------------------------------------------------------
// Dropping

void ActionController::DropAllMuscles(Vec3 /*otherCharacterForward*/) {
  if (!CharacterGameLogic) return;
  StartSequence(Drop(CharacterGameLogic->CharacterInGameData().CollectedItemCount));
}

Platform::Sequence ActionController::Drop(int count) {
  auto hub = CharacterGameLogic;
  // The loss is split into k dumbbells worth n each, rounded up: 23 become five worth 5, 3 become
  // three worth 1. The pieces can thus hold up to 4 more than was lost, as 6 become five worth 2.
  const int n = static_cast<int>(std::ceil(count / 5.0));
  const int k = std::min(count, 5);
  // Comes before the template check, so the strength is lost even when nothing can be dropped.
  ChangeCharacterMuscle(-count);
  if (k <= 0 || !collectibleItemTemplate.IsValid()) co_return;
  const int floor = hub->CharacterInGameData().FloorNumber;
  auto* layout = Managers::LevelData::GetInstance();
  // Fetches the level data anew on each use, because the sequence lasts over 8 s and the scene may
  // have changed by then. Null means there is no such floor now.
  auto droppedList = [&](int f) -> std::vector<Managers::CollectibleItemData>* {
    layout = Managers::LevelData::GetInstance();
    if (!layout || f < 0 || f >= static_cast<int>(layout->platformDetails.size())) return nullptr;
    return &layout->platformDetails[static_cast<size_t>(f)].droppedItems;
  };
  // Grows with the worth of a piece: 1.42 for n = 5, 2 for n = 12. It goes to the pool with each
  // piece and also spaces the rows, so bigger dumbbells lie further apart.
  const float g = static_cast<float>(n) / 12 + 1;
  const Vec3 origin = GetTransform().Position();
  std::vector<Platform::Ref<World::CollectibleItemController>> items;
  std::vector<Platform::Ref<Object>> roots;
  for (int i = 0; i < k; ++i) {
    // Five pieces fill columns 0, 1 and 2 of row 0, then columns 0 and 1 of row 1.
    const int column = i % 3, row = i / 3;
    const Vec3 at = origin + Vec3(g * static_cast<float>(row), 2.5f, (static_cast<float>(n) / 12 + 0.75f) * static_cast<float>(column));
    Object& item = World::DroppedDumbbellPool::Take(collectibleItemTemplate, GetObject().GetScene(), at, g);
    auto* dumbbell = item.GetComponentInChildren<World::CollectibleItemController>(true);
    if (!dumbbell) {
      Platform::Debug::Log("The dropped dumbbell template \"{}\" has no dumbbell", Platform::Templates::NameOf(collectibleItemTemplate));
      item.Destroy();
      continue;
    }
    dumbbell->SetColor(hub->CharacterInGameData().DumbbellColor, false);
    dumbbell->GetObject().SetLayer(World::kFreshDropLayer);
    dumbbell->muscleCount = n;
    dumbbell->isDropping = true;
    dumbbell->floorNumber = floor;
    if (auto* list = droppedList(floor)) list->push_back({.placement = item, .collectibleItem = dumbbell});
    // Both lists grow together, and a piece skipped above enters neither, so one index names the
    // same dumbbell in both at the end.
    items.emplace_back(dumbbell);
    roots.emplace_back(item);
  }
  co_await Platform::Seconds(0.5);
  for (const auto& ref : items)
    if (auto* d = ref.Get()) {
      // Color id -1 is the neutral one, which AiController::Sense accepts for an opponent of any
      // color.
      d->SetColor({.ColorId = -1}, true);
      d->GetObject().SetLayer(World::kNeutralLayer);
    }
  co_await Platform::Seconds(8);
  // Each piece leaves the floor's list before it goes back to the pool; otherwise the list would
  // still offer a dumbbell that may already be in use for another drop.
  for (size_t i = 0; i < items.size(); ++i) {
    if (auto* list = droppedList(floor))
      std::erase_if(*list, [&](const Managers::CollectibleItemData& d) { return d.collectibleItem == items[i]; });
    if (auto* root = roots[i].Get()) World::DroppedDumbbellPool::PutBack(collectibleItemTemplate, *root);
  }
}

}  // namespace Selvarin::Game::Character
