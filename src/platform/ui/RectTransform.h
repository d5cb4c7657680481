#pragma once
// Anchored rectangles: a UI element's place inside its parent's rectangle.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace Platform::Ui {

class Canvas;

/// An axis-aligned rectangle; y grows upwards.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  float XMax() const { return x + width; }
  float YMax() const { return y + height; }
  Vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  bool Contains(Vec2 p) const { return p.x >= x && p.x <= XMax() && p.y >= y && p.y <= YMax(); }
  /// The overlap of two rectangles (empty when they do not meet).
  Rect Intersect(const Rect& o) const;
  bool operator==(const Rect&) const = default;
};

/// Where a rectangle sits: anchors (fractions of the parent), pivot, offset and size.
struct RectDef {
  Vec2 anchorMin{0.5f};
  Vec2 anchorMax{0.5f};
  Vec2 pivot{0.5f};
  Vec2 position{0};  // of the pivot from the anchors' reference point, canvas units
  Vec2 size{100};    // added to the span between the anchors
};

class RectTransform final : public Component {
 public:
  explicit RectTransform(const RectDef& def = {}) : def_(def) {}

  Vec2 AnchorMin() const { return def_.anchorMin; }
  Vec2 AnchorMax() const { return def_.anchorMax; }
  Vec2 Pivot() const { return def_.pivot; }
  Vec2 AnchoredPosition() const { return def_.position; }
  Vec2 SizeDelta() const { return def_.size; }
  const RectDef& Def() const { return def_; }
  void SetAnchors(Vec2 min, Vec2 max) { def_.anchorMin = min, def_.anchorMax = max; }
  void SetPivot(Vec2 pivot) { def_.pivot = pivot; }
  void SetAnchoredPosition(Vec2 p) { def_.position = p; }
  void SetSizeDelta(Vec2 s) { def_.size = s; }
  void Set(const RectDef& def) { def_ = def; }

  /// This rectangle inside a parent rectangle (no scale), in the parent's units.
  Rect LocalRect(const Rect& parent) const;
  /// The rectangle in screen pixels (origin bottom-left) for screen canvases, else canvas units.
  Rect ScreenRect() const;
  /// The canvas this element belongs to (nearest in the parents), or null.
  Canvas* OwningCanvas() const;
  /// Children are cut to this rectangle when drawn and hit (scroll lists).
  void SetClipsChildren(bool clips) { clipsChildren_ = clips; }
  bool ClipsChildren() const { return clipsChildren_; }

 private:
  RectDef def_;
  bool clipsChildren_ = false;
};

/// The rectangle of a screen point inside `rect`, as fractions (0,0 bottom-left, 1,1 top-right).
Vec2 NormalizedPoint(const Rect& rect, Vec2 point);

}  // namespace Platform::Ui
