#pragma once
// RGBA8 pictures for materials, made in code (see ProceduralTextures.h).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/GpuResource.h"

namespace Platform {

class Texture {
 public:
  /// `rgba` holds width * height * 4 bytes, rows from the top.
  Texture(int width, int height, std::vector<uint8_t> rgba, std::string name = "Texture");

  int Width() const { return width_; }
  int Height() const { return height_; }
  const std::vector<uint8_t>& Pixels() const { return pixels_; }
  const std::string& Name() const { return name_; }
  /// Colour at a pixel, each channel 0..1.
  Vec4 GetPixel(int x, int y) const;
  /// Replaces the pixels (same size) and tells back ends to upload again.
  void SetPixels(std::vector<uint8_t> rgba);
  uint64_t Version() const { return version_; }
  /// A number of its own, in creation order: draw lists sort on it, the same way every run.
  uint64_t Serial() const { return serial_; }

  bool smooth = true;  // linear filtering; false keeps hard pixel edges
  bool repeat = true;  // wrap uv outside 0..1
  mutable GpuSlot gpu;

 private:
  int width_;
  int height_;
  std::vector<uint8_t> pixels_;
  std::string name_;
  uint64_t version_ = 1;
  uint64_t serial_ = NextSerial();
  static uint64_t NextSerial();
};

}  // namespace Platform
