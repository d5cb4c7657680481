#pragma once
// Pictures for images: RGBA pixels made by the game (shop items, emoji) or a solid colour,
// and a library that finds them by path ("Shop/Skin/...").
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"

namespace Platform::Ui {

class Picture {
 public:
  /// A picture of w × h pixels, 4 bytes each (RGBA, top row first), all transparent.
  Picture(int width, int height);
  /// One whose pixels `paint` sets (with SetPixel) when they are first read: a picture that is
  /// never drawn (headless) never pays for them.
  Picture(int width, int height, std::function<void(Picture&)> paint);
  /// A 1 × 1 picture of one colour (components 0..1).
  static std::shared_ptr<Picture> Solid(const Vec4& color);

  int Width() const { return width_; }
  int Height() const { return height_; }
  const std::vector<uint8_t>& Pixels() const {
    PaintOnce();
    return pixels_;
  }
  /// Pixel access for procedural pictures; call MarkChanged() after editing.
  std::vector<uint8_t>& MutablePixels() {
    PaintOnce();
    return pixels_;
  }
  void SetPixel(int x, int y, const Vec4& color);
  void MarkChanged() { ++revision_; }
  /// Changes each time the pixels change (the GPU copy is refreshed then).
  uint64_t Revision() const { return revision_; }
  uint64_t Id() const { return id_; }

 private:
  void PaintOnce() const;
  int width_, height_;
  // Filled by paint_ on first read; it stays the same picture, so Revision() does not change.
  mutable std::vector<uint8_t> pixels_;
  mutable std::function<void(Picture&)> paint_;
  uint64_t revision_ = 1;
  uint64_t id_;
};

class PictureLibrary {
 public:
  /// Makes `picture` loadable under `path` (replaces an earlier one).
  static void Register(std::string path, std::shared_ptr<Picture> picture);
  /// Makes the picture `make` draws loadable under `path`; it is drawn at its first load, so a
  /// game that never shows it (headless, tests) never pays for it.
  static void RegisterMade(std::string path, std::function<std::shared_ptr<Picture>()> make);
  /// The picture registered under `path`, or null (logged once per missing path).
  static std::shared_ptr<Picture> Load(std::string_view path);
  static bool Contains(std::string_view path);
  /// Paths that start with `prefix`, sorted.
  static std::vector<std::string> PathsUnder(std::string_view prefix);
  static void Clear();
};

}  // namespace Platform::Ui
