#pragma once
// The quads of one canvas for one frame, grouped into runs of the same texture and clip.
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/ui/RectTransform.h"

namespace Platform::Ui {

class Picture;
class Font;

struct UiVertex {
  float x, y;          // draw units
  float u, v;          // texture
  float lx, ly;        // from the shape's centre, for rounded corners and radial fills
  float halfW, halfH;  // half the shape's size
  float radius;        // corner radius (0: square)
  float radial;        // radial fill amount, or -1 for none
  float glyph;         // 1: the texture is the glyph atlas (coverage in red)
  uint8_t r, g, b, a;
};

// Glyphs read the atlas, which is always bound beside the run's picture, so text and the
// quads of one picture share a run.
struct DrawRun {
  const Picture* picture;  // null: white (plain colour and glyphs)
  Rect clip;
  uint32_t firstIndex, indexCount;
};

/// How a quad is shaped.
struct QuadShape {
  float radius = 0;
  float radial = -1;
};

class DrawList {
 public:
  /// Starts a canvas: `unitScale` draw units per canvas unit, `pixelsPerDrawUnit` screen pixels
  /// (of the drawable) per draw unit.
  void Reset(Font* font, float unitScale, float pixelsPerDrawUnit);
  void SetClip(const Rect& clip) { clip_ = clip; }
  /// Text on this canvas is never drawn smaller than this many pixels a line (0: no floor).
  void SetMinTextPixels(int pixels) { minTextPixels_ = pixels; }
  int MinTextPixels() const { return minTextPixels_; }
  /// A rectangle with texture coordinates (u0, v0, u1, v1), tinted by `color`.
  void AddQuad(const Rect& rect, const Vec4& uv, const Vec4& color, const Picture* picture, const QuadShape& shape = {});
  void AddGlyphQuad(const Rect& rect, const Vec4& uv, const Vec4& color);

  Font* GetFont() const { return font_; }
  float UnitScale() const { return unitScale_; }
  float PixelsPerDrawUnit() const { return pixelsPerDrawUnit_; }
  const std::vector<UiVertex>& Vertices() const { return vertices_; }
  const std::vector<uint32_t>& Indices() const { return indices_; }
  const std::vector<DrawRun>& Runs() const { return runs_; }

 private:
  void Push(const Rect& rect, const Vec4& uv, const Vec4& color, const Picture* picture, bool glyph, const QuadShape& shape);
  std::vector<UiVertex> vertices_;
  std::vector<uint32_t> indices_;
  std::vector<DrawRun> runs_;
  Rect clip_{};
  Font* font_ = nullptr;
  float unitScale_ = 1;
  float pixelsPerDrawUnit_ = 1;
  int minTextPixels_ = 0;
};

}  // namespace Platform::Ui
