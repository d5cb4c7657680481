/*
 * Draws each icon in code as layers of signed-distance shapes. A public function hands its static
 * slot and a draw callback to Once, which makes the picture on the first call and returns the same
 * shared one afterwards. When the callback runs, it calls Paint for one shape after another, so
 * later shapes cover earlier ones and the order of the calls matters. Shapes are given in icon
 * units, so their proportions don't depend on kSide.
 */
#include "ui/MenuIcons.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace Selvarin::Game::UI::MenuIcons {

namespace {

using Platform::Vec2;
using Platform::Vec4;
using Platform::Ui::Picture;

constexpr int kSide = 128;
const Vec4 kWhite{1, 1, 1, 1};

// Shapes as signed distances in icon units (0..1, y down like the pixels): negative inside.
using Shape = std::function<float(Vec2)>;

float Circle(Vec2 p, Vec2 c, float r) { return glm::length(p - c) - r; }
float Box(Vec2 p, Vec2 c, Vec2 half, float round = 0) {
  const Vec2 q = glm::abs(p - c) - half + Vec2(round);
  return glm::length(glm::max(q, Vec2(0))) + std::min(std::max(q.x, q.y), 0.0f) - round;
}
float Segment(Vec2 p, Vec2 a, Vec2 b, float halfWidth) {
  // a and b must differ, since their squared distance is the divisor below. Clamping t to the two
  // ends gives the stroke round caps.
  const Vec2 ab = b - a;
  const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
  return glm::length(p - (a + ab * t)) - halfWidth;
}
// A ring around c from angle a0 to a1 (radians, 0 along +x, clockwise on screen).
float Arc(Vec2 p, Vec2 c, float r, float halfWidth, float a0, float a1) {
  const Vec2 d = p - c;
  // atan2 answers within -pi to pi, so a0 and a1 must lie in that range with a0 below a1. Outside
  // the sweep the nearer end point counts, which rounds the ends.
  const float a = std::atan2(d.y, d.x);
  if (a >= a0 && a <= a1) return std::abs(glm::length(d) - r) - halfWidth;
  const Vec2 e0 = c + r * Vec2(std::cos(a0), std::sin(a0)), e1 = c + r * Vec2(std::cos(a1), std::sin(a1));
  return std::min(glm::length(p - e0), glm::length(p - e1)) - halfWidth;
}
float Triangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
  // Inside when on the same side of all three edges; distance to the nearest edge otherwise.
  auto edge = [&](Vec2 u, Vec2 v) { return Segment(p, u, v, 0); };
  const float d = std::min({edge(a, b), edge(b, c), edge(c, a)});
  // The sign tells on which side of the edge u-v the point lies. Both signs are accepted below, so
  // the corners may be given in either turning direction.
  auto side = [&](Vec2 u, Vec2 v) { return (v.x - u.x) * (p.y - u.y) - (v.y - u.y) * (p.x - u.x); };
  const float s1 = side(a, b), s2 = side(b, c), s3 = side(c, a);
  const bool inside = (s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0);
  return inside ? -d : d;
}

// Paints a shape over what is there, with soft edges.
void Paint(Picture& picture, const Shape& shape, const Vec4& color) {
  auto& px = picture.MutablePixels();
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const Vec2 p{(x + 0.5f) / kSide, (y + 0.5f) / kSide};
      // The distance times kSide is in pixels, so the shape's coverage falls from 1 half a pixel
      // inside the edge to 0 half a pixel outside it.
      const float coverage = std::clamp(0.5f - shape(p) * kSide, 0.0f, 1.0f) * color.a;
      if (coverage <= 0) continue;
      uint8_t* d = &px[(y * kSide + x) * 4];
      const float a = d[3] / 255.0f;
      const float outA = coverage + a * (1 - coverage);
      for (int k = 0; k < 3; ++k) {
        const float src = color[k] * 255.0f;
        // The stored colour is not multiplied by alpha, so the blend is divided by the new alpha.
        // White at coverage 0.5 over a clear pixel stays 255 and only its alpha becomes 128;
        // without the division the edge would turn grey.
        d[k] = static_cast<uint8_t>(std::lround((src * coverage + d[k] * a * (1 - coverage)) / std::max(outA, 1e-6f)));
      }
      d[3] = static_cast<uint8_t>(std::lround(outA * 255.0f));
    }
}

