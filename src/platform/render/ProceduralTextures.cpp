/*
 * Fills RGBA byte images by calling a colour function once per pixel. The named patterns are small
 * functions of (u, v) handed to FromFunction, which does the sampling, the rounding to bytes and
 * the creation of the texture.
 */
#include "platform/render/ProceduralTextures.h"

#include <algorithm>
#include <cmath>

namespace Platform::Textures {

namespace {
uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
}  // namespace

std::shared_ptr<Texture> FromFunction(int width, int height, const std::function<Vec4(float, float)>& f) {
  std::vector<uint8_t> px(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Sampled at pixel centres, so u and v stay strictly inside 0..1: a width of 4 gives 0.125,
      // 0.375, 0.625 and 0.875.
      const Vec4 c = f((x + 0.5f) / width, (y + 0.5f) / height);
      uint8_t* p = &px[(static_cast<size_t>(y) * width + x) * 4];
      p[0] = Byte(c.r);
      p[1] = Byte(c.g);
      p[2] = Byte(c.b);
      p[3] = Byte(c.a);
    }
  return std::make_shared<Texture>(width, height, std::move(px), "Procedural");
}

std::shared_ptr<Texture> Solid(const Vec4& color, int size) {
  return FromFunction(size, size, [&](float, float) { return color; });
}

std::shared_ptr<Texture> Checker(const Vec4& a, const Vec4& b, int cells, int size) {
  auto t = FromFunction(size, size, [&](float u, float v) {
    const int cx = static_cast<int>(u * cells), cy = static_cast<int>(v * cells);
    return (cx + cy) % 2 == 0 ? a : b;
  });
  t->smooth = false;
  return t;
}

std::shared_ptr<Texture> SoftDisc(int size, float hardness) {
  return FromFunction(size, size, [&](float u, float v) {
    // d is 0 at the centre and 1 at the rim and beyond, so the corners are transparent. With
    // hardness 0.5 the disc is opaque up to d 0.5 and fades smoothly after that.
    const float d = std::min(1.0f, 2.0f * std::hypot(u - 0.5f, v - 0.5f));
    const float edge = std::clamp((1.0f - d) / std::max(0.02f, 1.0f - hardness), 0.0f, 1.0f);
    return Vec4(1, 1, 1, edge * edge * (3 - 2 * edge));
  });
}

std::shared_ptr<Texture> Bumps(int size, int bumpsPerSide) {
  return FromFunction(size, size, [&](float u, float v) {
    const float fu = u * bumpsPerSide - std::floor(u * bumpsPerSide) - 0.5f;
    const float fv = v * bumpsPerSide - std::floor(v * bumpsPerSide) - 0.5f;
    const float r = std::hypot(fu, fv);
    const Vec3 n = r < 0.4f ? glm::normalize(Vec3(fu, fv, 0.6f)) : Vec3(0, 0, 1);
    // Packs -1..1 into 0..1; the flat normal becomes (0.5, 0.5, 1).
    return Vec4(n * 0.5f + 0.5f, 1);
  });
}

}  // namespace Platform::Textures
