// The shop's card pictures, drawn from simple shapes: a paint swatch per colour, and for each head
// a face wearing it; a locked reward head shows as a dark outline with a padlock.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "content/characters/CharacterTemplates.h"
#include "content/ui/MenuScenes.h"
#include "platform/core/Log.h"
#include "platform/ui/Picture.h"

namespace Content {

namespace {

using Platform::Vec2;
using Platform::Vec3;
using Platform::Vec4;
using Platform::Ui::Picture;
using Platform::Ui::PictureLibrary;

// Takes channels from 0 to 255 and divides them down to the 0 to 1 range the blending works in: 51
// becomes 0.2. Leaving out `a` gives an opaque colour.
Vec4 Rgb(int r, int g, int b, int a = 255) { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }

// Pixels along one side of a card picture. The level-progress reward asks for twice this, 256.
constexpr int kSide = 128;

enum class Kind { Circle, Ellipse, Box, Triangle };

// One shape in [-1, 1]² (y up). Box: a = min, b = max. Ellipse: a = centre, b = radii.
// Only the part inside the box [clipLo, clipHi] is drawn (stripes, segments).
struct Layer {
  // The helpers below fill kind, a, b, c, color and behind by position, so these fields must keep
  // their order. The clip box comes last and keeps its defaults until Clip or Mirror changes it.
  Kind kind;
  // For a circle, a is the centre and b.x the radius; for a triangle, a, b and c are its corners.
  Vec2 a, b, c{0};
  Vec4 color;
  bool behind = false;  // drawn before the face
  // Samples reach about 1.12 from the middle at most, so a limit of 9 cuts nothing away.
  Vec2 clipLo{-9}, clipHi{9};

