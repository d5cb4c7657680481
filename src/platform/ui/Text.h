#pragma once
// A text label: UTF-8, drawn through FreeType with a font that covers the Chinese strings.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/Graphic.h"

namespace Platform::Ui {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

struct TextDef {
  std::string text;
  float fontSize = 48;  // canvas units
  Vec4 color{0.12f, 0.12f, 0.16f, 1};
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool wrap = true;
  bool bestFit = false;  // shrink down to minFontSize until the text fits its rectangle
  float minFontSize = 10;
  bool raycastTarget = false;
};

class Text final : public Graphic {
 public:
  explicit Text(const TextDef& def = {});

  const std::string& GetText() const { return text_; }
  void SetText(std::string text);
  float FontSize() const { return fontSize_; }
  void SetFontSize(float size);
  TextAnchor Alignment() const { return alignment_; }
  void SetAlignment(TextAnchor a);

  void Draw(DrawList& list, const Rect& rect) override;
  /// Where the last draw put ink, in its canvas's draw units; empty when it drew nothing.
  const Rect& DrawnInk() const { return drawnInk_; }
  /// The font size of the last draw (one em), in draw units.
  float DrawnEmSize() const { return drawnEm_; }

 private:
  struct Placed {
    Vec2 offset;  // from the rectangle's bottom-left corner, draw units
    Vec2 size;
    Vec4 uv;      // u0, v0, u1, v1 in the glyph atlas
  };
  void Layout(DrawList& list, const Rect& rect);

  std::string text_;
  float fontSize_;
  TextAnchor alignment_;
  bool wrap_, bestFit_;
  float minFontSize_;
  // The glyphs placed by the last layout, kept until something they depend on changes.
  std::vector<Placed> placed_;
  Rect ink_{};  // the placed glyphs' bounds, from the rectangle's bottom-left corner
  float em_ = 0;
  Rect drawnInk_{};
  float drawnEm_ = 0;
  uint64_t layoutKey_[4] = {0, 0, 0, 0};
  uint64_t revision_ = 1;
};

}  // namespace Platform::Ui
