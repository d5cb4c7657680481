#pragma once
// Pictures generated at start: the game copies no image files from anywhere.
#include <functional>
#include <memory>

#include "platform/render/Texture.h"

namespace Platform::Textures {

std::shared_ptr<Texture> Solid(const Vec4& color, int size = 4);
/// Squares of `cells` per side alternating between two colours.
std::shared_ptr<Texture> Checker(const Vec4& a, const Vec4& b, int cells = 2, int size = 64);
/// White disc fading to transparent at the rim: blob shadows and particles.
std::shared_ptr<Texture> SoftDisc(int size = 64, float hardness = 0.0f);
/// A flat normal map with shallow round bumps (for "_BumpMap").
std::shared_ptr<Texture> Bumps(int size = 64, int bumpsPerSide = 4);
/// Each pixel from a function of (u, v) in 0..1, v from the top.
std::shared_ptr<Texture> FromFunction(int width, int height, const std::function<Vec4(float u, float v)>& f);

}  // namespace Platform::Textures
