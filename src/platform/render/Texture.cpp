/*
 * Holds RGBA8 pixels whose byte count always matches the dimensions, with a serial for identity
 * and a version that rises on each replacement.
 */
#include "platform/render/Texture.h"

#include <atomic>
#include <stdexcept>

#include <fmt/format.h>

namespace Platform {

// Atomic, so textures created on several threads still get distinct numbers.
uint64_t Texture::NextSerial() {
  static std::atomic<uint64_t> last{0};
  return ++last;
}

Texture::Texture(int width, int height, std::vector<uint8_t> rgba, std::string name)
    : width_(width), height_(height), pixels_(std::move(rgba)), name_(std::move(name)) {
  // Reads `pixels_` because `rgba` has been moved from; a 2x2 picture needs 16 bytes.
  if (width <= 0 || height <= 0 || pixels_.size() != static_cast<size_t>(width) * height * 4)
    throw std::invalid_argument(fmt::format("texture \"{}\": {}x{} does not match {} bytes of pixels", name_, width,
                                            height, pixels_.size()));
}

Vec4 Texture::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_)
    throw std::out_of_range(fmt::format("texture \"{}\": pixel {},{} is outside {}x{}", name_, x, y, width_, height_));
  // At width 4, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
  const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  return Vec4(p[0], p[1], p[2], p[3]) / 255.0f;
}

void Texture::SetPixels(std::vector<uint8_t> rgba) {
  // Rejected input leaves the old pixels and version untouched.
  if (rgba.size() != pixels_.size())
    throw std::invalid_argument(fmt::format("texture \"{}\": new pixels are {} bytes, expected {}", name_,
                                            rgba.size(), pixels_.size()));
  pixels_ = std::move(rgba);
  ++version_;
}

}  // namespace Platform
