#pragma once
// Internal: visits a canvas's elements in draw order (parents before children, siblings in
// order) with their rectangles in the canvas's draw units (screen pixels for overlays).
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace Platform::Ui::Walk {

/// Local canvas units to draw units: scale, then offset.
struct Affine {
  Vec2 scale{1};
  Vec2 offset{0};
  Rect Apply(const Rect& r) const {
    return {r.x * scale.x + offset.x, r.y * scale.y + offset.y, r.width * scale.x, r.height * scale.y};
  }
};

struct Node {
  Rect local;   // in the parent's local units
  Affine toDraw;
};

/// The canvas's own node: the whole screen for overlays, its sized rectangle in world space.
Node RootNode(const Canvas& canvas);
/// A child's node inside its parent's node (its own transform scale applied about its pivot).
Node ChildNode(const RectTransform& rect, const Node& parent);

inline constexpr Rect kNoClip{-1e9f, -1e9f, 2e9f, 2e9f};

/// fn(RectTransform&, const Rect& drawRect, const Rect& clip) for every active element below the
/// canvas; elements of nested canvases are left to those canvases.
template <class Fn>
void VisitChildren(const Transform& parent, const Node& node, const Rect& clip, Fn& fn) {
  for (Transform* child : parent.Children()) {
    Object& o = child->GetObject();
    if (!o.ActiveSelf() || o.IsDestroyed() || o.GetComponent<Canvas>()) continue;
    auto* rect = o.GetComponent<RectTransform>();
    if (!rect) continue;
    const Node n = ChildNode(*rect, node);
    const Rect drawRect = n.toDraw.Apply(n.local);
    fn(*rect, drawRect, clip);
    VisitChildren(*child, n, rect->ClipsChildren() ? clip.Intersect(drawRect) : clip, fn);
  }
}

template <class Fn>
void VisitCanvas(Canvas& canvas, Fn&& fn) {
  const Node root = RootNode(canvas);
  VisitChildren(canvas.GetTransform(), root, kNoClip, fn);
}

}  // namespace Platform::Ui::Walk
