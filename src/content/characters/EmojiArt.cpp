// The emoji pictures, drawn in code: a round face per mood, and a flexed arm.
#include <cmath>
#include <functional>

#include "characters/Emoji.h"
#include "content/characters/CharacterTemplates.h"
#include "platform/render/ProceduralTextures.h"

namespace Content {

namespace {

using Platform::Vec2;
using Platform::Vec4;

// Paints small pictures pixel by pixel from signed distances, which are negative inside a shape.
// DrawEmojis gives Face a skin colour and a function for the features; Face cuts the round outline
// and the rim and asks that function for the pixels within, while the arm is drawn without it.
// Tests run from the front layer to the back, so the first match wins and reordering them changes
// what covers what. Emojis() keeps the finished list for the life of the program.
const Vec4 kYellow{1.0f, 0.82f, 0.2f, 1}, kRed{1.0f, 0.35f, 0.25f, 1}, kInk{0.2f, 0.12f, 0.08f, 1},
    kWhite{1, 1, 1, 1}, kBlue{0.35f, 0.7f, 1.0f, 1}, kClear{0, 0, 0, 0};

float Disc(Vec2 p, Vec2 c, float r) { return glm::length(p - c) - r; }
// Takes half extents, not full sizes. Outside it gives the distance to the nearest edge or corner,
// so a threshold above 0 grows the box and rounds its corners: a point 0.05 beyond the right edge
// returns 0.05, which passes a test for < 0.1.
float Box(Vec2 p, Vec2 c, Vec2 half) {
  const Vec2 d = glm::abs(p - c) - half;
  return glm::length(glm::max(d, Vec2(0))) + std::min(std::max(d.x, d.y), 0.0f);
}
// A band of the circle of radius r around c, between the angles (degrees from +x).
float Arc(Vec2 p, Vec2 c, float r, float from, float to, float width) {
  const Vec2 d = p - c;
  float a = glm::degrees(std::atan2(d.y, d.x));
  // 1 just means outside the band, not a distance, so callers can test only against small
  // thresholds. Angles from 20 to 160 keep the top of the circle.
  if (a < from || a > to) return 1;
  return std::abs(glm::length(d) - r) - width;
}

using Features = std::function<Vec4(Vec2 p, Vec4 face)>;

std::shared_ptr<const Platform::Texture> Face(const Vec4& skin, const Features& features) {
  return Platform::Textures::FromFunction(64, 64, [&](float u, float v) {
    const Vec2 p(u * 2 - 1, 1 - v * 2);  // y up, -1..1
    if (Disc(p, Vec2(0), 0.95f) > 0) return kClear;
    // The rim spans radius 0.88 to 0.95. Returning before the features run keeps eyes and mouths
    // from painting over it.
    if (Disc(p, Vec2(0), 0.95f) > -0.07f) return Vec4(skin.r * 0.7f, skin.g * 0.6f, skin.b * 0.5f, 1);
    return features(p, skin);
  });
}

// Returns the face colour unchanged on a miss, so callers detect a hit by comparing with kInk; a
// face of exactly that colour would always count as a hit.
Vec4 Eyes(Vec2 p, Vec4 face) { return Disc(p, {-0.32f, 0.25f}, 0.13f) < 0 || Disc(p, {0.32f, 0.25f}, 0.13f) < 0 ? kInk : face; }

std::vector<Selvarin::Game::Character::EmojiNames> DrawEmojis() {
  std::vector<Selvarin::Game::Character::EmojiNames> e;
  auto add = [&](const char* id, std::shared_ptr<const Platform::Texture> t) { e.push_back({id, std::move(t)}); };
  add("laugh", Face(kYellow, [](Vec2 p, Vec4 f) {
        if (Arc(p, {-0.32f, 0.2f}, 0.14f, 20, 160, 0.045f) < 0 || Arc(p, {0.32f, 0.2f}, 0.14f, 20, 160, 0.045f) < 0) return kInk;
        if (p.y < -0.05f && Disc(p, {0, -0.05f}, 0.55f) < 0) return p.y < -0.45f ? kRed : kInk;
        return f;
      }));
  add("eye", Face(kYellow, [](Vec2 p, Vec4 f) {
        for (float x : {-0.33f, 0.33f}) {
          if (Disc(p, {x, 0.2f}, 0.26f) < 0) return Disc(p, {x + 0.08f, 0.28f}, 0.11f) < 0 ? kInk : kWhite;
        }
        return Box(p, {0, -0.45f}, {0.25f, 0.05f}) < 0 ? kInk : f;
      }));
  add("lol", Face(kYellow, [](Vec2 p, Vec4 f) {
        if (Arc(p, {-0.32f, 0.2f}, 0.14f, 20, 160, 0.045f) < 0 || Arc(p, {0.32f, 0.2f}, 0.14f, 20, 160, 0.045f) < 0) return kInk;
        if (Disc(p, {-0.62f, 0.0f}, 0.13f) < 0 || Disc(p, {0.62f, 0.0f}, 0.13f) < 0) return kBlue;
        if (p.y < -0.1f && Disc(p, {0, -0.1f}, 0.5f) < 0) return kInk;
        return f;
      }));
  add("glass", Face(kYellow, [](Vec2 p, Vec4 f) {
        // Each lens grows by 0.04 to x = 0.01 ... 0.59 on its side; the thin bar bridges the 0.02
        // gap between them.
        if (Box(p, {-0.3f, 0.22f}, {0.25f, 0.13f}) < 0.04f || Box(p, {0.3f, 0.22f}, {0.25f, 0.13f}) < 0.04f ||
            Box(p, {0, 0.3f}, {0.6f, 0.03f}) < 0)
          return kInk;
        return Arc(p, {0, -0.1f}, 0.4f, 200, 340, 0.05f) < 0 ? kInk : f;
      }));
  add("arm", Platform::Textures::FromFunction(64, 64, [](float u, float v) {
        const Vec2 p(u * 2 - 1, 1 - v * 2);
        const Vec4 skin{1.0f, 0.75f, 0.45f, 1};
        const bool arm = Box(p, {-0.3f, -0.45f}, {0.55f, 0.2f}) < 0.1f || Box(p, {0.35f, 0.1f}, {0.17f, 0.5f}) < 0.1f ||
                         Disc(p, {-0.05f, -0.2f}, 0.4f) < 0 || Disc(p, {0.38f, 0.7f}, 0.24f) < 0;
        if (!arm) return kClear;
        return Disc(p, {-0.05f, -0.2f}, 0.4f) < -0.3f ? Vec4(1, 0.85f, 0.6f, 1) : skin;
      }));
  add("mad", Face(kRed, [](Vec2 p, Vec4 f) {
        if (std::abs((p.y - 0.42f) + 0.35f * std::abs(p.x) - 0.12f) < 0.05f && std::abs(p.x) > 0.12f && std::abs(p.x) < 0.6f)
          return kInk;
        if (Eyes(p, f) == kInk) return kInk;
        return Arc(p, {0, -0.6f}, 0.35f, 30, 150, 0.05f) < 0 ? kInk : f;
      }));
  add("insult", Face(kRed, [](Vec2 p, Vec4 f) {
        if (Eyes(p, f) == kInk) return kInk;
        if (Box(p, {0, -0.35f}, {0.5f, 0.17f}) < 0) {
          // The box test keeps p.x within -0.5 ... 0.5, so the cast never sees a negative value.
          // Five cells come out: x = -0.2 gives 1.5, cell 1, white.
          const int cell = static_cast<int>((p.x + 0.5f) * 5);
          return cell % 2 ? kWhite : kInk;  // a scribbled bar over the mouth
        }
        return f;
      }));
  add("angry", Face(Vec4(1.0f, 0.55f, 0.2f, 1), [](Vec2 p, Vec4 f) {
        if (std::abs((p.y - 0.45f) + 0.3f * std::abs(p.x) - 0.1f) < 0.045f && std::abs(p.x) > 0.1f && std::abs(p.x) < 0.55f)
          return kInk;
        if (Eyes(p, f) == kInk) return kInk;
        return Box(p, {0, -0.42f}, {0.3f, 0.06f}) < 0 ? kInk : f;
      }));
  add("eyeclose", Face(kYellow, [](Vec2 p, Vec4 f) {
        if (Box(p, {-0.32f, 0.22f}, {0.17f, 0.035f}) < 0 || Box(p, {0.32f, 0.22f}, {0.17f, 0.035f}) < 0) return kInk;
        return Arc(p, {0, -0.75f}, 0.4f, 55, 125, 0.045f) < 0 ? kInk : f;
      }));
  return e;
}

}  // namespace

const std::vector<Selvarin::Game::Character::EmojiNames>& Emojis() {
  static const std::vector<Selvarin::Game::Character::EmojiNames> emojis = DrawEmojis();
  return emojis;
}

}  // namespace Content
