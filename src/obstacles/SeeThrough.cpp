#include "obstacles/SeeThrough.h"

#include "platform/core/Object.h"
#include "platform/physics/Collider.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Resources.h"

namespace Selvarin::Game::Obstacles {

void AutoTransparent::OnStart() {
  _renderer = GetObject().GetComponent<Platform::MeshRenderer>();
  auto* renderer = _renderer.Get();
  const auto glass = Platform::Resources::LoadMaterial("Materials/Transparent");
  if (!renderer || !glass) return;
  _oldMaterial = renderer->Materials();
  // The glass keeps each part's own colour, so a painted wall fades rather than turns grey.
  const float alpha = glass->GetColor("_Color").a;
  for (const auto& old : _oldMaterial) {
    auto see = std::make_shared<Platform::Material>(*glass);
    Platform::Color c = old ? old->GetColor("_Color") : Platform::Color(1);
    c.a = alpha;
    see->SetColor("_Color", c);
    _transparentMaterial.push_back(std::move(see));
  }
}

void AutoTransparent::BeTransparent() {
  auto* renderer = _renderer.Get();
  if (!renderer || _transparentMaterial.empty()) return;
  if (!_resetTimer.IsRunning()) {
    // Painted after the start (the theme): the glass takes the colours the part has now.
    _oldMaterial = renderer->Materials();
    for (size_t i = 0; i < _oldMaterial.size() && i < _transparentMaterial.size(); ++i)
      if (const auto& old = _oldMaterial[i]) {
        Platform::Color c = old->GetColor("_Color");
        c.a = _transparentMaterial[i]->GetColor("_Color").a;
        _transparentMaterial[i]->SetColor("_Color", c);
      }
  }
  renderer->Materials() = _transparentMaterial;
  StopSequence(_resetTimer);
  _resetTimer = StartSequence(ResetAfter());
}

Platform::Sequence AutoTransparent::ResetAfter() {
  co_await Platform::Seconds(3);
  if (auto* renderer = _renderer.Get()) renderer->Materials() = _oldMaterial;
}

void ClearSight::OnUpdate() {
  const Platform::Transform& t = GetTransform();
  Platform::Physics::RaycastAll(t.Position(), t.Forward(), distanceToPlayer, Platform::LayerMask::kAll, _hits);
  for (const auto& hit : _hits) {
    if (!hit.collider) continue;
    Platform::Object& o = hit.collider->GetObject();
    if (!o.GetComponent<Platform::MeshRenderer>()) continue;
    if (auto* see = o.GetComponent<AutoTransparent>()) see->BeTransparent();
  }
}

}  // namespace Selvarin::Game::Obstacles
