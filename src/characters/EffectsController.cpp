/*
 * Turns a character's level into body shape and size and plays its effects. SetLevel feeds
 * SetFattiness and SetScale, which either apply the value at once or start a half-second bounce
 * along a curve. The bounce, the squash in OnLateUpdate and direct scaling all write the same
 * local scale, so they give way to each other through _scaleAnimation and _squashStart, and
 * _currentScale holds the size to settle on. Effect groups are found through an index that
 * OnCreate builds, so particles must be filled in before that.
 */
#include "characters/EffectsController.h"

#include <algorithm>
#include <cmath>

#include "characters/ActionController.h"
#include "characters/CharacterGameLogic.h"
#include "characters/CharacterParts.h"
#include "characters/Emoji.h"
#include "core/LevelData.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Image.h"
#include "util/GameUtility.h"

namespace Selvarin::Game::Character {

using Platform::Vec3;
namespace Utility = SelvarinKit::Utility::GameUtility;

// Keys must be in rising time order. With keys (0, 0) and (1, 2), a time of 0.25 gives 0 + 2 *
// 0.25 = 0.5. A curve without keys gives 1, which makes a bounce jump straight to its target.
float Curve::Evaluate(float t) const {
  if (keys.empty()) return 1;
  if (t <= keys.front().x) return keys.front().y;
  for (size_t i = 1; i < keys.size(); ++i)
    if (t <= keys[i].x) {
      const Platform::Vec2 a = keys[i - 1], b = keys[i];
      return a.y + (b.y - a.y) * (t - a.x) / std::max(1e-6f, b.x - a.x);
    }
  return keys.back().y;
}

void EffectsController::OnCreate() {
  _particlesDictionary.clear();
  // Walking backwards keeps the last group when an id occurs twice. The index points into
  // particles, so adding or removing groups later would leave it dangling.
  for (auto it = particles.rbegin(); it != particles.rend(); ++it)
    if (std::none_of(_particlesDictionary.begin(), _particlesDictionary.end(),
                     [&](const Particle* p) { return p->id == it->id; }))
      _particlesDictionary.push_back(&*it);
  // Group searches by halves and needs this order.
  std::sort(_particlesDictionary.begin(), _particlesDictionary.end(),
            [](const Particle* a, const Particle* b) { return a->id < b->id; });
}

namespace {
// Depth first, testing the object itself before its children, so the first match in child order
// wins.
Platform::Object* FindNamed(Platform::Transform& t, std::string_view name) {
  if (t.GetObject().Name() == name) return &t.GetObject();
  for (Platform::Transform* child : t.Children())
    if (Platform::Object* found = FindNamed(*child, name)) return found;
  return nullptr;
}
}  // namespace

void EffectsController::OnStart() {
  // Takes the scale the object really has, so a squash before the first SetScale settles back on
  // it.
  _currentScale = GetTransform().LocalScale();
  // The back mark comes with the model, which is dressed after the body is made.
  if (!backMark && CharacterGameLogic)
    if (auto* model = CharacterGameLogic->CharacterModel.Get())
      if (Platform::Object* back = FindNamed(model->GetTransform(), "Back Mark"))
        backMark = back->GetComponent<Platform::MeshRenderer>();
  RefreshColorMark();
}

// lower_bound gives the first id not less than the key, so the id must still be compared; an
// unknown key gives null.
const Particle* EffectsController::Group(std::string_view key) const {
  auto it = std::lower_bound(_particlesDictionary.begin(), _particlesDictionary.end(), key,
                             [](const Particle* p, std::string_view k) { return p->id < k; });
  return it != _particlesDictionary.end() && (*it)->id == key ? *it : nullptr;
}

void EffectsController::SetLevel(int level, bool isLevelUp) {
  if (isLevelUp) {
    PlayParticle("LevelUp");
    if (CharacterGameLogic && !CharacterGameLogic->CharacterInGameData().IsAi)
      Utility::Vibrate(SelvarinKit::Utility::HapticType::HeavyImpact);
  }
  const auto* layout = Managers::LevelData::GetInstance();
  const int maxLevel = layout ? layout->maxLevel : 11;
  const float scalePerLevel = layout ? layout->scalePerLevel : 0.15f;
  // Levels above the maximum look like the maximum: with the fallback values, level 14 counts as
  // 11 and adds 11 * 0.15 = 1.65 to the scale.
  const int l = std::min(level, maxLevel);
  const auto* actions = CharacterGameLogic ? CharacterGameLogic->ActionController.Get() : nullptr;
  const float perLevel = actions ? actions->fattinessIncreasePerLevel : 0;
  SetFattiness(perLevel * static_cast<float>(l), isLevelUp);
  SetScale(scalePerLevel * static_cast<float>(l), isLevelUp);
}

void EffectsController::SetFattiness(float fattiness, bool bounce) {
  // A bounce still running would overwrite the new value on its next frame, so it is stopped
  // first.
  StopSequence(_fattinessAnimation);
  if (!bounce) {
    _currentFattiness = fattiness;
    if (CharacterGameLogic) CharacterGameLogic->SetFattiness(fattiness);
    return;
  }
  const float start = _currentFattiness;
  // The target is stored at once, so CurrentFattiness reports the final value while the bounce
  // runs, and a bounce that interrupts it starts from that target.
  _currentFattiness = fattiness;
  _fattinessAnimation = StartSequence(FattinessBounce(start, fattiness));
}

Platform::Sequence EffectsController::FattinessBounce(float start, float target) {
  const double t0 = Platform::Time::Now();
  for (;;) {
    co_await Platform::EndOfFrame();
    const float e = static_cast<float>(Platform::Time::Now() - t0);
    // The last step writes the exact target, whatever value the curve ends on.
    if (e >= 0.5f) {
      if (CharacterGameLogic) CharacterGameLogic->SetFattiness(target);
      co_return;
    }
    // The curve is read at three times the elapsed time, so its keys matter up to 1.5. From 20 to
    // 30, a curve value of 1.2 overshoots to 32.
    if (CharacterGameLogic) CharacterGameLogic->SetFattiness(start + (target - start) * fattinessCurve.Evaluate(e * 3));
  }
}

void EffectsController::SetScale(float scaleIncrease, bool bounce) {
  StopSequence(_scaleAnimation);
  if (!bounce) {
    _currentScale = initialScale + Vec3(scaleIncrease);
    ScaleCharacter(scaleIncrease);
    return;
  }
  // ScaleCharacter adds the same amount to every axis, so x alone is enough to recover the
  // increase.
  const float start = _currentScale.x - initialScale.x;
  _currentScale = initialScale + Vec3(scaleIncrease);
  _scaleAnimation = StartSequence(ScaleBounce(start, scaleIncrease));
}

Platform::Sequence EffectsController::ScaleBounce(float start, float target) {
  const double t0 = Platform::Time::Now();
  for (;;) {
    co_await Platform::EndOfFrame();
    const float e = static_cast<float>(Platform::Time::Now() - t0);
    if (e >= 0.5f) {
      ScaleCharacter(target);
      co_return;
    }
    ScaleCharacter(start + (target - start) * scaleCharacterCurve.Evaluate(e * 3));
  }
}

void EffectsController::ScaleCharacter(float scaleIncrease) { GetTransform().SetLocalScale(initialScale + Vec3(scaleIncrease)); }

void EffectsController::PlayParticle(std::string_view key) {
  const Particle* group = Group(key);
  if (!group) {
    Platform::Debug::Log("The character has no effect group \"{}\"", key);
    return;
  }
  for (const auto& effect : group->particleSystems)
    if (auto* ps = effect.Get()) ps->Play();
}

void EffectsController::PlayRandomParticleAndReParent(std::string_view key, Platform::Object& instantiatePosition,
                                                      Vec3 extraPos) {
  if (const Particle* group = Group(key))
    StartSequence(BurstAt(group, instantiatePosition.GetTransform().Position() + extraPos, true));
  else Platform::Debug::Log("The character has no effect group \"{}\"", key);
}

// Unlike the random variant, an unknown group is passed over without a log line.
void EffectsController::PlayParticleAndReParent(std::string_view key, Platform::Object& instantiatePosition, Vec3 extraPos) {
  if (const Particle* group = Group(key))
    StartSequence(BurstAt(group, instantiatePosition.GetTransform().Position() + extraPos, false));
}

// The point is worked out by the caller, so the object it came from may move or vanish during the
// one-frame wait. The effects themselves are moved, not copied, so a later burst of the group
// takes them from where they were left.
Platform::Sequence EffectsController::BurstAt(const Particle* group, Vec3 at, bool randomOne) {
  // Effects stay where they burst: out of the character, at the scene's top level.
  auto show = [&](Platform::ParticleSystem& ps) {
    Platform::Transform& t = ps.GetTransform();
    t.SetParent(nullptr, true);
    t.SetPosition(at);
    ps.GetObject().SetActive(true);
    ps.Play();
  };
  const auto& effects = group->particleSystems;
  if (effects.empty()) co_return;
  co_await Platform::NextFrame();
  // If the drawn slot holds an empty ref, nothing plays; there is no second draw.
  if (randomOne) {
    if (auto* ps = effects[static_cast<size_t>(Platform::Random::Range(0, static_cast<int>(effects.size())))].Get()) show(*ps);
  } else {
    for (const auto& effect : effects)
      if (auto* ps = effect.Get()) show(*ps);
  }
}

void EffectsController::PlayEmoji(std::string_view key) {
  auto* e = emoji.Get();
  auto* parts = CharacterGameLogic ? CharacterGameLogic->CharacterParts.Get() : nullptr;
  auto* place = parts ? parts->emojiPlace.Get() : nullptr;
  if (e && place) e->ShowEmoji(*place, key);
}

void EffectsController::PlayRandomEmoji(std::initializer_list<std::string_view> keys) {
  // An empty list has no element to read, so it must leave before the draw.
  if (keys.size() == 0) return;
  PlayEmoji(*(keys.begin() + Platform::Random::Range(0, static_cast<int>(keys.size()))));
}

namespace {
constexpr float kSquashLength = 0.2f;
}

void EffectsController::Squash() {
  // A level-up bounce is bigger and wins; a squash already running just goes on.
  if (_scaleAnimation.IsRunning() || _squashStart >= 0) return;
  _squashStart = Platform::Time::Now();
}

void EffectsController::OnLateUpdate() {
  if (_squashStart < 0) return;
  const float e = static_cast<float>(Platform::Time::Now() - _squashStart);
  // A scale bounce that starts during a squash ends it. The resting scale is then not restored,
  // because the bounce is already writing its own.
  if (e >= kSquashLength || _scaleAnimation.IsRunning()) {
    _squashStart = -1;
    if (!_scaleAnimation.IsRunning()) GetTransform().SetLocalScale(_currentScale);
    return;
  }
  // Half a sine wave, so the squash starts and ends at no change. Halfway, at 0.1 s, s is 1 and
  // the body is 1.09 times as wide and 0.89 times as high.
  const float s = std::sin(3.14159265f * e / kSquashLength);
  GetTransform().SetLocalScale(_currentScale * Vec3(1 + 0.09f * s, 1 - 0.11f * s, 1 + 0.09f * s));
}

void EffectsController::HideWinObjects() {
  for (const auto& o : objectsToHideWhenWin)
    if (auto* obj = o.Get()) obj->SetActive(false);
}

void EffectsController::HideLooseObject() {
  for (const auto& o : ObjectsToHideWhenLoose)
    if (auto* obj = o.Get()) obj->SetActive(false);
}

// Colour and setting are read at the moment of the call, so a change after OnStart shows only when
// this is called again.
void EffectsController::RefreshColorMark() {
  const int colorId = CharacterGameLogic ? CharacterGameLogic->CharacterInGameData().DumbbellColor.ColorId : -1;
  const bool show = colorId >= 0 && World::ColorMarksEnabled();
  // Circle only fills the index while the marks are hidden; neither array is read then.
  const auto shape = static_cast<size_t>(show ? World::MarkShapeOf(colorId) : World::MarkShape::Circle);
  if (auto* mark = backMark.Get()) {
    if (show) mark->SetMesh(markMeshes[shape]);
    mark->GetObject().SetActive(show);
  }
  if (auto* mark = headMark.Get()) {
    if (show) mark->SetPicture(markPictures[shape]);
    mark->GetObject().SetActive(show);
  }
}

}  // namespace Selvarin::Game::Character
