// Sticker pictures for the back, which the run's camera behind the player sees (the shop turns the
// preview round for them). A sticker texture covers the body's whole surface (u around the body,
// 0 at the belly, 0.5 at the back; v from the feet up) and is transparent except for the picture.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include <glm/gtc/constants.hpp>

#include "content/characters/CharacterTemplates.h"
#include "platform/render/ProceduralTextures.h"
#include "platform/render/Resources.h"
#include "platform/ui/Picture.h"

namespace Content {

namespace {

using Platform::Vec2;
using Platform::Vec4;

// Turns each entry of kStickers into two pictures from one shape function: a texture wrapped on
// the body and a flat card for the shop. The function is asked about points with y up and answers
// outside, fill or detail; where it says outside, both makers ask again a small step away in four
// directions and paint an outline if a step hits. RegisterStickerTextures hands out makers that
// keep references into the table, so the table has to outlive them, which its namespace scope
// gives.
Vec4 Rgb(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f, 1}; }

// Counts the edges that a ray to the right crosses; an odd number means inside, so concave
// outlines work too. The first test skips horizontal edges, so the division never meets a zero,
// and it counts a corner shared by two edges once.
bool InPolygon(Vec2 p, std::initializer_list<Vec2> poly) {
  bool inside = false;
  const Vec2* pts = poly.begin();
  const size_t n = poly.size();
  for (size_t i = 0, j = n - 1; i < n; j = i++)
    if ((pts[i].y > p.y) != (pts[j].y > p.y) &&
        p.x < (pts[j].x - pts[i].x) * (p.y - pts[i].y) / (pts[j].y - pts[i].y) + pts[i].x)
      inside = !inside;
  return inside;
}

bool InCircle(Vec2 p, Vec2 c, float r) { return glm::dot(p - c, p - c) < r * r; }

bool Star(Vec2 p) {
  const float a = std::atan2(p.x, p.y);
  const float sector = glm::two_pi<float>() / 5;
  // k is 0 at a tip and 1 midway between two, so the radius falls from 0.95 to 0.45. Adding a full
  // turn keeps fmod's input positive, and the half sector centres a tip on angle 0, which is
  // straight up because atan2 takes x first.
  const float k = std::abs(std::fmod(a + glm::two_pi<float>() + sector / 2, sector) - sector / 2) / (sector / 2);
  return glm::length(p) < 0.95f - 0.5f * k;
}

bool Heart(Vec2 p) {
  const float x = p.x * 1.2f, y = p.y * 1.3f + 0.25f;
  const float q = x * x + y * y - 1;
  return q * q * q - x * x * y * y * y < 0;
}

// Each picture: a shape in [-1, 1]² (y up) with a fill colour and an optional detail colour.
struct Sticker {
  const char* name;
  // Also called outside [-1, 1]: the outline steps reach 1.1 on the texture and about 1.23 on the
  // card.
  std::function<int(Vec2)> shape;  // 0 outside, 1 fill, 2 detail
  Vec4 fill, detail;
};

const Sticker kStickers[] = {
    {"Star", [](Vec2 p) { return Star(p) ? 1 : 0; }, Rgb(255, 215, 40), Rgb(255, 255, 255)},
    {"Lightning", [](Vec2 p) {
       return InPolygon(p, {{0.25f, 0.95f}, {-0.5f, -0.05f}, {0, -0.05f}, {-0.3f, -0.95f}, {0.55f, 0.15f}, {0.05f, 0.15f}})
                  ? 1 : 0;
     }, Rgb(255, 230, 30), Rgb(0, 0, 0)},
    {"Heart", [](Vec2 p) { return Heart(p) ? (InCircle(p, {-0.35f, 0.3f}, 0.14f) ? 2 : 1) : 0; }, Rgb(255, 60, 110),
     Rgb(255, 200, 220)},
    {"Skull", [](Vec2 p) {
       const bool head = InCircle(p, {0, 0.15f}, 0.7f) || (std::abs(p.x) < 0.4f && p.y > -0.85f && p.y < 0);
       if (!head) return 0;
       if (InCircle(p, {-0.28f, 0.15f}, 0.18f) || InCircle(p, {0.28f, 0.15f}, 0.18f)) return 2;
       // Dark gaps between the teeth: |x| = 0.12 gives 0.22, remainder 0.02, dark; 0.2 gives 0.3,
       // remainder 0.1, light.
       if (p.y < -0.45f && std::fmod(std::abs(p.x) + 0.1f, 0.2f) < 0.05f) return 2;
       return 1;
     }, Rgb(250, 250, 245), Rgb(40, 40, 50)},
    {"Flame", [](Vec2 p) {
       // The max keeps the root real for points above y = 1, which the outline steps do reach.
       // Below y = -1 the width turns negative, so nothing there is inside.
       const float w = 0.7f * std::sqrt(std::max(0.0f, (1 - p.y) / 2)) * (1 + p.y) * 0.9f;
       if (std::abs(p.x + 0.15f * std::sin(p.y * 3)) > w) return 0;
       return InCircle(p, {0, -0.45f}, 0.35f) ? 2 : 1;
     }, Rgb(255, 90, 30), Rgb(255, 220, 60)},
    {"Crown", [](Vec2 p) {
       if (InPolygon(p, {{-0.85f, -0.6f}, {0.85f, -0.6f}, {0.9f, 0.7f}, {0.45f, 0.1f}, {0, 0.85f}, {-0.45f, 0.1f},
                         {-0.9f, 0.7f}}))
         return InCircle(p, {0, -0.2f}, 0.15f) ? 2 : 1;
       return 0;
     }, Rgb(255, 200, 40), Rgb(230, 40, 90)},
    {"Smile", [](Vec2 p) {
       if (!InCircle(p, {0, 0}, 0.9f)) return 0;
       if (InCircle(p, {-0.3f, 0.25f}, 0.12f) || InCircle(p, {0.3f, 0.25f}, 0.12f)) return 2;
       const float r = glm::length(p - Vec2(0, 0.05f));
       if (p.y < -0.1f && r > 0.45f && r < 0.6f) return 2;
       return 1;
     }, Rgb(255, 220, 40), Rgb(60, 40, 20)},
    {"Paw", [](Vec2 p) {
       if (InCircle(p, {0, -0.3f}, 0.45f)) return 1;
       for (Vec2 c : {Vec2(-0.62f, 0.2f), Vec2(-0.22f, 0.55f), Vec2(0.22f, 0.55f), Vec2(0.62f, 0.2f)})
         if (InCircle(p, c, 0.2f)) return 1;
       return 0;
     }, Rgb(255, 120, 180), Rgb(255, 255, 255)},
    {"Rocket", [](Vec2 p) {
       // Scaling x by 2.2 squeezes the circle to an ellipse about 0.39 wide on each side. The body
       // is tested before the fins and so covers their inner corners.
       if (InCircle(Vec2(p.x * 2.2f, p.y), {0, 0.1f}, 0.85f)) return InCircle(p, {0, 0.25f}, 0.14f) ? 2 : 1;
       if (InPolygon(p, {{-0.38f, -0.2f}, {-0.65f, -0.85f}, {-0.2f, -0.6f}}) ||
           InPolygon(p, {{0.38f, -0.2f}, {0.65f, -0.85f}, {0.2f, -0.6f}}))
         return 2;
       return 0;
     }, Rgb(240, 240, 255), Rgb(255, 70, 70)},
    {"Diamond", [](Vec2 p) {
       if (!InPolygon(p, {{-0.85f, 0.3f}, {-0.45f, 0.75f}, {0.45f, 0.75f}, {0.85f, 0.3f}, {0, -0.9f}})) return 0;
       return p.y > 0.3f ? 2 : 1;
     }, Rgb(80, 210, 255), Rgb(190, 240, 255)},
    {"Music", [](Vec2 p) {
       if (InCircle(Vec2(p.x * 0.8f, p.y), {-0.3f, -0.55f}, 0.28f) || InCircle(Vec2(p.x * 0.8f, p.y), {0.35f, -0.4f}, 0.28f))
         return 1;
       if ((std::abs(p.x + 0.05f) < 0.08f && p.y > -0.55f && p.y < 0.8f) ||
           (std::abs(p.x - 0.6f) < 0.08f && p.y > -0.4f && p.y < 0.9f))
         return 1;
       return InPolygon(p, {{-0.05f, 0.8f}, {0.65f, 0.95f}, {0.65f, 0.7f}, {-0.05f, 0.55f}}) ? 1 : 0;
     }, Rgb(140, 80, 255), Rgb(0, 0, 0)},
    {"Leaf", [](Vec2 p) {
       // 0.8 and 0.6 form a unit vector, so this only turns the point, and q.x then measures the
       // distance from the rib.
       const Vec2 q(p.x * 0.8f + p.y * 0.6f, -p.x * 0.6f + p.y * 0.8f);
       if (!InCircle(Vec2(q.x * 1.8f, q.y), {0, 0}, 0.9f)) return 0;
       return std::abs(q.x) < 0.05f ? 2 : 1;
     }, Rgb(80, 200, 90), Rgb(220, 255, 200)},
};

// Where the picture sits on the body's surface.
constexpr float kHalfWidthU = 0.13f;
constexpr float kBottomV = 0.42f, kTopV = 0.72f;

std::shared_ptr<Platform::Texture> MakeStickerTexture(const Sticker& s) {
  auto texture = Platform::Textures::FromFunction(256, 128, [&s](float u, float v) {
    const float du = 0.5f - u;  // seen from behind, u runs right to left
    // Maps the patch of the body to [-1, 1]: u = 0.435 gives 0.065 / 0.13 = 0.5, and v = 0.57,
    // halfway up, gives 0.
    const Vec2 p(du / kHalfWidthU, (v - kBottomV) / (kTopV - kBottomV) * 2 - 1);
    if (std::abs(p.x) > 1 || std::abs(p.y) > 1) return Vec4(0);
    // A white outline, as a real sticker has.
    const int inside = s.shape(p);
    if (inside == 0) {
      for (Vec2 o : {Vec2(0.1f, 0), Vec2(-0.1f, 0), Vec2(0, 0.1f), Vec2(0, -0.1f)})
        if (s.shape(p + o)) return Vec4(1);
      return Vec4(0);
    }
    return inside == 2 ? s.detail : s.fill;
  });
  return texture;
}

// The shop card's picture of a sticker: the same shape and outline, flat.
std::shared_ptr<Platform::Ui::Picture> MakeStickerCardPicture(const Sticker& s) {
  constexpr int kSide = 128;
  auto picture = std::make_shared<Platform::Ui::Picture>(kSide, kSide);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      // Samples pixel centres over -1.15 ... 1.15, wider than the shape's square to leave room for
      // the 0.08 outline; y is flipped because row 0 is the top.
      const Vec2 p((x + 0.5f) / kSide * 2.3f - 1.15f, 1.15f - (y + 0.5f) / kSide * 2.3f);
      const int inside = s.shape(p);
      if (inside) {
        picture->SetPixel(x, y, inside == 2 ? s.detail : s.fill);
        continue;
      }
      for (Vec2 o : {Vec2(0.08f, 0), Vec2(-0.08f, 0), Vec2(0, 0.08f), Vec2(0, -0.08f)})
        if (s.shape(p + o)) {
          picture->SetPixel(x, y, Vec4(0.25f, 0.27f, 0.35f, 1));
          break;
        }
    }
  picture->MarkChanged();
  return picture;
}

}  // namespace

void RegisterStickerTextures() {
  for (const Sticker& s : kStickers) {
    Platform::Resources::RegisterTexture(std::string("Shop/Stickers/") + s.name, [&s] { return MakeStickerTexture(s); });
    Platform::Ui::PictureLibrary::RegisterMade(std::string("Shop/Stickers/UI/") + s.name, [&s] { return MakeStickerCardPicture(s); });
  }
}

}  // namespace Content
