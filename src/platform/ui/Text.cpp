/*
 * Turns a UTF-8 string into positioned glyph quads and draws them. Draw compares a key of
 * everything the layout depends on and calls Layout only when it changed; Layout picks a pixel
 * size, breaks lines and stores quads relative to the rectangle's origin. Moving or recolouring a
 * text therefore reuses the stored quads. Draw also records the ink bounds and em size that the
 * screen listing reads.
 */
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "platform/core/BitCast.h"
#include "platform/ui/DrawList.h"
#include "platform/ui/Font.h"

namespace Platform::Ui {

namespace {

// Chinese, Japanese and Korean text may break between any two characters.
bool BreaksAnywhere(char32_t c) { return c >= 0x2E80 && c <= 0xFFEF; }

struct Line {
  size_t begin, end;  // codepoints [begin, end)
  float width;        // pixels
};

float Advance(Font& font, char32_t c, int px) { return font.GetGlyph(c, px).advance; }

// Breaks `text` into lines no wider than `maxWidth` pixels (when wrapping); returns the widest.
float BreakLines(Font& font, const std::u32string& text, int px, bool wrap, float maxWidth, std::vector<Line>& lines) {
  lines.clear();
  float widest = 0;
  size_t begin = 0, lastBreak = std::u32string::npos;
  float width = 0, widthAtBreak = 0;
  // Closes the line [begin, end) and starts the next one at `next`. The remembered break is
  // forgotten because it lies before the new line's text.
  auto finish = [&](size_t end, float w, size_t next) {
    lines.push_back({begin, end, w});
    widest = std::max(widest, w);
    begin = next;
    lastBreak = std::u32string::npos;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    // The newline belongs to neither line, and a text that ends in one gets an empty last line.
    if (c == U'\n') {
      finish(i, width, i + 1);
      width = 0;
      continue;
    }
    if (c == U' ' || BreaksAnywhere(c)) {
      lastBreak = i;  // break at a space (dropping it) or before a CJK character
      // Taken before the character's own advance is added, so a dropped space does not count
      // towards the line's width.
      widthAtBreak = width;
    }
    const float a = Advance(font, c, px);
    // Requiring i > begin leaves at least one character on each wrapped line, even when a single
    // glyph is wider than the box.
    if (wrap && width + a > maxWidth && i > begin) {
      if (lastBreak != std::u32string::npos && lastBreak > begin) {
        const bool space = text[lastBreak] == U' ';
        // With advances of 10 and a limit of 45, "ab cd" overflows at the d: the first line is
        // "ab" with width 20, and the next begins at the c.
        finish(lastBreak, widthAtBreak, space ? lastBreak + 1 : lastBreak);
      } else {
        finish(i, width, i);
      }
      width = 0;
      // Characters between the break and `i` move to the new line, so their widths are added up
      // again.
      for (size_t k = begin; k < i; ++k) width += Advance(font, text[k], px);
      // Here `begin` is already i + 1; adding the space's advance would indent the next line's
      // measure.
      if (begin > i) continue;  // the space here ended the line
    }
    width += a;
  }
  finish(text.size(), width, text.size());
  return widest;
}

}  // namespace

Text::Text(const TextDef& def)
    : Graphic(def.color, def.raycastTarget),
      text_(def.text),
      fontSize_(def.fontSize),
      alignment_(def.alignment),
      wrap_(def.wrap),
      bestFit_(def.bestFit),
      minFontSize_(def.minFontSize) {}

void Text::SetText(std::string text) {
  // An unchanged text keeps its revision, so setting the same string every frame costs no new
  // layout.
  if (text == text_) return;
  text_ = std::move(text);
  ++revision_;
}

void Text::SetFontSize(float size) {
  fontSize_ = size;
  ++revision_;
}

void Text::SetAlignment(TextAnchor a) {
  alignment_ = a;
  ++revision_;
}

void Text::Draw(DrawList& list, const Rect& rect) {
  Font* font = list.GetFont();
  // Cleared before the early return, so a text that draws nothing reports no ink from an earlier
  // frame.
  drawnInk_ = {};
  if (!font || text_.empty()) return;
  const float ppu = list.PixelsPerDrawUnit();
  // The key packs the revision with the minimum text size in the top 16 bits, the exact bits of
  // width and height, the pixels per canvas unit, and the atlas generation, since a restarted
  // atlas invalidates the stored texture coordinates.
  const uint64_t key[4] = {revision_ ^ (uint64_t(list.MinTextPixels()) << 48),
                           BitCast<uint32_t>(rect.width) | (uint64_t(BitCast<uint32_t>(rect.height)) << 32),
                           BitCast<uint32_t>(list.UnitScale() * ppu), font->AtlasGeneration()};
  if (!std::equal(key, key + 4, layoutKey_)) {
    Layout(list, rect);
    // The atlas may have started over while laying out: the early glyphs moved.
    if (font->AtlasGeneration() != key[3]) Layout(list, rect);
    std::copy(key, key + 3, layoutKey_);
    // Read again rather than copied from `key`: if the atlas restarted during layout, the old
    // number would force another layout next frame.
    layoutKey_[3] = font->AtlasGeneration();
  }
  const Vec4 color = DrawColor();
  // Snaps the origin to whole pixels to keep glyphs sharp: at 2 pixels per unit, 10.3 becomes
  // round(20.6) / 2 = 10.5.
  const float ox = std::round(rect.x * ppu) / ppu, oy = std::round(rect.y * ppu) / ppu;
  for (const Placed& p : placed_) list.AddGlyphQuad({ox + p.offset.x, oy + p.offset.y, p.size.x, p.size.y}, p.uv, color);
  if (!placed_.empty()) drawnInk_ = {ox + ink_.x, oy + ink_.y, ink_.width, ink_.height};
  drawnEm_ = em_;
}

// Works in pixels with y up from the box's bottom, and divides by `ppu` only when storing, so the
// results are in draw units.
void Text::Layout(DrawList& list, const Rect& rect) {
  Font& font = *list.GetFont();
  const float ppu = list.PixelsPerDrawUnit();
  const float pxPerCanvasUnit = list.UnitScale() * ppu;
  const float boxW = rect.width * ppu, boxH = rect.height * ppu;
  const std::u32string text = DecodeUtf8(text_);
  std::vector<Line> lines;

  // A phone's reader needs a floor: the canvas sets it (a fortieth of the screen's height).
  const int floor = std::max(4, list.MinTextPixels());
  auto pixelSize = [&](float size) { return std::clamp(static_cast<int>(std::lround(size * pxPerCanvasUnit)), floor, 256); };
  int px = pixelSize(fontSize_);
  float widest = BreakLines(font, text, px, wrap_, boxW, lines);
  if (bestFit_) {
    auto fits = [&](int size) {
      const float w = BreakLines(font, text, size, wrap_, boxW, lines);
      return w <= boxW && font.LineHeight(size) * float(lines.size()) <= boxH;
    };
    // A size that already fits is kept. Otherwise the search settles on the minimum size when
    // nothing larger fits, even if that overflows the box.
    if (!fits(px)) {
      int lo = pixelSize(minFontSize_), hi = px - 1;  // the largest size in [lo, hi] that fits
      while (lo < hi) {
        // Rounds up so the range always shrinks: with lo 10 and hi 11, rounding down would try 10
        // forever.
        const int mid = (lo + hi + 1) / 2;
        if (fits(mid)) lo = mid;
        else hi = mid - 1;
      }
      px = lo;
    }
    // `fits` leaves `lines` broken for the last size it tried, which need not be the chosen one.
    widest = BreakLines(font, text, px, wrap_, boxW, lines);
  }
  (void)widest;

  const float lineH = font.LineHeight(px), ascent = font.Ascender(px);
  const float blockH = lineH * float(lines.size());
  // The alignment counts across rows of three: 5 gives column 2 and row 1, the right edge at
  // middle height.
  const int col = static_cast<int>(alignment_) % 3, row = static_cast<int>(alignment_) / 3;
  // For a box 100 high and a block 40 high, the block's top is at 100, 70 or 40 for top, middle
  // and bottom.
  const float top = row == 0 ? boxH : row == 1 ? (boxH + blockH) * 0.5f : blockH;
  // Glyph boxes sit a little below the line's top; centre on the visible ink, not the line box.
  const float descent = lineH - ascent;
  placed_.clear();
  constexpr float atlas = Font::kAtlasSize;
  for (size_t li = 0; li < lines.size(); ++li) {
    const Line& line = lines[li];
    const float x0 = col == 0 ? 0 : col == 1 ? (boxW - line.width) * 0.5f : boxW - line.width;
    float pen = std::round(x0);
    const float baseline = std::round(top - ascent - lineH * float(li) + (row == 1 ? descent * 0.25f : 0));
    for (size_t i = line.begin; i < line.end; ++i) {
      const Glyph& g = font.GetGlyph(text[i], px);
      // Glyphs without width, such as spaces, move the pen but add no quad, so a text of only
      // spaces has no ink.
      if (g.width > 0) {
        // bearingY reaches from the baseline up to the glyph's top, so subtracting the height
        // gives the bottom edge.
        const float gx = pen + float(g.bearingX), gy = baseline + float(g.bearingY - g.height);
        placed_.push_back({{gx / ppu, gy / ppu},
                           {float(g.width) / ppu, float(g.height) / ppu},
                           {float(g.atlasX) / atlas, float(g.atlasY) / atlas, float(g.atlasX + g.width) / atlas,
                            float(g.atlasY + g.height) / atlas}});
      }
      pen += std::round(g.advance);
    }
  }
  em_ = float(px) / ppu;
  ink_ = {};
  if (placed_.empty()) return;
  Vec2 lo = placed_.front().offset, hi = lo;
  for (const Placed& p : placed_) {
    lo = glm::min(lo, p.offset);
    hi = glm::max(hi, p.offset + p.size);
  }
  ink_ = {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

}  // namespace Platform::Ui