// The menu is built again for every race; an icon never changes, so it is painted once, when
// it is first drawn (never, headless).
const std::shared_ptr<Picture>& Once(std::shared_ptr<Picture>& slot, std::function<void(Picture&)> draw) {
  // The callback can run after the icon function has returned, so it must capture what it needs by
  // value, as `on` is.
  if (!slot) slot = std::make_shared<Picture>(kSide, kSide, std::move(draw));
  return slot;
}

constexpr float kPi = std::numbers::pi_v<float>;

void Speaker(Picture& p) {
  Paint(p, [](Vec2 q) { return Box(q, {0.27f, 0.5f}, {0.08f, 0.11f}, 0.02f); }, kWhite);
  Paint(p, [](Vec2 q) { return Triangle(q, {0.25f, 0.5f}, {0.52f, 0.22f}, {0.52f, 0.78f}); }, kWhite);
}

void Cross(Picture& p, Vec2 c, float r, const Vec4& color) {
  Paint(p, [=](Vec2 q) { return std::min(Segment(q, c - Vec2(r), c + Vec2(r), 0.045f),
                                         Segment(q, c + Vec2(-r, r), c + Vec2(r, -r), 0.045f)); }, color);
}

}  // namespace

std::shared_ptr<Picture> Sound(bool on) {
  static std::shared_ptr<Picture> icons[2];
  return Once(icons[on], [on](Picture& p) {
    Speaker(p);
    if (on) {
      Paint(p, [](Vec2 q) { return Arc(q, {0.5f, 0.5f}, 0.15f, 0.035f, -0.9f, 0.9f); }, kWhite);
      Paint(p, [](Vec2 q) { return Arc(q, {0.5f, 0.5f}, 0.29f, 0.035f, -0.9f, 0.9f); }, kWhite);
    } else {
      Cross(p, {0.73f, 0.5f}, 0.11f, kWhite);
    }
  });
}

std::shared_ptr<Picture> Vibrate(bool on) {
  static std::shared_ptr<Picture> icons[2];
  return Once(icons[on], [on](Picture& p) {
    // The absolute distance turns the filled box into an outline that reaches 0.03 to each side of
    // its edge.
    Paint(p, [](Vec2 q) { return std::abs(Box(q, {0.5f, 0.5f}, {0.15f, 0.27f}, 0.05f)) - 0.03f; }, kWhite);
    Paint(p, [](Vec2 q) { return Box(q, {0.5f, 0.71f}, {0.04f, 0.012f}, 0.01f); }, kWhite);
    if (on) {
      for (float side : {-1.0f, 1.0f})
        Paint(p, [side](Vec2 q) {
          const float x = 0.5f + side * 0.25f;
          return std::min(Segment(q, {x, 0.36f}, {x + side * 0.06f, 0.44f}, 0.028f),
                          std::min(Segment(q, {x + side * 0.06f, 0.44f}, {x, 0.56f}, 0.028f),
                                   Segment(q, {x, 0.56f}, {x + side * 0.06f, 0.64f}, 0.028f)));
        }, kWhite);
    } else {
      Paint(p, [](Vec2 q) { return Segment(q, {0.2f, 0.2f}, {0.8f, 0.8f}, 0.04f); }, kWhite);
    }
  });
}

std::shared_ptr<Picture> ColourMarks(bool on) {
  static std::shared_ptr<Picture> icons[2];
  return Once(icons[on], [on](Picture& p) {
    const Vec4 colours[3] = {{0.96f, 0.3f, 0.3f, 1}, {0.3f, 0.6f, 1, 1}, {0.35f, 0.85f, 0.4f, 1}};
    const Vec2 at[3] = {{0.5f, 0.3f}, {0.31f, 0.64f}, {0.69f, 0.64f}};
    for (int i = 0; i < 3; ++i) {
      const Vec4 c = on ? colours[i] : Vec4(0.78f, 0.8f, 0.85f, 1);
      Paint(p, [=](Vec2 q) { return Circle(q, at[i], 0.15f); }, kWhite);
      Paint(p, [=](Vec2 q) { return Circle(q, at[i], 0.115f); }, c);
    }
    if (!on) Paint(p, [](Vec2 q) { return Segment(q, {0.16f, 0.84f}, {0.84f, 0.16f}, 0.04f); }, kWhite);
  });
}

