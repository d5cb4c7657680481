/*
 * Turns anchors, pivots and sizes into rectangles. LocalRect places one element in its parent's
 * unscaled rectangle; ScreenRect collects the elements up to the nearest canvas and lays them out
 * from the root down. Each step carries the local rectangle beside an accumulated scale and
 * offset, so scale changes where a result is drawn, not how children are laid out.
 */
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <vector>

#include "platform/core/Object.h"
#include "platform/ui/CanvasWalk.h"

namespace Platform::Ui {

Rect Rect::Intersect(const Rect& o) const {
  const float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
  const float x1 = std::min(XMax(), o.XMax()), y1 = std::min(YMax(), o.YMax());
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// An empty side gives 0 instead of a division by zero; points outside give values below 0 or above
// 1.
Vec2 NormalizedPoint(const Rect& rect, Vec2 point) {
  return {rect.width > 0 ? (point.x - rect.x) / rect.width : 0, rect.height > 0 ? (point.y - rect.y) / rect.height : 0};
}

Rect RectTransform::LocalRect(const Rect& parent) const {
  const float minX = parent.x + def_.anchorMin.x * parent.width, maxX = parent.x + def_.anchorMax.x * parent.width;
  const float minY = parent.y + def_.anchorMin.y * parent.height, maxY = parent.y + def_.anchorMax.y * parent.height;
  // Stretched across a parent 200 wide (anchors 0 and 1) with size -20 and pivot 0.5: w is 180, px
  // is 100 and x is 10, a margin of 10 on both sides.
  const float w = maxX - minX + def_.size.x, h = maxY - minY + def_.size.y;
  const float px = minX + (maxX - minX) * def_.pivot.x + def_.position.x;
  const float py = minY + (maxY - minY) * def_.pivot.y + def_.position.y;
  return {px - def_.pivot.x * w, py - def_.pivot.y * h, w, h};
}

Canvas* RectTransform::OwningCanvas() const {
  for (const Transform* t = &GetTransform(); t; t = t->Parent())
    if (auto* c = t->GetObject().GetComponent<Canvas>()) return c;
  return nullptr;
}

Rect RectTransform::ScreenRect() const {
  // Walk up to the canvas, then lay the chain out from the top.
  std::vector<const RectTransform*> chain;
  const Canvas* canvas = nullptr;
  for (const Transform* t = &GetTransform(); t; t = t->Parent()) {
    const Object& o = t->GetObject();
    // Stops before collecting the canvas's own rectangle, which RootNode supplies.
    if ((canvas = o.GetComponent<Canvas>())) break;
    if (auto* r = o.GetComponent<RectTransform>()) chain.push_back(r);
  }
  if (!canvas) return LocalRect({0, 0, 0, 0});
  Walk::Node node = Walk::RootNode(*canvas);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) node = Walk::ChildNode(**it, node);
  return node.toDraw.Apply(node.local);
}

namespace Walk {

Node RootNode(const Canvas& canvas) {
  if (canvas.Mode() == RenderMode::ScreenOverlay) {
    const Rect screen = canvas.RootRect();
    const float s = canvas.ScaleFactor();
    return {{0, 0, screen.width / s, screen.height / s}, {{s, s}, {0, 0}}};
  }
  return {canvas.RootRect(), {}};
}

Node ChildNode(const RectTransform& rect, const Node& parent) {
  Node n;
  n.local = rect.LocalRect(parent.local);
  const Vec3 s3 = rect.GetTransform().LocalScale();
  const Vec2 s{s3.x, s3.y};
  const Vec2 pivot{n.local.x + rect.Pivot().x * n.local.width, n.local.y + rect.Pivot().y * n.local.height};
  n.toDraw.scale = parent.toDraw.scale * s;
  // Keeps the pivot in place while scaling: with a pivot at 100, scale 0.5 and an unscaled parent,
  // the offset is 50, and 100 * 0.5 + 50 is 100 again.
  n.toDraw.offset = parent.toDraw.offset + parent.toDraw.scale * pivot * (Vec2(1) - s);
  return n;
}

}  // namespace Walk

}  // namespace Platform::Ui
