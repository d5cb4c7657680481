/*
 * Moves the coins already in the air, then launches new ones on a timer, both in the same update.
 * Play fixes the destination, size, final scale and target for the whole play and launches the
 * first coin at once; OnUpdate does the rest. Pool entries are taken from the front, so _launched
 * is both the count of launches and the index of the next entry. _isPlaying covers the launching
 * only, and coins still in the air fly on after it turns false.
 */
#include "ui/UIParticleSystem.h"

#include <algorithm>

#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace SelvarinKit::Menu {

using Platform::Vec2;
using Platform::Vec3;
using Platform::Ui::RectTransform;

void UIParticleSystem::OnCreate() {
  // A pool that already has entries is kept, so it is not filled twice.
  if (_pool.empty())
    for (int i = 0; i < LerpParticleCount; ++i) AddToPool();
  if (PlayOnAwake) Play();
}

void UIParticleSystem::AddToPool() {
  Platform::Object& o = GetObject().GetScene().CreateObject("Particle", &GetTransform());
  auto& rect = o.AddComponent<RectTransform>(Platform::Ui::RectDef{.size = {64, 64}});
  o.AddComponent<Platform::Ui::Image>(Platform::Ui::ImageDef{.picture = Particle, .raycastTarget = false});
  o.SetActive(false);
  _pool.push_back({.rect = rect, .flying = false});
}

void UIParticleSystem::Play() {
  // A hidden effect would launch nothing yet block every later play.
  if (_isPlaying || !GetObject().ActiveInHierarchy()) return;
  _isPlaying = true;
  _launched = 0;
  _sinceLaunch = 0;
  const Platform::Object* destination = Destination.Get();
  _destination = destination ? destination->GetComponent<RectTransform>() : nullptr;
  _endScale = (destination ? destination->GetTransform().LocalScale().x : 1) * Size;
  // Without a destination the coins get 64 by 64, the size AddToPool creates them with.
  _particleSize = _destination ? _destination->SizeDelta() : Vec2(64);
  // Worked out once a play: the counter stands still while its coins arrive.
  _target = Target();
  if (LerpParticleCount > 0) Launch(Next());
  else _isPlaying = false;
}

UIParticleSystem::Flight& UIParticleSystem::Next() {
  // The pool grows to the largest count asked for, one particle as each first flies.
  if (_launched >= static_cast<int>(_pool.size())) AddToPool();
  // The reference points into _pool and holds only until the next AddToPool, which may move the
  // entries.
  return _pool[static_cast<size_t>(_launched)];
}

void UIParticleSystem::Launch(Flight& particle) {
  // Counted before the null check, so a lost picture still uses up its turn and the play can end.
  ++_launched;
  RectTransform* rect = particle.rect.Get();
  if (!rect) return;
  rect->SetAnchoredPosition(Vec2(0));
  rect->SetSizeDelta(_particleSize);
  const float start = 0.8f * _endScale;
  rect->GetTransform().SetLocalScale(Vec3(start, start, 1));
  rect->GetObject().SetActive(true);
  particle.flying = true;
}

void UIParticleSystem::Stop() {
  _isPlaying = false;
  _launched = 0;
  for (Flight& particle : _pool) {
    particle.flying = false;
    if (RectTransform* rect = particle.rect.Get()) rect->GetObject().SetActive(false);
  }
}

// Screen rectangles are in pixels and anchored positions in canvas units, hence the division: 300
// pixels at a scale factor of 2 are 150 units. With no destination the result is the effect's own
// centre, and a coin counts as arrived on its next update.
Vec2 UIParticleSystem::Target() const {
  const RectTransform* destination = _destination.Get();
  const auto* own = GetObject().GetComponent<RectTransform>();
  if (!destination || !own) return Vec2(0);
  const Platform::Ui::Canvas* canvas = own->OwningCanvas();
  const float pixelsPerUnit = canvas ? canvas->ScaleFactor() : 1;
  return (destination->ScreenRect().Center() - own->ScreenRect().Center()) / pixelsPerUnit;
}

void UIParticleSystem::OnUpdate() {
  // _launched keeps its value after the last launch, so this returns early only before a first
  // launch or after Stop.
  if (!_isPlaying && _launched == 0) return;
  const float dt = Platform::Time::DeltaTime();
  const Vec2 target = _target;
  // The cap at 1 keeps a long frame from carrying a coin past the target. At 0.02 s and Speed 5
  // the step is 0.1: 200 units left become 180, then 162.
  const float step = std::min(1.0f, dt * Speed);
  for (Flight& particle : _pool) {
    if (!particle.flying) continue;
    RectTransform* rect = particle.rect.Get();
    if (!rect) {
      particle.flying = false;
      continue;
    }
    const Vec2 at = rect->AnchoredPosition();
    if (glm::length(target - at) <= kArrivalDistance) {
      particle.flying = false;
      rect->GetObject().SetActive(false);
      continue;
    }
    rect->SetAnchoredPosition(at + (target - at) * step);
    const float scale = rect->GetTransform().LocalScale().x;
    const float grown = scale + (_endScale - scale) * step;
    rect->GetTransform().SetLocalScale(Vec3(grown, grown, 1));
  }
  if (!_isPlaying) return;
  _sinceLaunch += dt;
  // A long frame makes up for missed launches: 0.25 s launches two coins and carries 0.05 s over.
  // The play ends one interval after its last launch, so three coins leave at 0, 0.1 and 0.2 s and
  // _isPlaying clears at 0.3 s.
  while (_isPlaying && _sinceLaunch >= kLaunchInterval) {
    _sinceLaunch -= kLaunchInterval;
    if (_launched < LerpParticleCount) Launch(Next());
    else _isPlaying = false;
  }
}

int UIParticleSystem::Flying() const {
  return static_cast<int>(std::count_if(_pool.begin(), _pool.end(), [](const Flight& f) { return f.flying; }));
}

// An index outside the pool, negative ones included, throws std::out_of_range.
Vec2 UIParticleSystem::ParticlePosition(int index) const {
  const RectTransform* rect = _pool.at(static_cast<size_t>(index)).rect.Get();
  return rect ? rect->AnchoredPosition() : Vec2(0);
}

bool UIParticleSystem::IsParticleVisible(int index) const {
  const RectTransform* rect = _pool.at(static_cast<size_t>(index)).rect.Get();
  return rect && rect->GetObject().ActiveSelf();
}

}  // namespace SelvarinKit::Menu