std::shared_ptr<Picture> Gift() {
  static std::shared_ptr<Picture> icon;
  return Once(icon, [](Picture& p) {
    const Vec4 ribbon{1, 0.85f, 0.3f, 1};
    Paint(p, [](Vec2 q) { return Box(q, {0.5f, 0.64f}, {0.28f, 0.2f}, 0.03f); }, kWhite);
    Paint(p, [](Vec2 q) { return Box(q, {0.5f, 0.4f}, {0.33f, 0.07f}, 0.03f); }, kWhite);
    Paint(p, [](Vec2 q) { return Box(q, {0.5f, 0.6f}, {0.05f, 0.27f}); }, ribbon);
    Paint(p, [](Vec2 q) { return std::min(Circle(q, {0.4f, 0.24f}, 0.08f), Circle(q, {0.6f, 0.24f}, 0.08f)); }, ribbon);
  });
}

std::shared_ptr<Picture> Shop() {
  static std::shared_ptr<Picture> icon;
  return Once(icon, [](Picture& p) {
    Paint(p, [](Vec2 q) { return Box(q, {0.5f, 0.62f}, {0.27f, 0.22f}, 0.05f); }, kWhite);
    // With y down, the angles from -pi to 0 are the upper half of the ring. Its ends at y = 0.4
    // meet the bag's top edge, 0.62 - 0.22.
    Paint(p, [](Vec2 q) { return Arc(q, {0.5f, 0.4f}, 0.13f, 0.03f, -kPi, 0); }, kWhite);
  });
}

std::shared_ptr<Picture> ShopGold() {
  static std::shared_ptr<Picture> icon;
  return Once(icon, [](Picture& p) {
    const Vec4 gold{1.0f, 0.8f, 0.22f, 1};
    // The same measurements as in Shop: a change to the bag's shape has to be made in both to keep
    // the two looks alike.
    Paint(p, [](Vec2 q) { return Box(q, {0.5f, 0.62f}, {0.27f, 0.22f}, 0.05f); }, gold);
    Paint(p, [](Vec2 q) { return Arc(q, {0.5f, 0.4f}, 0.13f, 0.03f, -kPi, 0); }, gold);
  });
}

std::shared_ptr<Picture> Reset() {
  static std::shared_ptr<Picture> icon;
  return Once(icon, [](Picture& p) {
    // The arc starts at about (0.25, 0.48), the middle of the arrow head's base, and leaves a gap
    // of about 81 degrees at the lower left for the head.
    Paint(p, [](Vec2 q) { return Arc(q, {0.5f, 0.52f}, 0.25f, 0.045f, -kPi * 0.95f, kPi * 0.6f); }, kWhite);
    // The arrow head at the arc's open end, pointing along the turn.
    Paint(p, [](Vec2 q) { return Triangle(q, {0.1f, 0.48f}, {0.4f, 0.48f}, {0.25f, 0.7f}); }, kWhite);
  });
}

std::shared_ptr<Picture> Video() {
  static std::shared_ptr<Picture> icon;
  return Once(icon, [](Picture& p) {
    Paint(p, [](Vec2 q) { return Box(q, {0.5f, 0.5f}, {0.36f, 0.27f}, 0.07f); }, kWhite);
    Paint(p, [](Vec2 q) { return Triangle(q, {0.42f, 0.35f}, {0.42f, 0.65f}, {0.66f, 0.5f}); },
          Vec4(0.95f, 0.45f, 0.2f, 1));
  });
}

std::shared_ptr<Picture> Dumbbell() {
  static std::shared_ptr<Picture> icon;
  return Once(icon, [](Picture& p) {
    Paint(p, [](Vec2 q) { return Box(q, {0.5f, 0.5f}, {0.26f, 0.04f}, 0.02f); }, kWhite);
    // The inner plates overlap the ends of the bar, while the outer ones stand 0.01 away from
    // them, about one pixel.
    for (float x : {0.22f, 0.78f}) Paint(p, [x](Vec2 q) { return Box(q, {x, 0.5f}, {0.07f, 0.2f}, 0.04f); }, kWhite);
    for (float x : {0.1f, 0.9f}) Paint(p, [x](Vec2 q) { return Box(q, {x, 0.5f}, {0.04f, 0.13f}, 0.03f); }, kWhite);
  });
}

}  // namespace Selvarin::Game::UI::MenuIcons
