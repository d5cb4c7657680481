#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Device.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/core/View.h"

#include <glm/gtc/matrix_transform.hpp>

namespace Platform::Ui {

namespace {
std::vector<Canvas*>& Registry() {
  static std::vector<Canvas*> canvases;
  return canvases;
}
void Unregister(Canvas* c) { std::erase(Registry(), c); }
}  // namespace

Canvas::~Canvas() { Unregister(this); }

void Canvas::OnEnable() {
  auto& all = Registry();
  if (std::find(all.begin(), all.end(), this) != all.end()) return;
  // Stable by sort order: among equals, the canvas enabled last draws on top.
  auto at = std::upper_bound(all.begin(), all.end(), this,
                             [](const Canvas* a, const Canvas* b) { return a->SortOrder() < b->SortOrder(); });
  all.insert(at, this);
}

void Canvas::OnDisable() { Unregister(this); }

const std::vector<Canvas*>& Canvas::ActiveCanvases() {
  auto& all = Registry();
  // Sort orders may change while enabled; keep the list ordered (it is short and nearly sorted).
  std::stable_sort(all.begin(), all.end(), [](const Canvas* a, const Canvas* b) { return a->SortOrder() < b->SortOrder(); });
  return all;
}

float Canvas::ScaleFactor() const {
  if (def_.mode == RenderMode::WorldSpace) return 1;
  const auto& facts = Device::Facts();
  // Blend the width and height ratios in log space, as a canvas scaler does.
  const float logW = std::log2(float(facts.screenWidth) / def_.referenceResolution.x);
  const float logH = std::log2(float(facts.screenHeight) / def_.referenceResolution.y);
  const float t = std::clamp(def_.matchWidthOrHeight, 0.0f, 1.0f);
  return std::exp2(logW + (logH - logW) * t);
}

Rect Canvas::RootRect() const {
  if (def_.mode == RenderMode::ScreenOverlay) {
    const auto& facts = Device::Facts();
    return {0, 0, float(facts.screenWidth), float(facts.screenHeight)};
  }
  const auto* rect = GetObject().GetComponent<RectTransform>();
  const Vec2 size = rect ? rect->SizeDelta() : Vec2(100);
  const Vec2 pivot = rect ? rect->Pivot() : Vec2(0.5f);
  return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Mat4 Canvas::WorldMatrix() const {
  const Transform& t = GetTransform();
  Mat4 m = t.LocalToWorld();
  if (def_.faceCamera) {
    // Keep the position and scale, take the camera's turn: the panel's x and y become the
    // camera's right and up, so it is always read straight on.
    const Mat4 camToWorld = glm::inverse(CurrentView().view);
    const Vec3 scale = t.LossyScale();
    m = Mat4(1);
    m[0] = Vec4(Vec3(camToWorld[0]) * scale.x, 0);
    m[1] = Vec4(Vec3(camToWorld[1]) * scale.y, 0);
    m[2] = Vec4(Vec3(camToWorld[2]) * scale.z, 0);
    m[3] = Vec4(t.Position(), 1);
  }
  return glm::scale(m, Vec3(def_.worldUnitsPerUnit));
}

}  // namespace Platform::Ui
