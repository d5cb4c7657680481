#pragma once
// Draws every enabled canvas with one small GL program: batched quads, a glyph atlas and
// picture textures, alpha blending, no depth test. Needs the GL context current.
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "platform/ui/DrawList.h"

namespace Platform::Ui {

class Canvas;
class Font;
class Text;

class UiRenderer {
 public:
  UiRenderer();
  ~UiRenderer();  // frees its GL objects: the context must still be current
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  /// Draws the world-space canvases, then the screen overlays, in sort order.
  void DrawCanvases();
  /// The UI font, opened on first use; null (and logged once) when there is none.
  Font* GetFont();

 private:
  void DrawCanvas(Canvas& canvas);
  void GatherHud();
  /// True when `drawn` (draw units, through `mvp`) meets one of the screen `areas`.
  bool OverHud(const Rect& drawn, const Mat4& mvp, std::span<const Rect> areas) const;
  void Flush(const float* mvp, bool scissor);
  unsigned TextureFor(const DrawRun& run);
  void UploadAtlas();
  struct Gl;
  std::unique_ptr<Gl> gl_;
  std::unique_ptr<Font> font_;
  bool fontFailed_ = false;
  DrawList list_;
  std::vector<Rect> hud_;  // screen rectangles of the overlays' texts and buttons, kept clear of world labels
  struct DrawnText {
    const Text* text;
    Rect clip;
  };
  std::vector<DrawnText> drawnTexts_;  // this canvas's texts, listed once it is known to be drawn
  uint64_t frame_ = 0;
};

}  // namespace Platform::Ui
