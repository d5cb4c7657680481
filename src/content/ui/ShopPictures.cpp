// The shop's card pictures, drawn from simple shapes: a paint swatch per colour, and for each head
// a face wearing it; a locked reward head shows as a dark outline with a padlock.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "content/ui/MenuScenes.h"
#include "platform/ui/Picture.h"

namespace Content {

namespace {

using Platform::Vec2;
using Platform::Vec3;
using Platform::Vec4;
using Platform::Ui::Picture;
using Platform::Ui::PictureLibrary;

Vec4 Rgb(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f, 1}; }

constexpr int kSide = 128;

enum class Kind { Circle, Ellipse, Box, Triangle, Ring };

// One shape in [-1, 1]² (y up). Box: a = min, b = max. Ellipse and ring: a = centre, b = radii.
struct Layer {
  Kind kind;
  Vec2 a, b, c{0};
  Vec4 color;
  bool behind = false;  // drawn before the face
};

bool Inside(const Layer& l, Vec2 p) {
  switch (l.kind) {
    case Kind::Circle: return glm::length(p - l.a) < l.b.x;
    case Kind::Ellipse: {
      const Vec2 d = (p - l.a) / l.b;
      return glm::dot(d, d) < 1;
    }
    case Kind::Ring: {
      const Vec2 d = (p - l.a) / l.b;
      const float r = glm::dot(d, d);
      return r < 1 && r > 0.55f;
    }
    case Kind::Box: return p.x > l.a.x && p.x < l.b.x && p.y > l.a.y && p.y < l.b.y;
    case Kind::Triangle: {
      auto side = [](Vec2 p0, Vec2 p1, Vec2 q) { return (p1.x - p0.x) * (q.y - p0.y) - (p1.y - p0.y) * (q.x - p0.x); };
      const float d1 = side(l.a, l.b, p), d2 = side(l.b, l.c, p), d3 = side(l.c, l.a, p);
      return !((d1 < 0 || d2 < 0 || d3 < 0) && (d1 > 0 || d2 > 0 || d3 > 0));
    }
  }
  return false;
}

Layer Circle(Vec2 c, float r, Vec4 color, bool behind = false) { return {Kind::Circle, c, {r, r}, {0, 0}, color, behind}; }
Layer Ellipse(Vec2 c, Vec2 r, Vec4 color, bool behind = false) { return {Kind::Ellipse, c, r, {0, 0}, color, behind}; }
Layer Ring(Vec2 c, Vec2 r, Vec4 color) { return {Kind::Ring, c, r, {0, 0}, color}; }
Layer Box(Vec2 lo, Vec2 hi, Vec4 color, bool behind = false) { return {Kind::Box, lo, hi, {0, 0}, color, behind}; }
Layer Tri(Vec2 a, Vec2 b, Vec2 c, Vec4 color, bool behind = false) { return {Kind::Triangle, a, b, c, color, behind}; }

// Mirrors a shape across the vertical axis (ears, horns, cups).
Layer Mirror(Layer l) {
  if (l.kind == Kind::Box) {
    const float lo = -l.b.x, hi = -l.a.x;
    l.a.x = lo, l.b.x = hi;
    return l;
  }
  l.a.x = -l.a.x;  // the centre of round shapes, the first corner of a triangle
  if (l.kind == Kind::Triangle) l.b.x = -l.b.x, l.c.x = -l.c.x;
  return l;
}

std::vector<Layer> Pair(const Layer& l) { return {l, Mirror(l)}; }

struct Head {
  const char* name;
  std::vector<Layer> layers;
};

const Vec4 kSkin = Rgb(255, 214, 170);
const Vec4 kEye = Rgb(50, 40, 50);
const Vec2 kFace{0, -0.22f};
constexpr float kFaceRadius = 0.56f;

std::vector<Head> Heads() {
  auto join = [](std::initializer_list<std::vector<Layer>> parts) {
    std::vector<Layer> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  const Vec4 red = Rgb(230, 60, 70), blue = Rgb(60, 120, 230), gold = Rgb(255, 200, 40), white = Rgb(250, 250, 250),
             black = Rgb(40, 40, 48), brown = Rgb(150, 95, 50), grey = Rgb(170, 175, 185), purple = Rgb(130, 70, 200),
             green = Rgb(70, 180, 90), pink = Rgb(255, 150, 190), orange = Rgb(255, 140, 40);
  return {
      {"Cap", {Ellipse({0, 0.2f}, {0.58f, 0.34f}, red), Box({-0.6f, 0.06f}, {0.6f, 0.2f}, red), Box({0.1f, 0.06f}, {0.92f, 0.17f}, Rgb(180, 40, 50))}},
      {"Headband", join({{Box({-0.58f, 0.04f}, {0.58f, 0.26f}, blue)}, {Tri({0.5f, 0.18f}, {0.9f, 0.35f}, {0.85f, -0.05f}, blue)},
                        {Circle({-0.25f, 0.15f}, 0.04f, white), Circle({0.15f, 0.15f}, 0.04f, white)}})},
      {"Headphones", join({{Box({-0.62f, 0.36f}, {0.62f, 0.5f}, black)}, Pair(Box({-0.68f, 0.0f}, {-0.56f, 0.44f}, black)),
                           Pair(Ellipse({-0.62f, -0.18f}, {0.14f, 0.24f}, red))})},
      {"Viking", join({{Ellipse({0, 0.16f}, {0.62f, 0.4f}, grey), Box({-0.64f, 0.0f}, {0.64f, 0.14f}, brown)},
                       Pair(Tri({-0.5f, 0.3f}, {-0.95f, 0.85f}, {-0.72f, 0.2f}, white))})},
      {"Crown", {Box({-0.5f, 0.08f}, {0.5f, 0.38f}, gold), Tri({-0.5f, 0.37f}, {-0.5f, 0.75f}, {-0.2f, 0.37f}, gold),
                 Tri({-0.22f, 0.37f}, {0, 0.8f}, {0.22f, 0.37f}, gold), Tri({0.2f, 0.37f}, {0.5f, 0.75f}, {0.5f, 0.37f}, gold),
                 Circle({0, 0.23f}, 0.08f, red)}},
      {"Chef", {Circle({-0.3f, 0.55f}, 0.28f, white), Circle({0.3f, 0.55f}, 0.28f, white), Circle({0, 0.68f}, 0.3f, white),
                   Box({-0.45f, 0.06f}, {0.45f, 0.5f}, white), Box({-0.47f, 0.04f}, {0.47f, 0.14f}, Rgb(225, 225, 232))}},
      {"Cowboy", {Ellipse({0, 0.12f}, {0.95f, 0.13f}, brown), Box({-0.42f, 0.12f}, {0.42f, 0.62f}, brown),
                     Box({-0.43f, 0.16f}, {0.43f, 0.26f}, Rgb(90, 55, 30))}},
      {"BunnyEars", join({Pair(Ellipse({-0.26f, 0.62f}, {0.14f, 0.42f}, white)), Pair(Ellipse({-0.26f, 0.62f}, {0.07f, 0.3f}, pink))})},
      {"Halo", {Ring({0, 0.58f}, {0.5f, 0.14f}, gold)}},
      {"Horns", Pair(Tri({-0.42f, 0.16f}, {-0.62f, 0.72f}, {-0.16f, 0.26f}, red))},
      {"Wizard", {Tri({-0.5f, 0.12f}, {0.1f, 0.98f}, {0.5f, 0.12f}, purple), Ellipse({0, 0.1f}, {0.75f, 0.11f}, purple),
                     Circle({0.05f, 0.45f}, 0.08f, gold)}},
      {"Pirate", {Ellipse({0, 0.28f}, {0.8f, 0.3f}, black), Tri({-0.8f, 0.2f}, {0, 0.75f}, {0.8f, 0.2f}, black),
                     Circle({0, 0.38f}, 0.1f, white)}},
      {"Knight", {Ellipse({0, 0.0f}, {0.66f, 0.58f}, Rgb(60, 130, 230), true), Box({-0.5f, -0.2f}, {0.5f, 0.02f}, Rgb(60, 70, 90)),
                  Box({-0.66f, 0.05f}, {0.66f, 0.14f}, white)}},
      {"TopHat", {Ellipse({0, 0.12f}, {0.72f, 0.1f}, black), Box({-0.42f, 0.12f}, {0.42f, 0.85f}, black), Box({-0.43f, 0.16f}, {0.43f, 0.28f}, red)}},
      {"Beanie", {Ellipse({0, 0.2f}, {0.6f, 0.44f}, green), Box({-0.62f, 0.02f}, {0.62f, 0.2f}, Rgb(40, 140, 70)), Circle({0, 0.7f}, 0.13f, white)}},
      {"Mohawk", {Tri({-0.12f, 0.2f}, {0, 0.95f}, {0.12f, 0.2f}, pink), Ellipse({0, 0.4f}, {0.12f, 0.45f}, pink)}},
      {"Sombrero", {Ellipse({0, 0.14f}, {1.0f, 0.16f}, Rgb(230, 190, 90)), Tri({-0.36f, 0.15f}, {0, 0.8f}, {0.36f, 0.15f}, Rgb(230, 190, 90)),
                    Box({-0.3f, 0.18f}, {0.3f, 0.28f}, red)}},
      {"PartyHat", {Tri({-0.36f, 0.18f}, {0, 0.9f}, {0.36f, 0.18f}, blue), Box({-0.24f, 0.38f}, {0.24f, 0.46f}, gold),
                    Box({-0.14f, 0.58f}, {0.14f, 0.65f}, gold), Circle({0, 0.92f}, 0.09f, pink)}},
      {"Antlers", join({Pair(Box({-0.4f, 0.2f}, {-0.32f, 0.75f}, brown)), Pair(Box({-0.7f, 0.55f}, {-0.32f, 0.63f}, brown)),
                        Pair(Box({-0.62f, 0.55f}, {-0.54f, 0.85f}, brown))})},
      {"CatEars", join({Pair(Tri({-0.56f, 0.12f}, {-0.48f, 0.7f}, {-0.12f, 0.28f}, black)),
                        Pair(Tri({-0.46f, 0.2f}, {-0.44f, 0.52f}, {-0.22f, 0.3f}, pink))})},
      {"DragonHorns", join({{Circle({0, -0.12f}, 0.8f, green, true)}, Pair(Tri({-0.4f, 0.5f}, {-0.55f, 0.95f}, {-0.15f, 0.6f}, gold)),
                       {Tri({-0.1f, 0.62f}, {0, 0.9f}, {0.1f, 0.62f}, orange)}})},
      {"Astronaut", {Circle({0, -0.12f}, 0.82f, white, true), Ellipse({0, -0.16f}, {0.5f, 0.38f}, Rgb(40, 70, 120)),
                     Ellipse({-0.2f, -0.02f}, {0.12f, 0.08f}, Rgb(150, 190, 255))}},
      {"Samurai", {Ellipse({0, 0.12f}, {0.7f, 0.42f}, Rgb(150, 30, 40)), Box({-0.72f, -0.05f}, {0.72f, 0.1f}, black),
                   Tri({-0.45f, 0.35f}, {-0.7f, 0.9f}, {-0.1f, 0.45f}, gold), Tri({0.45f, 0.35f}, {0.7f, 0.9f}, {0.1f, 0.45f}, gold)}},
      {"Jester", {Tri({-0.1f, 0.1f}, {-0.95f, 0.75f}, {-0.5f, 0.1f}, red), Tri({0.1f, 0.1f}, {0.95f, 0.75f}, {0.5f, 0.1f}, green),
                  Box({-0.55f, 0.04f}, {0.55f, 0.2f}, purple), Circle({-0.95f, 0.75f}, 0.1f, gold), Circle({0.95f, 0.75f}, 0.1f, gold)}},
      {"Unicorn", join({{Ellipse({-0.4f, 0.2f}, {0.2f, 0.42f}, pink), Tri({-0.1f, 0.25f}, {0, 0.98f}, {0.1f, 0.25f}, gold)},
                        Pair(Tri({-0.5f, 0.2f}, {-0.42f, 0.55f}, {-0.25f, 0.28f}, white))})},
      {"Goldenmask", {Box({-0.6f, -0.2f}, {0.6f, 0.02f}, gold), Tri({-0.6f, 0.02f}, {-0.75f, 0.2f}, {-0.4f, 0.02f}, gold),
                      Tri({0.6f, 0.02f}, {0.75f, 0.2f}, {0.4f, 0.02f}, gold), Ellipse({-0.24f, -0.1f}, {0.11f, 0.07f}, black),
                      Ellipse({0.24f, -0.1f}, {0.11f, 0.07f}, black)}},
  };
}

Vec4 FaceAt(Vec2 p) {
  if (glm::length(p - kFace) >= kFaceRadius) return Vec4(0);
  if (glm::length(p - Vec2(-0.2f, -0.18f)) < 0.07f || glm::length(p - Vec2(0.2f, -0.18f)) < 0.07f) return kEye;
  const float r = glm::length(p - Vec2(0, -0.3f));
  if (p.y < -0.36f && r > 0.16f && r < 0.22f) return kEye;
  return kSkin;
}

// Four samples per pixel keep the edges soft.
std::shared_ptr<Picture> Rasterise(const std::function<Vec4(Vec2)>& colorAt) {
  auto picture = std::make_shared<Picture>(kSide, kSide);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      Vec4 sum(0);
      for (float oy : {0.25f, 0.75f})
        for (float ox : {0.25f, 0.75f}) {
          const Vec2 p((x + ox) / kSide * 2 - 1, 1 - (y + oy) / kSide * 2);
          const Vec4 c = colorAt(p * 1.12f);
          sum += Vec4(Vec3(c) * c.a, c.a);
        }
      sum /= 4.0f;
      if (sum.a > 0) picture->SetPixel(x, y, Vec4(Vec3(sum) / sum.a, sum.a));
    }
  picture->MarkChanged();
  return picture;
}

Vec4 HeadAt(const Head& head, Vec2 p) {
  Vec4 c(0);
  for (const Layer& l : head.layers)
    if (l.behind && Inside(l, p)) c = l.color;
  if (Vec4 face = FaceAt(p); face.a > 0) c = face;
  for (const Layer& l : head.layers)
    if (!l.behind && Inside(l, p)) c = l.color;
  return c;
}

bool Padlock(Vec2 p) {
  const Vec2 q = p - Vec2(0.45f, -0.5f);
  if (q.x > -0.24f && q.x < 0.24f && q.y > -0.22f && q.y < 0.1f) return true;
  const float r = glm::length(q - Vec2(0, 0.1f));
  return q.y > 0.1f && r > 0.1f && r < 0.17f;
}

struct Swatch {
  const char* name;
  Vec4 color;
};

}  // namespace

