/*
 * Finds dumbbells and reward boxes by polling the physics world at short intervals. Scan waits for
 * the hub, fixes the layers for the character's role and then repeats Pass. On a reward bridge
 * Pass hands boxes to StrikeBox, which opens them a moment later through OpenBox; elsewhere it
 * hands active dumbbells to HitLogic, which checks the colour and passes the gain to the hub's
 * controllers.
 */
#include "characters/DumbbellHitDetector.h"

#include <algorithm>

#include "analytics/AnalyticsData.h"
#include "characters/ActionController.h"
#include "characters/AudioController.h"
#include "characters/CharacterGameLogic.h"
#include "characters/CharacterParts.h"
#include "characters/EffectsController.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "util/GameUtility.h"
#include "world/CoinBoxController.h"
#include "world/CollectibleItemController.h"

namespace Selvarin::Game::Character {

namespace Utility = SelvarinKit::Utility::GameUtility;
using Platform::LayerMask::Of;
using World::CollectibleItemController;

namespace {
// Must equal the layer the boxes are placed on, or the query's mask leaves them out.
constexpr int kRewardBoxLayer = 11;
}

// The base radius is the full depth of the collider along z, not half of it: a depth of 0.8 gives
// radius 0.8. Without a collider it stays 1.
void DumbbellHitDetector::OnCreate() {
  if (auto* own = GetObject().GetComponent<Platform::Collider>()) _baseRadius = own->Bounds().Size().z;
  if (GetObject().ActiveInHierarchy()) StartSequence(Scan());
}

// 25 carried items give 1.1 times the base radius; from 75 on the factor stays at 1.3. Pass asks
// again each time, so the reach follows the count.
float DumbbellHitDetector::Radius() const {
  const int count = CharacterGameLogic ? CharacterGameLogic->CharacterInGameData().CollectedItemCount : 0;
  return _baseRadius * (1 + std::min(0.3f, static_cast<float>(count) / 250));
}

Platform::Sequence DumbbellHitDetector::Scan() {
  // The hub is wired once the character has been created.
  while (!CharacterGameLogic) co_await Platform::NextFrame();
  // The role is read once, so IsAi must be final in the record before the hub is assigned to this
  // component.
  const bool isPlayer = !CharacterGameLogic->CharacterInGameData().IsAi;
  _mask = isPlayer ? Of({World::kPlayerColorLayer, World::kNeutralLayer}) : Of({World::kOtherColorLayer, World::kNeutralLayer});
  // Neither value may exceed kMaxHits, the size of the buffer the query fills.
  _capacity = isPlayer ? 7 : 11;
  for (;;) {
    const bool onRewardBridge = isPlayer && CharacterGameLogic->CharacterInGameData().IsOnRewardBridge;
    Pass();
    // The random spread keeps racers from all scanning in the same frame. A player on the reward
    // bridge looks about 20 times a second instead.
    const double wait = !isPlayer ? Platform::Random::Range(0.2f, 0.3f)
                        : onRewardBridge ? 0.05
                                         : Platform::Random::Range(0.15f, 0.25f);
    co_await Platform::Seconds(wait);
  }
}

// Needs the hub, which Scan guarantees. A kinematic body, a character being hit or one in ragdoll
// collects nothing in this pass; a missing body or action controller doesn't block it.
void DumbbellHitDetector::Pass() {
  auto& hub = *CharacterGameLogic;
  if (auto* body = hub.Character ? hub.Character->GetComponent<Platform::RigidBody>() : nullptr; body && body->IsKinematic())
    return;
  auto* actions = hub.ActionController.Get();
  if (actions && (actions->CurrentState() == "Hit" || actions->IsRagdoll())) return;
  const Platform::Vec3 at = GetTransform().Position();
  // Dumbbells and boxes wait where the last step saw them; a fresh look would sync every racer
  // moved since, only to teleport them again at the next step.
  constexpr auto kView = Platform::QueryView::LastStep;
  if (hub.CharacterInGameData().IsOnRewardBridge) {
    const int found = Platform::Physics::OverlapSphere(at, Radius(), _boxHits.data(), static_cast<int>(_boxHits.size()),
                                                       Of({kRewardBoxLayer}), kView);
    for (int i = 0; i < found; ++i) StrikeBox(*_boxHits[static_cast<size_t>(i)]);
    return;
  }
  const int found = Platform::Physics::OverlapSphere(at, Radius(), _hits.data(), _capacity, _mask, kView);
  // Only the first `found` entries belong to this query; those behind them may be left from
  // earlier passes.
  for (int i = 0; i < found; ++i)
    // The dumbbell sits on its collider's object: asked for directly, so no cache grows with
    // every dropped dumbbell that comes and goes.
    if (auto* dumbbell = _hits[static_cast<size_t>(i)]->GetObject().GetComponent<CollectibleItemController>();
        dumbbell && dumbbell->IsActivated())
      HitLogic(*dumbbell);
}

void DumbbellHitDetector::StrikeBox(Platform::Collider& box) {
  Platform::Object& o = box.GetObject();
  // The tag is tested first so that only real boxes enter the set. The insert fails for a box
  // already struck, which keeps it from being punched and paid out twice.
  if (!o.CompareTag("ItemsBox") || !_itemBoxHittingData.insert(box.Id()).second) return;
  // Takes the box off the reward layer, out of reach of later queries.
  o.SetLayer(0);
  if (auto* actions = CharacterGameLogic->ActionController.Get()) actions->StartPunchAnimation();
  StartSequence(OpenBox(o));
}

Platform::Sequence DumbbellHitDetector::OpenBox(Platform::Ref<Platform::Object> box) {
  co_await Platform::Seconds(0.25);
  // The box may have been destroyed during the wait, so the reference is tested again before use.
  if (!box) co_return;
  if (auto* audio = CharacterGameLogic->AudioController.Get()) audio->PlaySound("BoxItem");
  if (auto* coins = box->GetComponent<World::CoinBoxController>()) coins->ExplodeAndCollect();
}

// The comparison uses the record's DumbbellColor, which a textured head may have changed, not the
// palette colour shown.
void DumbbellHitDetector::HitLogic(CollectibleItemController& dumbbell) {
  auto& hub = *CharacterGameLogic;
  auto& record = hub.CharacterInGameData();
  const int colour = dumbbell.DumbbellColor.ColorId;
  const bool mine = colour == record.DumbbellColor.ColorId;
  const bool neutral = colour == -1 && dumbbell.IsActivated();
  if (!mine && !neutral) return;
  // Corrected before the count is used, since both the muscle gain and GoToPlayer read it: -3
  // becomes 1, while 0 stays 0.
  if (dumbbell.muscleCount < 0) {
    Platform::Debug::Log("A dumbbell carries {} units; it counts as 1", dumbbell.muscleCount);
    dumbbell.muscleCount = 1;
  }
  if (auto* audio = hub.AudioController.Get()) audio->PlaySound("Bubble");
  if (auto* actions = hub.ActionController.Get()) actions->ChangeCharacterMuscle(dumbbell.muscleCount);
  if (auto* effects = hub.EffectsController.Get()) effects->Squash();
  if (!record.IsAi) {
    Utility::Vibrate(SelvarinKit::Utility::HapticType::MediumImpact);
    ++Analytics::AnalyticsData::EatCount;
  }
  Platform::Ref<Platform::Object> spine;
  if (auto* parts = hub.CharacterParts.Get()) spine = parts->spine;
  dumbbell.GoToPlayer(spine, dumbbell.muscleCount);
}

}  // namespace Selvarin::Game::Character
