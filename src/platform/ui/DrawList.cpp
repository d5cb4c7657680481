/*
 * Turns rectangles into vertices and indices for one canvas, batching neighbours that share a
 * picture and a clip into runs. Reset starts a canvas, and both kinds of quad then go through
 * Push, which applies the clip set at that moment.
 */
#include "platform/ui/DrawList.h"

#include <algorithm>

namespace Platform::Ui {

namespace {
// Adding 0.5 rounds to nearest: 0.5 becomes 128.
uint8_t Byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
}  // namespace

// Also resets the clip and the text floor, so SetClip and SetMinTextPixels must come after it.
void DrawList::Reset(Font* font, float unitScale, float pixelsPerDrawUnit) {
  vertices_.clear();
  indices_.clear();
  runs_.clear();
  font_ = font;
  unitScale_ = unitScale;
  pixelsPerDrawUnit_ = pixelsPerDrawUnit;
  clip_ = {-1e9f, -1e9f, 2e9f, 2e9f};
  minTextPixels_ = 0;
}

void DrawList::AddQuad(const Rect& rect, const Vec4& uv, const Vec4& color, const Picture* picture, const QuadShape& shape) {
  Push(rect, uv, color, picture, false, shape);
}

void DrawList::AddGlyphQuad(const Rect& rect, const Vec4& uv, const Vec4& color) { Push(rect, uv, color, nullptr, true, {}); }

void DrawList::Push(const Rect& rect, const Vec4& uv, const Vec4& color, const Picture* picture, bool glyph,
                    const QuadShape& shape) {
  if (rect.width <= 0 || rect.height <= 0 || color.a <= 0) return;
  // Comparing with the last run alone keeps the draw order: pictures A, B, A make three runs.
  // Glyphs and plain quads both have a null picture, so they can share one.
  if (runs_.empty() || runs_.back().picture != picture || !(runs_.back().clip == clip_))
    runs_.push_back({picture, clip_, static_cast<uint32_t>(indices_.size()), 0});
  const auto base = static_cast<uint32_t>(vertices_.size());
  const float hw = rect.width * 0.5f, hh = rect.height * 0.5f;
  const uint8_t r = Byte(color.r), g = Byte(color.g), b = Byte(color.b), a = Byte(color.a);
  const float gl = glyph ? 1.0f : 0.0f;
  // uv.y is the top row (pictures are stored top row first).
  vertices_.push_back({rect.x, rect.y, uv.x, uv.w, -hw, -hh, hw, hh, shape.radius, shape.radial, gl, r, g, b, a});
  vertices_.push_back({rect.XMax(), rect.y, uv.z, uv.w, hw, -hh, hw, hh, shape.radius, shape.radial, gl, r, g, b, a});
  vertices_.push_back({rect.XMax(), rect.YMax(), uv.z, uv.y, hw, hh, hw, hh, shape.radius, shape.radial, gl, r, g, b, a});
  vertices_.push_back({rect.x, rect.YMax(), uv.x, uv.y, -hw, hh, hw, hh, shape.radius, shape.radial, gl, r, g, b, a});
  for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices_.push_back(base + i);
  runs_.back().indexCount += 6;
}

}  // namespace Platform::Ui