void RegisterShopPictures() {
  const Swatch swatches[] = {{"Red", Rgb(235, 70, 80)},     {"Blue", Rgb(60, 120, 235)},   {"Yellow", Rgb(250, 210, 50)},
                             {"Green", Rgb(70, 190, 95)},   {"Purple", Rgb(145, 85, 215)}, {"Orange", Rgb(255, 145, 45)},
                             {"Teal", Rgb(40, 190, 190)},   {"Pink", Rgb(255, 130, 180)}};
  for (const Swatch& s : swatches) {
    const Vec4 color = s.color;
    // A round drop of paint with a light gleam.
    PictureLibrary::Register(std::string("Shop/Color/") + s.name, Rasterise([color](Vec2 p) {
                               const float r = glm::length(p - Vec2(0, -0.05f));
                               if (r > 0.78f) return Vec4(0);
                               if (r > 0.7f) return Vec4(Vec3(color) * 0.7f, 1);
                               if (glm::length(p - Vec2(-0.28f, 0.22f)) < 0.14f) return Vec4(1, 1, 1, 0.85f);
                               return color;
                             }));
  }
  for (const Head& head : Heads()) {
    PictureLibrary::Register(std::string("Shop/Skin/") + head.name, Rasterise([head](Vec2 p) { return HeadAt(head, p); }));
    PictureLibrary::Register(std::string("Shop/Skin/Locked/") + head.name, Rasterise([head](Vec2 p) {
                               if (Padlock(p)) return Vec4(Rgb(255, 200, 40));
                               const Vec4 c = HeadAt(head, p);
                               return c.a > 0 ? Vec4(0.3f, 0.32f, 0.4f, 1) : c;
                             }));
  }
}

}  // namespace Content
