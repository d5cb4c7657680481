/*
 * Runs a box that pays out coins once, and the generator that keeps filling a set of places with
 * such boxes. The generator's waves pick a place, mark it used by its collider id, put a box under
 * it and roll the box's size. When the box bursts it frees the place through its generator
 * reference, so a later wave can fill it again. Generate has to list the places before the waves
 * read them, and a box ignores bursts until its appearance is over.
 */
#include "world/CoinBoxController.h"

#include <stdexcept>
#include <string>

#include "core/EndGameManager.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/physics/Collider.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Text.h"
#include "ui/GameCanvasManager.h"
#include "util/GameUtility.h"

namespace Selvarin::Game::World {

namespace {
constexpr double kAppearSeconds = 0.1;
constexpr double kLeftoversSeconds = 3;
constexpr int kParticlesPerSize = 50;
// The first wave fills the places from this index on, the middle of the floor in the layout.
constexpr size_t kFirstWavePlace = 16;
}  // namespace

void CoinBoxController::OnCreate() { StartSequence(Appear()); }

// Hides the listed objects while the spawn effect starts and shows them 0.1 s later. The finished
// flag is set last, so ExplodeAndCollect turns a punch away while the box is still hidden.
Platform::Sequence CoinBoxController::Appear() {
  if (auto* spawn = spawnParticleSystem.Get()) {
    spawn->GetObject().SetActive(true);
    spawn->Play();
  }
  for (auto& o : objsToShowAfterSpawn)
    if (auto* object = o.Get()) object->SetActive(false);
  co_await Platform::Seconds(kAppearSeconds);
  for (auto& o : objsToShowAfterSpawn)
    if (auto* object = o.Get()) object->SetActive(true);
  _isSpawnFinished = true;
}

void CoinBoxController::SetInsideItemsCount(int size) {
  _size = size;
  // Multiplies the pack in place, so the base amount must be set before the call, and another call
  // multiplies again: 50 with size 3 becomes 150.
  coinPackSize = size * coinPackSize;
  for (auto& label : labels)
    if (Platform::Ui::Text* text = label.Get()) text->SetText(std::to_string(coinPackSize));
  // Boxes on a bridge keep their height and scale; only the pack and the labels change for them.
  if (isOnBridge) return;
  Platform::Transform& t = GetTransform();
  if (size == 3) {
    t.Translate(Platform::Vec3(0, 3, 0));
    t.SetLocalScale(t.LocalScale() * 2.0f);
  } else if (size == 2) {
    t.Translate(Platform::Vec3(0, 1.5f, 0));
    t.SetLocalScale(t.LocalScale() * 1.5f);
  }
}

void CoinBoxController::ExplodeAndCollect() {
  // The exploding flag makes the payout happen once, even if several punches land before the
  // collider is off.
  if (_isExploding || !_isSpawnFinished) return;
  _isExploding = true;
  if (auto* canvas = UI::GameCanvasManager::GetInstance()) canvas->IncreaseCoinWithBox(coinPackSize);
  // The place is looked up as a collider on this object's direct parent, so this object must sit
  // right under its place for the place to become free.
  if (!isOnBridge)
    if (auto* place = GetTransform().Parent() ? GetTransform().Parent()->GetObject().GetComponent<Platform::Collider>() : nullptr)
      if (auto* owner = generator.Get()) owner->ReleaseUsedCollider(*place);
  if (auto* collider = GetObject().GetComponent<Platform::Collider>()) collider->SetEnabled(false);
  for (auto& o : objsToHideWhenExploding)
    if (auto* object = o.Get()) {
      object->SetActive(false);
      // Hidden objects are queued rather than destroyed at once; DestroyQueued removes them
      // together with the effect after three seconds.
      _objsToDestroy.push_back(o);
    }
  if (explodeEffectTemplate.IsValid()) {
    Platform::Object& effect = Platform::Templates::Instantiate(explodeEffectTemplate, GetObject().GetScene());
    const Platform::Vec3 at = GetTransform().Position();
    // The effect takes the box's x and z but keeps its own height: made at y 0.5 for a box at (4,
    // 2, 7), it plays at (4, 0.5, 7).
    const float ownHeight = effect.GetTransform().Position().y;
    effect.GetTransform().SetPosition(Platform::Vec3(at.x, ownHeight, at.z));
    if (auto* burst = effect.GetComponentInChildren<Platform::ParticleSystem>(true)) {
      // front() needs at least one entry, so an effect without bursts gets one before its count is
      // set. A box of size 2 throws 100 particles.
      if (burst->bursts.empty()) burst->bursts.push_back({});
      burst->bursts.front().count = _size * kParticlesPerSize;
      burst->Play();
    }
    _objsToDestroy.emplace_back(effect);
  }
  StartSequence(DestroyQueued());
}

Platform::Sequence CoinBoxController::DestroyQueued() {
  co_await Platform::Seconds(kLeftoversSeconds);
  for (auto& o : _objsToDestroy)
    if (auto* object = o.Get()) object->Destroy();
  _objsToDestroy.clear();
}

void CoinBoxGenerator::Generate() {
  std::vector<Platform::Collider*> found;
  GetObject().GetComponentsInChildren(found, true);
  // The places are kept in the order they were found, because the first wave picks them by index.
  _whereToGenerateColliders.assign(found.begin(), found.end());
  _usedColliders.clear();
  for (auto* place : found) _usedColliders[place->Id()] = false;
  StartSequence(GenerateBoxes());
}

Platform::Collider* CoinBoxGenerator::FindUnUsedCollider() {
  // Shuffles the stored list itself, so the order in which the places were found is gone after the
  // first call.
  SelvarinKit::Utility::GameUtility::Shuffle(_whereToGenerateColliders);
  for (auto& ref : _whereToGenerateColliders)
    if (auto* place = ref.Get(); place && !_usedColliders[place->Id()]) return place;
  return nullptr;
}

void CoinBoxGenerator::ReleaseUsedCollider(const Platform::Collider& place) { _usedColliders[place.Id()] = false; }

void CoinBoxGenerator::DestroyAll() {
  for (auto& box : _createdBoxes)
    if (auto* object = box.Get()) object->Destroy();
  _createdBoxes.clear();
}

Platform::Sequence CoinBoxGenerator::GenerateBoxes() {
  // The field is overwritten below while the floor is full, so the normal interval is remembered
  // here.
  const float normalInterval = generationInterval;
  bool first = true;
  for (;;) {
    if (const auto* end = Managers::EndGameManager::GetInstance(); end && end->IsGameFinished()) co_return;
    for (int k = 0; k < generationCount; ++k) {
      Platform::Collider* place = nullptr;
      if (first) {
        // With three boxes per wave the first wave takes indices 16, 17 and 18, so the generator
        // needs at least 19 places.
        const size_t index = kFirstWavePlace + static_cast<size_t>(k);
        // Nothing has shuffled the places yet: this is the order they were found in.
        if (index >= _whereToGenerateColliders.size())
          throw std::out_of_range("The box generator has " + std::to_string(_whereToGenerateColliders.size()) +
                                  " places; its first wave needs " +
                                  std::to_string(kFirstWavePlace + static_cast<size_t>(generationCount)));
        place = _whereToGenerateColliders[index].Get();
      } else {
        place = FindUnUsedCollider();
      }
      if (!place) {
        // With no free place the rest of the wave is dropped and the next try comes after three
        // times the interval, 3 s instead of 1 s. The next box placed restores the normal wait.
        generationInterval = 3 * normalInterval;
        break;
      }
      generationInterval = normalInterval;
      // Marked before the next pick, so two boxes of one wave do not get the same place.
      _usedColliders[place->Id()] = true;
      Platform::Transform* parent = GetTransform().Parent();
      Platform::Object& box = Platform::Templates::Instantiate(boxTemplate, parent);
      Platform::Transform& t = box.GetTransform();
      t.SetParent(&place->GetTransform(), false);
      t.SetLocalPosition(Platform::Vec3(0));
      const Platform::Vec3 euler = t.EulerAngles();
      t.SetEulerAngles(Platform::Vec3(euler.x, Platform::Random::Range(0.0f, 180.0f), euler.z));
      if (auto* controller = box.GetComponentInChildren<CoinBoxController>(true)) {
        // The base pack goes in first because SetInsideItemsCount multiplies it. The roll gives
        // size 1 in 60% of cases, size 2 in 30% and size 3 in 10%, so a base of 50 becomes 50, 100
        // or 150.
        controller->coinPackSize = insideItemsCount;
        controller->generator = *this;
        const float r = Platform::Random::Value();
        controller->SetInsideItemsCount(r < 0.6f ? 1 : r < 0.9f ? 2 : 3);
      } else {
        Platform::Debug::Log("The coin box template has no box");
      }
      _createdBoxes.emplace_back(box);
    }
    first = false;
    co_await Platform::Seconds(generationInterval);
  }
}

}  // namespace Selvarin::Game::World