  // Returns a recoloured copy with the same outline and clip box, so one shape can serve as a
  // template for several bands or panels.
  Layer Colored(Vec4 other) const {
    Layer l = *this;
    l.color = other;
    return l;
  }
};

// Tests a single point; HeadAt calls it for each layer at each sample, and no outline is ever
// built.
bool Inside(const Layer& l, Vec2 p) {
  // The low edges belong to the clip box and the high edges don't. Two stripes that meet at the
  // same y therefore share no point and leave no gap between them.
  if (p.x < l.clipLo.x || p.y < l.clipLo.y || p.x >= l.clipHi.x || p.y >= l.clipHi.y) return false;
  switch (l.kind) {
    case Kind::Circle: return glm::length(p - l.a) < l.b.x;
    case Kind::Ellipse: {
      // Dividing by the radii turns the ellipse into a unit circle. With radii 0.6 and 0.1, a
      // point 0.3 right of the centre and 0.05 above it gives (0.5, 0.5), whose squared length 0.5
      // is inside.
      const Vec2 d = (p - l.a) / l.b;
      return glm::dot(d, d) < 1;
    }
    case Kind::Box: return p.x > l.a.x && p.x < l.b.x && p.y > l.a.y && p.y < l.b.y;
    case Kind::Triangle: {
      // The sign tells on which side of the line from p0 to p1 the point q lies.
      auto side = [](Vec2 p0, Vec2 p1, Vec2 q) { return (p1.x - p0.x) * (q.y - p0.y) - (p1.y - p0.y) * (q.x - p0.x); };
      const float d1 = side(l.a, l.b, p), d2 = side(l.b, l.c, p), d3 = side(l.c, l.a, p);
      // A point is outside when it has edges on both of its sides. Accepting all-positive as well
      // as all-negative makes the corner order irrelevant, which matters because Mirror reverses
      // it. Points on an edge count as inside.
      return !((d1 < 0 || d2 < 0 || d3 < 0) && (d1 > 0 || d2 > 0 || d3 > 0));
    }
  }
  return false;
}

Layer Circle(Vec2 c, float r, Vec4 color, bool behind = false) { return {Kind::Circle, c, {r, r}, {0, 0}, color, behind}; }
Layer Ellipse(Vec2 c, Vec2 r, Vec4 color, bool behind = false) { return {Kind::Ellipse, c, r, {0, 0}, color, behind}; }
Layer Box(Vec2 lo, Vec2 hi, Vec4 color, bool behind = false) { return {Kind::Box, lo, hi, {0, 0}, color, behind}; }
Layer Tri(Vec2 a, Vec2 b, Vec2 c, Vec4 color, bool behind = false) { return {Kind::Triangle, a, b, c, color, behind}; }
// Replaces the clip box rather than narrowing it, so a shape that was already clipped loses its
// earlier limits.
Layer Clip(Layer l, Vec2 lo, Vec2 hi) {
  l.clipLo = lo, l.clipHi = hi;
  return l;
}

// Mirrors a shape across the vertical axis (ears, horns, cups).
Layer Mirror(Layer l) {
  // Worked out before the next line overwrites clipHi.x. The limits swap as well as change sign:
  // -0.42 to 0 becomes 0 to 0.42.
  const float clipLo = -l.clipHi.x;
  l.clipHi.x = -l.clipLo.x, l.clipLo.x = clipLo;
  // A box keeps its minimum in a and its maximum in b, so the two must trade places: -0.68 to
  // -0.56 becomes 0.56 to 0.68. Negating them alone would put the minimum above the maximum, and
  // Inside would then accept no point.
  if (l.kind == Kind::Box) {
    const float lo = -l.b.x, hi = -l.a.x;
    l.a.x = lo, l.b.x = hi;
    return l;
  }
  l.a.x = -l.a.x;  // the centre of round shapes, the first corner of a triangle
  // For round shapes b holds radii, which must stay positive, so only a triangle's other corners
  // are negated.
  if (l.kind == Kind::Triangle) l.b.x = -l.b.x, l.c.x = -l.c.x;
  return l;
}

// The copy keeps the colour and the `behind` flag, so both halves are painted in the same pass of
// HeadAt.
std::vector<Layer> Pair(const Layer& l) { return {l, Mirror(l)}; }

const Vec4 kSkin = Rgb(255, 214, 170);
const Vec4 kEye = Rgb(50, 40, 50);
// The face sits below the middle and spans y from -0.78 to 0.34, which leaves the upper part of
// the picture for hats and ears. The head shapes below are placed against these numbers, so moving
// the face means moving them too.
const Vec2 kFace{0, -0.22f};
constexpr float kFaceRadius = 0.56f;

// Each drawing shows its model from the front in the model's own colours; the model's name
// picks it (a model of radius 0.29 about the head centre maps onto the face circle).
std::unordered_map<std::string_view, std::vector<Layer>> HeadDrawings() {
  // Keeps the order of the parts, which is also the painting order: later layers cover earlier
  // ones.
  auto join = [](std::initializer_list<std::vector<Layer>> parts) {
    std::vector<Layer> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  // Bands of one shape, bottom to top, alternating two colours.
  auto stripes = [](const Layer& shape, float y0, float y1, int count, Vec4 first, Vec4 second) {
    std::vector<Layer> out;
    for (int i = 0; i < count; ++i) {
      // The top of one band and the bottom of the next come from the same expression, so they
      // match exactly. The party hat's six bands from 0.2 to 0.96 are each about 0.127 high.
      const float lo = y0 + (y1 - y0) * i / count, hi = y0 + (y1 - y0) * (i + 1) / count;
      // The band's limits take the place of any clip box the shape already had.
      out.push_back(Clip(shape.Colored(i % 2 ? second : first), {-9, lo}, {9, hi}));
    }
    return out;
  };
  const Vec4 white = Rgb(255, 255, 255), gold = Rgb(255, 200, 40), pink = Rgb(255, 170, 200);
  const Vec4 capRed = Rgb(235, 45, 60), hatBlack = Rgb(40, 36, 48), knit = Rgb(60, 140, 255), leather = Rgb(170, 105, 55),
             bandanaRed = Rgb(220, 30, 50), wizard = Rgb(110, 60, 200), headbandRed = Rgb(230, 30, 40),
             afro = Rgb(60, 35, 25), blonde = Rgb(255, 210, 60), tiger = Rgb(255, 150, 40), panda = Rgb(30, 30, 36),
             frog = Rgb(100, 210, 80), bear = Rgb(150, 95, 60), horn = Rgb(255, 220, 120);
  // White here is a placeholder: the shapes from here to the unicorn's horn are templates,
  // recoloured by Colored or by `stripes`.
  const Layer capDome = Ellipse({0, 0.2f}, {0.58f, 0.34f}, white);
  // The propeller's coloured panels are cut from this dome with Clip, which drops the limit set
  // here; that is why each of them repeats 0.02 as its lower bound.
  const Layer propellerDome = Clip(Ellipse({0, 0.04f}, {0.6f, 0.52f}, white), {-9, 0.02f}, {9, 9});
  const Layer partyCone = Tri({-0.25f, 0.2f}, {-0.08f, 0.96f}, {0.41f, 0.2f}, white);
  const Layer unicornHorn = Tri({-0.12f, 0.18f}, {0, 0.76f}, {0.12f, 0.18f}, white);
  const Vec4 mane[] = {Rgb(255, 90, 120), Rgb(255, 180, 60), Rgb(255, 235, 90), Rgb(90, 220, 150), Rgb(90, 170, 255), Rgb(180, 110, 255)};
  std::vector<Layer> maneBalls;
  for (int i = 0; i < 6; ++i) {
    // The angles run 100, 70, 40, 10, -20 and -50 degrees, so the mane starts just left of the
    // crown and falls down the right side of the face.
    const float a = glm::radians(100.0f - i * 30.0f);
    // Centres lie 0.6 from the middle of the face, just past its 0.56 radius. The face hides the
    // inner part of each ball, and neighbours about 0.31 apart overlap because each is 0.34
    // across.
    maneBalls.push_back(Circle(kFace + 0.6f * Vec2(std::cos(a), std::sin(a)), 0.17f, mane[i], true));
  }
  // Round ears behind the head with a lighter or darker middle.
  auto roundEars = [&join](Vec2 at, float r, Vec4 outer, Vec4 inner) {
    // Both outer ears come before both middles, or the middles would be covered. The face then
    // hides whatever part of either falls within its circle.
    return join({Pair(Circle(at, r, outer, true)), Pair(Ellipse(at + Vec2(0, 0.02f), {r * 0.6f, r * 0.7f}, inner, true))});
  };
  // Within each entry, layers marked `behind` are painted in list order under the face and the
  // rest in list order over it. The astronaut's helmet glass is behind, so it tints the
  // surroundings and not the face. Each key must equal a head model's name, or
  // RegisterShopPictures won't find the drawing.
  return {
      {"Cap", {capDome.Colored(capRed), Box({-0.6f, 0.06f}, {0.6f, 0.2f}, capRed),
               Box({0.1f, 0.06f}, {0.92f, 0.17f}, Rgb(190, 30, 45)), Circle({0, 0.56f}, 0.07f, white)}},
      {"TopHat", {Ellipse({0, 0.12f}, {0.72f, 0.1f}, hatBlack), Box({-0.42f, 0.12f}, {0.42f, 0.85f}, hatBlack),
                  Box({-0.43f, 0.16f}, {0.43f, 0.3f}, Rgb(230, 50, 90))}},
      {"Beanie", join({{Clip(Ellipse({0, 0.2f}, {0.6f, 0.44f}, knit), {-9, 0}, {9, 9})},
                       stripes(Ellipse({0, 0.2f}, {0.6f, 0.44f}, white), 0.18f, 0.64f, 6, knit, Rgb(120, 190, 255)),
                       {Box({-0.62f, -0.02f}, {0.62f, 0.18f}, white), Circle({0, 0.7f}, 0.15f, white)}})},
      {"Cowboy", {Ellipse({0, 0.12f}, {0.95f, 0.13f}, leather), Box({-0.42f, 0.12f}, {0.42f, 0.62f}, leather),
                  Ellipse({0, 0.62f}, {0.42f, 0.1f}, leather), Box({-0.43f, 0.16f}, {0.43f, 0.26f}, Rgb(90, 50, 30))}},
      {"Crown", {Box({-0.5f, 0.08f}, {0.5f, 0.38f}, gold), Tri({-0.5f, 0.37f}, {-0.5f, 0.75f}, {-0.2f, 0.37f}, gold),
                 Tri({-0.22f, 0.37f}, {0, 0.8f}, {0.22f, 0.37f}, gold), Tri({0.2f, 0.37f}, {0.5f, 0.75f}, {0.5f, 0.37f}, gold),
                 Circle({0, 0.23f}, 0.08f, Rgb(60, 200, 255)), Circle({-0.34f, 0.23f}, 0.06f, Rgb(255, 60, 120)),
                 Circle({0.34f, 0.23f}, 0.06f, Rgb(255, 60, 120))}},
      {"Viking", join({{Ellipse({0, 0.16f}, {0.62f, 0.4f}, Rgb(170, 175, 190)), Box({-0.64f, 0.0f}, {0.64f, 0.14f}, Rgb(200, 150, 60))},
                       Pair(Tri({-0.5f, 0.3f}, {-0.95f, 0.85f}, {-0.72f, 0.2f}, Rgb(255, 248, 225)))})},
      {"Knight", {Ellipse({0, 0.62f}, {0.13f, 0.32f}, Rgb(240, 40, 60), true), Ellipse({0, -0.2f}, {0.62f, 0.64f}, Rgb(190, 196, 210)),
                  Box({-0.44f, -0.22f}, {0.44f, -0.06f}, Rgb(30, 30, 40)), Box({-0.03f, -0.7f}, {0.03f, -0.22f}, Rgb(150, 156, 172))}},
      {"BunnyEars", join({Pair(Ellipse({-0.26f, 0.62f}, {0.14f, 0.42f}, white)), Pair(Ellipse({-0.26f, 0.62f}, {0.07f, 0.3f}, pink))})},
      {"CatEars", join({Pair(Tri({-0.56f, 0.12f}, {-0.48f, 0.7f}, {-0.12f, 0.28f}, Rgb(255, 150, 50))),
                        Pair(Tri({-0.46f, 0.2f}, {-0.44f, 0.52f}, {-0.22f, 0.3f}, Rgb(255, 200, 210)))})},
      {"BearEars", roundEars({-0.42f, 0.2f}, 0.19f, bear, Rgb(230, 180, 140))},
      {"Mohawk", {Tri({-0.13f, 0.2f}, {0, 0.95f}, {0.13f, 0.2f}, Rgb(255, 60, 180)), Ellipse({0, 0.42f}, {0.07f, 0.36f}, Rgb(255, 120, 220))}},
      {"Afro", {Circle({0, 0.22f}, 0.5f, afro, true), Circle({-0.4f, 0.06f}, 0.3f, afro, true), Circle({0.4f, 0.06f}, 0.3f, afro, true),
                Circle({-0.25f, 0.14f}, 0.3f, afro, true), Circle({0.25f, 0.14f}, 0.3f, afro, true),
                Ellipse({0, 0.16f}, {0.4f, 0.16f}, afro), Circle({-0.34f, 0.08f}, 0.14f, afro), Circle({0.34f, 0.08f}, 0.14f, afro)}},
      {"Buns", {Clip(Circle({0, -0.2f}, 0.64f, blonde, true), {-9, -0.4f}, {9, 9}), Circle({-0.48f, 0.22f}, 0.21f, Rgb(240, 190, 40), true),
                Circle({0.48f, 0.22f}, 0.21f, Rgb(240, 190, 40), true), Ellipse({0, 0.2f}, {0.58f, 0.28f}, blonde),
                Tri({0, 0.34f}, {-0.2f, 0.46f}, {-0.2f, 0.22f}, Rgb(255, 70, 130)), Tri({0, 0.34f}, {0.2f, 0.46f}, {0.2f, 0.22f}, Rgb(255, 70, 130)),
                Circle({0, 0.34f}, 0.06f, Rgb(220, 40, 100))}},
      {"Chef", {Circle({-0.3f, 0.55f}, 0.28f, white), Circle({0.3f, 0.55f}, 0.28f, white), Circle({0, 0.68f}, 0.3f, white),
                Box({-0.45f, 0.06f}, {0.45f, 0.5f}, white), Box({-0.47f, 0.04f}, {0.47f, 0.14f}, Rgb(225, 225, 232))}},
      {"PartyHat", join({stripes(partyCone, 0.2f, 0.96f, 6, Rgb(255, 90, 170), Rgb(60, 220, 190)),
                         {Circle({-0.08f, 0.96f}, 0.1f, Rgb(255, 230, 60))}})},
      {"Wizard", {Tri({-0.5f, 0.12f}, {0.1f, 0.98f}, {0.5f, 0.12f}, wizard), Ellipse({0, 0.1f}, {0.78f, 0.11f}, wizard),
                  Circle({0.05f, 0.45f}, 0.08f, Rgb(255, 230, 60))}},
      {"Headphones", join({{Box({-0.62f, 0.36f}, {0.62f, 0.5f}, Rgb(40, 40, 50))}, Pair(Box({-0.68f, 0.0f}, {-0.56f, 0.44f}, Rgb(40, 40, 50))),
                           Pair(Ellipse({-0.62f, -0.18f}, {0.14f, 0.24f}, Rgb(60, 220, 120)))})},
      {"Propeller", {propellerDome.Colored(Rgb(255, 70, 70)), Clip(propellerDome.Colored(Rgb(255, 220, 50)), {-0.42f, 0.02f}, {0, 9}),
                     Clip(propellerDome.Colored(Rgb(60, 200, 90)), {0, 0.02f}, {0.42f, 9}),
                     Clip(propellerDome.Colored(Rgb(60, 140, 255)), {0.42f, 0.02f}, {9, 9}),
                     Box({-0.04f, 0.5f}, {0.04f, 0.7f}, Rgb(80, 80, 90)), Ellipse({-0.27f, 0.72f}, {0.26f, 0.06f}, Rgb(255, 70, 70)),
                     Ellipse({0.27f, 0.72f}, {0.26f, 0.06f}, Rgb(255, 70, 70)), Circle({0, 0.72f}, 0.06f, Rgb(80, 80, 90))}},
      {"Headband", {Tri({0.45f, 0.2f}, {0.88f, 0.36f}, {0.8f, -0.04f}, headbandRed, true), Box({-0.58f, 0.04f}, {0.58f, 0.22f}, headbandRed)}},
      {"Pirate", {Ellipse({0, 0.14f}, {0.6f, 0.36f}, bandanaRed), Box({-0.6f, 0.0f}, {0.6f, 0.14f}, bandanaRed),
                  Circle({0.56f, 0.02f}, 0.12f, bandanaRed), Tri({0.6f, 0.0f}, {0.84f, -0.22f}, {0.66f, -0.3f}, bandanaRed),
                  Circle({-0.3f, 0.3f}, 0.05f, white), Circle({0.05f, 0.4f}, 0.05f, white), Circle({0.3f, 0.22f}, 0.05f, white),
                  Circle({-0.1f, 0.12f}, 0.05f, white), Circle({-0.45f, 0.08f}, 0.04f, white),
                  Circle({-0.2f, -0.18f}, 0.12f, Rgb(20, 20, 24))}},
      {"TigerEars", roundEars({-0.4f, 0.2f}, 0.18f, tiger, Rgb(40, 30, 30))},
      {"PandaEars", join({roundEars({-0.41f, 0.2f}, 0.19f, panda, Rgb(60, 60, 70)),
                          {Ellipse({-0.2f, -0.18f}, {0.13f, 0.15f}, panda), Ellipse({0.2f, -0.18f}, {0.13f, 0.15f}, panda),
                           Circle({-0.2f, -0.17f}, 0.04f, white), Circle({0.2f, -0.17f}, 0.04f, white)}})},
      {"FrogEyes", join({Pair(Circle({-0.23f, 0.26f}, 0.21f, frog)), Pair(Circle({-0.23f, 0.3f}, 0.145f, white)),
                         Pair(Circle({-0.23f, 0.3f}, 0.075f, Rgb(20, 20, 24)))})},
      {"Unicorn", join({maneBalls, stripes(unicornHorn, 0.18f, 0.76f, 8, Rgb(255, 215, 80), Rgb(255, 245, 200))})},
      {"Astronaut", {Box({0.28f, 0.44f}, {0.34f, 0.76f}, Rgb(200, 200, 210), true), Circle({0.31f, 0.78f}, 0.08f, Rgb(255, 60, 60), true),
                     Circle({0, -0.18f}, 0.78f, Rgb(170, 220, 255, 110), true), Ellipse({-0.42f, 0.12f}, {0.08f, 0.18f}, Rgb(255, 255, 255, 170)),
                     Box({-0.58f, -0.9f}, {0.58f, -0.72f}, Rgb(245, 245, 250))}},
      {"DragonHorns", join({Pair(Tri({-0.36f, 0.14f}, {-0.52f, 0.76f}, {-0.16f, 0.22f}, horn, true)),
                            Pair(Tri({-0.3f, 0.3f}, {-0.5f, 0.74f}, {-0.22f, 0.34f}, Rgb(255, 200, 90), true)),
                            {Tri({-0.1f, 0.28f}, {0, 0.52f}, {0.1f, 0.28f}, Rgb(255, 200, 90), true)}})},
  };
}

// Gives either an opaque colour or full transparency, nothing between; HeadAt relies on that when
// it lets the face replace what is below.
Vec4 FaceAt(Vec2 p) {
  if (glm::length(p - kFace) >= kFaceRadius) return Vec4(0);
  if (glm::length(p - Vec2(-0.2f, -0.18f)) < 0.07f || glm::length(p - Vec2(0.2f, -0.18f)) < 0.07f) return kEye;
  const float r = glm::length(p - Vec2(0, -0.3f));
  // The mouth is the lower arc of a ring around (0, -0.3). At (0, -0.5) the distance is 0.2 and
  // the point is dark; at (0.19, -0.3) it is on the ring too, but above the cut at -0.36, so it
  // stays skin.
  if (p.y < -0.36f && r > 0.16f && r < 0.22f) return kEye;
  return kSkin;
}

// Four samples per pixel keep the edges soft. The pixels are worked out when first drawn.
std::shared_ptr<Picture> Rasterise(std::function<Vec4(Vec2)> colorAt, int side = kSide) {
  // The painting function runs later, so it owns `colorAt`, and whatever `colorAt` reads must live
  // as long. The callers below capture colours by value and layers through a shared pointer for
  // this reason.
  return std::make_shared<Picture>(side, side, [colorAt = std::move(colorAt), side](Picture& picture) {
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        Vec4 sum(0);
        for (float oy : {0.25f, 0.75f})
          for (float ox : {0.25f, 0.75f}) {
            // Maps the sample to the -1 to 1 square. Row 0 is the top of the picture while y
            // points up in the drawings, hence the flipped y: the first sample of a 128-pixel
            // picture lands at (-0.996, 0.996).
            const Vec2 p((x + ox) / side * 2 - 1, 1 - (y + oy) / side * 2);
            // Looking at a slightly larger area shrinks the drawing to about 89 percent and leaves
            // a margin: the wizard hat's tip at 0.98 lands at 0.875.
            const Vec4 c = colorAt(p * 1.12f);
            // Colours are weighted by their alpha, so that transparent samples, which are black,
            // don't darken the edges.
            sum += Vec4(Vec3(c) * c.a, c.a);
          }
        sum /= 4.0f;
        // Undoes the weighting. With two of four samples opaque red, the average is (0.5, 0, 0,
        // 0.5), and the pixel becomes full red at half alpha. Pixels with no coverage are skipped,
        // which also avoids dividing by zero.
        if (sum.a > 0) picture.SetPixel(x, y, Vec4(Vec3(sum) / sum.a, sum.a));
      }
  });
}

// Glass and gleams are see-through: they tint what lies below.
Vec4 Over(Vec4 below, Vec4 above) {
  // Whatever `above` lets through is filled by `below`. Over an opaque colour the result stays
  // opaque; over nothing, `above` keeps its own colour and alpha.
  const float a = above.a + below.a * (1 - above.a);
  if (a <= 0) return Vec4(0);
  return Vec4((Vec3(above) * above.a + Vec3(below) * below.a * (1 - above.a)) / a, a);
}

// Paints one point in three steps: layers behind the head, the face, then layers in front. A
// layer's place in the list therefore counts only against others on the same side of the face.
Vec4 HeadAt(const std::vector<Layer>& layers, Vec2 p) {
  Vec4 c(0);
  for (const Layer& l : layers)
    if (l.behind && Inside(l, p)) c = Over(c, l.color);
  if (Vec4 face = FaceAt(p); face.a > 0) c = face;
  for (const Layer& l : layers)
    if (!l.behind && Inside(l, p)) c = Over(c, l.color);
  return c;
}

bool Padlock(Vec2 p) {
  // Moves the origin to the lock's body, in the lower right of the picture.
  const Vec2 q = p - Vec2(0.45f, -0.5f);
  if (q.x > -0.24f && q.x < 0.24f && q.y > -0.22f && q.y < 0.1f) return true;
  const float r = glm::length(q - Vec2(0, 0.1f));
  // The shackle is the upper half of a ring standing on the body. A point inside the ring, such as
  // (0.45, -0.35), is no part of the lock, so the head shows through the hole.
  return q.y > 0.1f && r > 0.1f && r < 0.17f;
}

struct Swatch {
  // Becomes the last part of the picture's name, as in "Shop/Color/Red".
  const char* name;
  Vec4 color;
};

}  // namespace

// Registers a maker under each name. Colours go by swatch name, heads and their locked versions by
// model name, and rewards by model number, so a change to any of these must be matched where the
// pictures are looked up.
void RegisterShopPictures() {
  const Swatch swatches[] = {{"Red", Rgb(235, 70, 80)},     {"Blue", Rgb(60, 120, 235)},   {"Yellow", Rgb(250, 210, 50)},
                             {"Green", Rgb(70, 190, 95)},   {"Purple", Rgb(145, 85, 215)}, {"Orange", Rgb(255, 145, 45)},
                             {"Teal", Rgb(40, 190, 190)},   {"Pink", Rgb(255, 130, 180)}};
  for (const Swatch& s : swatches) {
    // Copied because the makers outlive this function's local array.
    const Vec4 color = s.color;
    // A round drop of paint with a light gleam.
    PictureLibrary::RegisterMade(std::string("Shop/Color/") + s.name, [color] {
      return Rasterise([color](Vec2 p) {
        const float r = glm::length(p - Vec2(0, -0.05f));
        // The tests run from the rim inwards: nothing beyond 0.78, a darker ring down to 0.7, then
        // the gleam, then plain paint.
        if (r > 0.78f) return Vec4(0);
        if (r > 0.7f) return Vec4(Vec3(color) * 0.7f, 1);
        if (glm::length(p - Vec2(-0.28f, 0.22f)) < 0.14f) return Vec4(1, 1, 1, 0.85f);
        return color;
      });
    });
  }
  // The models name the pictures, so a card always shows the head it sells.
  const auto drawings = HeadDrawings();
  // Model numbers start at 1 and include the count itself.
  for (int location = 1; location <= HeadModelCount(); ++location) {
    const std::string name(HeadModelName(location));
    const auto found = drawings.find(name);
    if (found == drawings.end()) {
      Platform::Debug::LogError("Head model " + name + " has no shop picture");
      // A head without a drawing gets none of its three pictures, while the remaining heads are
      // still registered.
      continue;
    }
    // `drawings` ends with this function, so the layers are copied once into shared storage that
    // the three makers below keep alive together.
    const auto layers = std::make_shared<const std::vector<Layer>>(found->second);
    PictureLibrary::RegisterMade("Shop/Skin/" + name,
                                 [layers] { return Rasterise([layers](Vec2 p) { return HeadAt(*layers, p); }); });
    // The level-progress reward shows the head large, by its model number.
    PictureLibrary::RegisterMade("character rewards/" + std::to_string(location),
                                 [layers] { return Rasterise([layers](Vec2 p) { return HeadAt(*layers, p); }, 2 * kSide); });
    PictureLibrary::RegisterMade("Shop/Skin/Locked/" + name, [layers] {
      return Rasterise([layers](Vec2 p) {
        // Tested before the head, so the lock covers it and keeps its own colour.
        if (Padlock(p)) return Vec4(Rgb(255, 200, 40));
        const Vec4 c = HeadAt(*layers, p);
        // Replaces the colour but keeps the alpha, so the outline matches the unlocked picture and
        // see-through parts stay see-through.
        return c.a > 0 ? Vec4(0.3f, 0.32f, 0.4f, c.a) : c;
      });
    });
  }
}

}  // namespace Content
