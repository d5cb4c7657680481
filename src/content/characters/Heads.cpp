// The 26 heads a character can wear: hats, hair, helmets, ears, masks and three animal suits.
// Each is built from simple meshes around the centre of the character's head (radius about 0.29,
// face towards +z).
#include <cmath>
#include <functional>
#include <string>

#include <glm/gtc/constants.hpp>

#include "content/characters/CharacterTemplates.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ProceduralMeshes.h"
#include "platform/render/ProceduralTextures.h"

namespace Content {

namespace {

using namespace Platform;
using Selvarin::Game::Character::HeadDetail;
using Selvarin::Game::Character::HeadPosition;

// Assembles head pieces, tails and suit textures, and describes them as details for the character.
// Specs() holds one builder per head, and an entry's place in that table is its number:
// RegisterHeadTemplates registers builder i as "Head" + (i + 1), HeadModelName maps the number
// back to a name, and MakeHeadDetails finds the templates by the same names. Builders add children
// through Piece under the root they are given. Registration has to come before MakeHeadDetails,
// which looks the templates up.
Color Rgb(int r, int g, int b, int a = 255) { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }

// Hangs a child under the parent, so position, angles and scale are local and a nested piece also
// takes on its parent's. An alpha below 1 sets the material's third argument; the texture stays
// null unless given. The returned object can be the parent of further pieces, as with the ears and
// frog eyes.
Object& Piece(Object& parent, const char* name, std::shared_ptr<const Mesh> mesh, const Color& color, Vec3 position,
              Vec3 scale = Vec3(1), Vec3 euler = Vec3(0), std::shared_ptr<const Texture> texture = nullptr) {
  Object& o = parent.GetScene().CreateObject(name, &parent.GetTransform());
  o.GetTransform().SetLocalPosition(position);
  o.GetTransform().SetLocalEulerAngles(euler);
  o.GetTransform().SetLocalScale(scale);
  auto material = std::make_shared<Material>(name, color, color.a < 1);
  material->mainTexture = std::move(texture);
  o.AddComponent<MeshRenderer>(std::move(mesh), std::move(material)).castShadows = false;
  return o;
}

// The profile starts on the axis, which closes the base, and ends in a tip at y = height. The base
// lies at y = 0, so a cone's position is where its base sits and a rotation swings it about the
// base. At half height the radius is 0.55 of the base, a little more than a straight cone's 0.5,
// which rounds the sides.
std::shared_ptr<Mesh> Cone(float radius, float height, int segments = 14) {
  return Meshes::Lathe({{0, 0}, {radius, 0}, {radius * 0.55f, height * 0.5f}, {0, height}}, segments);
}
std::shared_ptr<Mesh> Dome(float radius, float height) {
  return Meshes::Lathe({{0, 0}, {radius, 0}, {radius * 0.97f, height * 0.3f}, {radius * 0.84f, height * 0.6f},
                        {radius * 0.52f, height * 0.9f}, {0, height}},
                       18);
}
std::shared_ptr<Mesh> Disc(float radius, float thickness) { return Meshes::Cylinder(radius, thickness, 20); }
std::shared_ptr<Mesh> Ball(float radius) { return Meshes::Sphere(radius, 14, 9); }

// Horizontal stripes for cones and hats, v up the mesh.
std::shared_ptr<Texture> Stripes(const Color& a, const Color& b, int count) {
  // Truncation numbers the bands from v = 0 and even ones get a: with count 7, v = 0.2 gives 1.4,
  // band 1, colour b. Nothing depends on u, so the rings close around the mesh.
  return Textures::FromFunction(16, 64, [=](float, float v) { return int(v * count) % 2 ? a : b; });
}

// Body suits: u runs around the body (0 at the belly), v from the feet up.
std::shared_ptr<Texture> TigerSuit() {
  return Textures::FromFunction(128, 128, [](float u, float v) {
    // The sine is 0 at u = 0 and at u = 1, so the belly patch meets itself across the seam. Below
    // 0.35 means u under about 0.11 or over about 0.89.
    const float front = std::abs(std::sin(u * glm::pi<float>()));  // 0 at the belly, 1 at the back
    if (front < 0.35f && v > 0.25f && v < 0.8f) return Rgb(255, 244, 225);
    const float stripe = std::sin(u * 38 + std::sin(v * 9) * 1.6f);
    return stripe > 0.72f ? Rgb(40, 30, 30) : Rgb(255, 150, 40);
  });
}
std::shared_ptr<Texture> PandaSuit() {
  return Textures::FromFunction(128, 128, [](float u, float v) {
    const float side = std::abs(std::cos(u * glm::two_pi<float>()));  // 1 front and back, 0 at the arms
    // Below 0.55 covers u from about 0.16 to 0.34 and the matching span on the other side, so
    // chest and back stay white between the dark patches.
    if (v > 0.62f && side < 0.55f) return Rgb(30, 30, 36);  // shoulders
    if (v < 0.22f) return Rgb(30, 30, 36);
    return Rgb(250, 250, 252);
  });
}
std::shared_ptr<Texture> FrogSuit() {
  return Textures::FromFunction(128, 128, [](float u, float v) {
    const float front = std::abs(std::sin(u * glm::pi<float>()));
    if (front < 0.4f && v > 0.2f && v < 0.75f) return Rgb(220, 250, 160);
    const float spot = std::sin(u * 40) * std::sin(v * 23);
    return spot > 0.8f ? Rgb(60, 150, 50) : Rgb(100, 210, 80);
  });
}
std::shared_ptr<Texture> DragonSuit() {
  return Textures::FromFunction(128, 128, [](float u, float v) {
    const float front = std::abs(std::sin(u * glm::pi<float>()));
    if (front < 0.33f && v > 0.2f && v < 0.8f) return int(v * 14) % 2 ? Rgb(255, 220, 120) : Rgb(255, 200, 90);
    // Odd rows shift by 1.6, about a quarter of the sine's period, so the scales of neighbouring
    // rows don't line up: v = 0.07 gives 1.4, row 1, shifted.
    const float scale = std::sin(u * 60 + (int(v * 20) % 2) * 1.6f) * std::sin(v * 62);
    return scale > 0.5f ? Rgb(200, 30, 60) : Rgb(240, 60, 80);
  });
}

using Builder = std::function<void(Object&)>;

struct HeadSpec {
  const char* name;
  Builder build;
  // Copied to the detail's characterColorId. 0 is a value in use, for DragonHorns, so the default
  // for heads that set none has to be something else, -1.
  int colorId = -1;
};

void Ears(Object& h, std::shared_ptr<const Mesh> mesh, const Color& outer, const Color& inner, float spread, float y,
          Vec3 scale, float tilt) {
  for (float side : {-1.0f, 1.0f}) {
    Object& ear = Piece(h, "Ear", mesh, outer, Vec3(side * spread, y, -0.02f), scale, Vec3(0, 0, -side * tilt));
    Piece(ear, "EarInner", mesh, inner, Vec3(0, 0.01f, 0.035f), Vec3(0.6f, 0.75f, 0.5f));
  }
}

const std::vector<HeadSpec>& Specs() {
  // Order matters: MakeHeadDetails refers to the suits by number, so a new head goes at the end;
  // one inserted before TigerEars would shift the suits onto the wrong heads. The static is built
  // on the first call and its entries stay put, so names and references taken from it remain
  // valid.
  static const std::vector<HeadSpec> specs = {
      {"Cap", [](Object& h) {
         Piece(h, "Crown", Dome(0.3f, 0.24f), Rgb(235, 45, 60), Vec3(0, 0.05f, 0));
         Piece(h, "Brim", Disc(0.2f, 0.03f), Rgb(235, 45, 60), Vec3(0, 0.08f, 0.24f), Vec3(1, 1, 1.2f), Vec3(-8, 0, 0));
         Piece(h, "Button", Ball(0.035f), Rgb(255, 255, 255), Vec3(0, 0.29f, 0));
       }},
      {"TopHat", [](Object& h) {
         Piece(h, "Brim", Disc(0.38f, 0.03f), Rgb(40, 36, 48), Vec3(0, 0.2f, 0));
         Piece(h, "Tube", Meshes::Cylinder(0.22f, 0.36f, 18), Rgb(40, 36, 48), Vec3(0, 0.39f, 0));
         Piece(h, "Band", Meshes::Cylinder(0.225f, 0.07f, 18), Rgb(230, 50, 90), Vec3(0, 0.26f, 0));
       }},
      {"Beanie", [](Object& h) {
         Piece(h, "Knit", Dome(0.305f, 0.28f), Rgb(60, 140, 255), Vec3(0, 0.04f, 0), Vec3(1), Vec3(0),
               Stripes(Rgb(60, 140, 255), Rgb(120, 190, 255), 7));
         Piece(h, "Cuff", Meshes::Cylinder(0.31f, 0.08f, 18), Rgb(255, 255, 255), Vec3(0, 0.06f, 0));
         Piece(h, "Pompom", Ball(0.09f), Rgb(255, 255, 255), Vec3(0, 0.34f, 0));
       }},
      {"Cowboy", [](Object& h) {
         Piece(h, "Brim", Disc(0.46f, 0.03f), Rgb(170, 105, 55), Vec3(0, 0.17f, 0), Vec3(1, 1, 0.85f));
         Piece(h, "Top", Dome(0.25f, 0.3f), Rgb(170, 105, 55), Vec3(0, 0.17f, 0), Vec3(1, 1, 0.8f));
         Piece(h, "Band", Meshes::Cylinder(0.245f, 0.05f, 18), Rgb(90, 50, 30), Vec3(0, 0.21f, 0), Vec3(1, 1, 0.8f));
       }},
      {"Crown", [](Object& h) {
         const Color gold = Rgb(255, 200, 40);
         Piece(h, "Ring", Meshes::Cylinder(0.24f, 0.1f, 20), gold, Vec3(0, 0.24f, 0));
         for (int i = 0; i < 6; ++i) {
           // Steps of 60 degrees, with sine for x and cosine for z, so i = 0 is at the front and i
           // = 3 at the back.
           const float a = i * glm::two_pi<float>() / 6;
           Piece(h, "Spike", Cone(0.06f, 0.15f, 8), gold, Vec3(std::sin(a) * 0.21f, 0.28f, std::cos(a) * 0.21f));
           Piece(h, "Gem", Ball(0.03f), i % 2 ? Rgb(255, 60, 120) : Rgb(60, 200, 255),
                 Vec3(std::sin(a) * 0.245f, 0.24f, std::cos(a) * 0.245f));
         }
       }, 2},
      {"Viking", [](Object& h) {
         Piece(h, "Helmet", Dome(0.31f, 0.27f), Rgb(170, 175, 190), Vec3(0, 0.03f, 0));
         Piece(h, "Rim", Meshes::Cylinder(0.315f, 0.05f, 18), Rgb(200, 150, 60), Vec3(0, 0.05f, 0));
         for (float side : {-1.0f, 1.0f})
           Piece(h, "Horn", Cone(0.06f, 0.26f, 10), Rgb(255, 248, 225), Vec3(side * 0.28f, 0.16f, 0), Vec3(1),
                 Vec3(0, 0, -side * 55));
       }},
      {"Knight", [](Object& h) {
         Piece(h, "Helmet", Ball(0.32f), Rgb(190, 196, 210), Vec3(0, 0.02f, 0), Vec3(1, 1.05f, 1));
         Piece(h, "Visor", Meshes::RoundedBox(Vec3(0.34f, 0.05f, 0.1f), 0.02f, 2), Rgb(30, 30, 40), Vec3(0, 0.05f, 0.28f));
         Piece(h, "Plume", Meshes::Capsule(0.06f, 0.36f, 10), Rgb(240, 40, 60), Vec3(0, 0.38f, -0.08f), Vec3(1),
               Vec3(-40, 0, 0));
       }},
      {"BunnyEars", [](Object& h) {
         Ears(h, Meshes::Capsule(0.06f, 0.36f, 10), Rgb(255, 255, 255), Rgb(255, 170, 200), 0.12f, 0.38f, Vec3(1, 1, 0.6f), 12);
       }},
      {"CatEars", [](Object& h) {
         Ears(h, Cone(0.1f, 0.18f, 4), Rgb(255, 150, 50), Rgb(255, 200, 210), 0.17f, 0.2f, Vec3(1, 1, 0.5f), 18);
       }},
      {"BearEars", [](Object& h) {
         Ears(h, Ball(0.09f), Rgb(150, 95, 60), Rgb(230, 180, 140), 0.21f, 0.21f, Vec3(1, 1, 0.6f), 0);
       }},
      {"Mohawk", [](Object& h) {
         for (int i = 0; i < 5; ++i) {
           // Angles run from -60 to 60 degrees in a vertical plane, 0 straight up and positive
           // towards the face. The same angle sets both position and pitch, so each spike points
           // away from the centre of the head; the bases at 0.25 sink below the 0.29 surface and
           // leave no gap.
           const float a = glm::radians(-60.0f + i * 30.0f);
           Piece(h, "Spike", Cone(0.06f, 0.2f, 6), i % 2 ? Rgb(255, 60, 180) : Rgb(255, 120, 220),
                 Vec3(0, std::cos(a) * 0.25f, std::sin(a) * 0.25f), Vec3(0.6f, 1, 1.2f), Vec3(glm::degrees(a), 0, 0));
         }
       }},
      {"Afro", [](Object& h) {
         for (int i = 0; i < 10; ++i) {
           const float a = i * glm::two_pi<float>() / 10;
           Piece(h, "Curl", Ball(0.15f), Rgb(60, 35, 25), Vec3(std::sin(a) * 0.22f, 0.16f, std::cos(a) * 0.18f - 0.05f));
         }
         Piece(h, "Top", Ball(0.26f), Rgb(60, 35, 25), Vec3(0, 0.23f, -0.04f));
       }},
      {"Buns", [](Object& h) {
         Piece(h, "Hair", Dome(0.3f, 0.22f), Rgb(255, 210, 60), Vec3(0, 0.06f, -0.02f));
         for (float side : {-1.0f, 1.0f})
           Piece(h, "Bun", Ball(0.11f), Rgb(255, 210, 60), Vec3(side * 0.24f, 0.22f, -0.04f));
         Piece(h, "Bow", Meshes::RoundedBox(Vec3(0.16f, 0.07f, 0.05f), 0.02f, 2), Rgb(255, 70, 130), Vec3(0, 0.28f, 0.1f));
       }},
      {"Chef", [](Object& h) {
         Piece(h, "Band", Meshes::Cylinder(0.27f, 0.14f, 18), Rgb(255, 255, 255), Vec3(0, 0.2f, 0));
         for (int i = 0; i < 5; ++i) {
           const float a = i * glm::two_pi<float>() / 5;
           Piece(h, "Puff", Ball(0.15f), Rgb(250, 250, 255), Vec3(std::sin(a) * 0.14f, 0.4f, std::cos(a) * 0.14f));
         }
         Piece(h, "Puff", Ball(0.17f), Rgb(250, 250, 255), Vec3(0, 0.46f, 0));
       }},
      {"PartyHat", [](Object& h) {
         Piece(h, "Cone", Cone(0.17f, 0.4f, 14), Rgb(255, 255, 255), Vec3(0.04f, 0.22f, 0), Vec3(1), Vec3(0, 0, -12),
               Stripes(Rgb(60, 220, 190), Rgb(255, 90, 170), 6));
         Piece(h, "Pompom", Ball(0.06f), Rgb(255, 230, 60), Vec3(-0.04f, 0.62f, 0));
       }},
      {"Wizard", [](Object& h) {
         Piece(h, "Brim", Disc(0.4f, 0.03f), Rgb(110, 60, 200), Vec3(0, 0.17f, 0));
         Piece(h, "Cone", Cone(0.26f, 0.55f, 16), Rgb(110, 60, 200), Vec3(0, 0.18f, 0), Vec3(1), Vec3(-12, 0, 0));
         Piece(h, "Star", Ball(0.05f), Rgb(255, 230, 60), Vec3(0, 0.34f, 0.2f), Vec3(1, 1, 0.4f));
       }},
      {"Headphones", [](Object& h) {
         Piece(h, "Band", Meshes::Lathe({{0.3f, 0}, {0.31f, 0.02f}, {0.31f, 0.06f}, {0.3f, 0.08f}}, 24), Rgb(40, 40, 50),
               Vec3(0, 0.02f, 0), Vec3(1, 1.1f, 0.3f), Vec3(90, 0, 90));
         for (float side : {-1.0f, 1.0f})
           Piece(h, "Cup", Disc(0.12f, 0.09f), Rgb(60, 220, 120), Vec3(side * 0.3f, 0, 0), Vec3(1), Vec3(0, 0, 90));
       }},
      {"Propeller", [](Object& h) {
         Piece(h, "Cap", Dome(0.3f, 0.25f), Rgb(255, 255, 255), Vec3(0, 0.04f, 0), Vec3(1), Vec3(0),
               Textures::FromFunction(64, 8, [](float u, float) {
                 // Static because the lambda runs for each texel. u * 8 cuts eight panels and % 4
                 // takes the four colours twice round: u = 0.3 gives 2.4, panel 2, green.
                 static const Color c[] = {Rgb(255, 70, 70), Rgb(255, 220, 50), Rgb(60, 200, 90), Rgb(60, 140, 255)};
                 return c[int(u * 8) % 4];
               }));
         Piece(h, "Stem", Meshes::Cylinder(0.02f, 0.1f, 6), Rgb(80, 80, 90), Vec3(0, 0.33f, 0));
         Piece(h, "Blade", Meshes::RoundedBox(Vec3(0.5f, 0.02f, 0.07f), 0.01f, 1), Rgb(255, 70, 70), Vec3(0, 0.38f, 0));
       }},
      {"Headband", [](Object& h) {
         Piece(h, "Band", Meshes::Cylinder(0.3f, 0.08f, 18), Rgb(230, 30, 40), Vec3(0, 0.12f, 0));
         for (float side : {-1.0f, 1.0f})
           Piece(h, "Tail", Meshes::RoundedBox(Vec3(0.06f, 0.04f, 0.26f), 0.015f, 1), Rgb(230, 30, 40),
                 Vec3(side * 0.06f, 0.08f, -0.38f), Vec3(1), Vec3(20, side * 20, 0));
       }},
      {"Pirate", [](Object& h) {
         Piece(h, "Bandana", Dome(0.305f, 0.22f), Rgb(220, 30, 50), Vec3(0, 0.08f, 0), Vec3(1), Vec3(0),
               Textures::FromFunction(32, 32, [](float u, float v) {
                 // Splits the surface into 8 by 4 cells and measures from each cell's centre; u =
                 // 0.2 gives 1.6, so x = 0.1. The 0.05 in the test is a squared radius, about 0.22
                 // of a cell.
                 const float x = u * 8 - std::floor(u * 8) - 0.5f, y = v * 4 - std::floor(v * 4) - 0.5f;
                 return x * x + y * y < 0.05f ? Rgb(255, 255, 255) : Rgb(220, 30, 50);
               }));
         Piece(h, "Knot", Ball(0.06f), Rgb(220, 30, 50), Vec3(0.18f, 0.12f, -0.24f));
         Piece(h, "Patch", Disc(0.06f, 0.02f), Rgb(20, 20, 24), Vec3(-0.09f, 0.05f, 0.285f), Vec3(1), Vec3(90, 0, 0));
       }},
      {"TigerEars", [](Object& h) {
         Ears(h, Ball(0.09f), Rgb(255, 150, 40), Rgb(40, 30, 30), 0.2f, 0.22f, Vec3(1, 0.9f, 0.5f), 10);
       }, 5},
      {"PandaEars", [](Object& h) {
         Ears(h, Ball(0.1f), Rgb(30, 30, 36), Rgb(60, 60, 70), 0.21f, 0.22f, Vec3(1, 1, 0.6f), 0);
         for (float side : {-1.0f, 1.0f})
           Piece(h, "EyePatch", Ball(0.07f), Rgb(30, 30, 36), Vec3(side * 0.09f, 0.04f, 0.255f), Vec3(1, 1.2f, 0.4f));
       }, 6},
      {"FrogEyes", [](Object& h) {
         for (float side : {-1.0f, 1.0f}) {
           // White and pupil are children of the bulge and step forward so each shows in front of
           // the last: their fronts reach z = 0.135 and 0.16 against the bulge's 0.11.
           Object& eye = Piece(h, "Bulge", Ball(0.11f), Rgb(100, 210, 80), Vec3(side * 0.12f, 0.25f, 0.08f));
           Piece(eye, "White", Ball(0.075f), Rgb(255, 255, 255), Vec3(0, 0.02f, 0.06f));
           Piece(eye, "Pupil", Ball(0.04f), Rgb(20, 20, 24), Vec3(0, 0.02f, 0.12f));
         }
       }, 3},
      {"Unicorn", [](Object& h) {
         Piece(h, "Horn", Cone(0.06f, 0.3f, 10), Rgb(255, 255, 255), Vec3(0, 0.22f, 0.14f), Vec3(1), Vec3(25, 0, 0),
               Stripes(Rgb(255, 215, 80), Rgb(255, 245, 200), 8));
         static const Color mane[] = {Rgb(255, 90, 120), Rgb(255, 180, 60), Rgb(255, 235, 90), Rgb(90, 220, 150),
                                      Rgb(90, 170, 255), Rgb(180, 110, 255)};
         for (int i = 0; i < 6; ++i) {
           // From -10 degrees in steps of 26 to -140: the negative sine puts the balls behind the
           // head's centre, running from the top down to the neck. The loop must not run past the
           // six colours in mane.
           const float a = glm::radians(-10.0f - i * 26.0f);
           Piece(h, "Mane", Ball(0.08f), mane[i], Vec3(0, std::cos(a) * 0.27f + 0.03f, std::sin(a) * 0.27f));
         }
       }, 4},
      {"Astronaut", [](Object& h) {
         // Alpha 90 of 255 is the one value below 1 in the table, so Piece marks this material
         // differently; an opaque ball would hide the head inside it.
         Piece(h, "Glass", Ball(0.4f), Rgb(170, 220, 255, 90), Vec3(0, 0.02f, 0));
         Piece(h, "Collar", Meshes::Cylinder(0.3f, 0.08f, 20), Rgb(245, 245, 250), Vec3(0, -0.3f, 0));
         Piece(h, "Antenna", Meshes::Cylinder(0.015f, 0.16f, 6), Rgb(200, 200, 210), Vec3(0.16f, 0.42f, 0));
         Piece(h, "Light", Ball(0.04f), Rgb(255, 60, 60), Vec3(0.16f, 0.51f, 0));
       }},
      {"DragonHorns", [](Object& h) {
         for (float side : {-1.0f, 1.0f})
           Piece(h, "Horn", Cone(0.06f, 0.24f, 8), Rgb(255, 220, 120), Vec3(side * 0.14f, 0.22f, -0.06f), Vec3(1),
                 Vec3(-30, 0, -side * 20));
         for (int i = 0; i < 3; ++i)
           Piece(h, "Spike", Cone(0.05f, 0.12f, 6), Rgb(255, 200, 90), Vec3(0, 0.2f - i * 0.12f, -0.22f - i * 0.04f),
                 Vec3(0.5f, 1, 1), Vec3(-60 - i * 25.0f, 0, 0));
       }, 0},
  };
  return specs;
}

// Tails hang from the hips of the suits.
void Tail(Object& h, const Color& a, const Color& b, float length) {
  Object& tail = Piece(h, "Tail", Meshes::Capsule(0.06f, length, 10), a, Vec3(0, 0.05f, -0.36f), Vec3(1),
                       Vec3(-60, 0, 0));
  // As a child of the tail the tip shares its slant, so half the length along local y reaches the
  // end: 0.2 for the tiger's 0.4.
  Piece(tail, "Tip", Ball(0.075f), b, Vec3(0, length * 0.5f, 0));
}

}  // namespace

std::string_view HeadModelName(int headLocation) {
  const auto& specs = Specs();
  // Numbers start at 1, so 21 reads index 20, TigerEars. Zero, negatives and numbers past the
  // table return an empty view; without the check the subtraction would index out of range.
  if (headLocation < 1 || headLocation > static_cast<int>(specs.size())) return {};
  return specs[static_cast<size_t>(headLocation - 1)].name;
}

int HeadModelCount() { return static_cast<int>(Specs().size()); }

void RegisterHeadTemplates() {
  const auto& specs = Specs();
  for (size_t i = 0; i < specs.size(); ++i) {
    const auto& build = specs[i].build;
    // Captures a copy of the builder, although build is a reference here, so the template doesn't
    // depend on the loop's variable.
    Templates::Register("Head" + std::to_string(i + 1), [build](Object& root) { build(root); });
  }
  Templates::Register("TailTiger", [](Object& root) { Tail(root, Rgb(255, 150, 40), Rgb(40, 30, 30), 0.4f); });
  Templates::Register("TailPanda", [](Object& root) {
    Piece(root, "Tail", Ball(0.09f), Rgb(30, 30, 36), Vec3(0, 0.05f, -0.33f));
  });
  Templates::Register("TailDragon", [](Object& root) { Tail(root, Rgb(240, 60, 80), Rgb(255, 200, 90), 0.5f); });
}

std::vector<HeadDetail> MakeHeadDetails() {
  const auto& specs = Specs();
  std::vector<HeadDetail> details;
  // One entry per head in table order, so index i holds head i + 1. The suit loop below relies on
  // that.
  for (size_t i = 0; i < specs.size(); ++i)
    details.push_back({.headLocation = static_cast<int>(i + 1),
                       .headTemplate = Templates::Find("Head" + std::to_string(i + 1)),
                       .characterColorId = specs[i].colorId});
  // The suits bring their own body look and a tail at the hips.
  struct Suit {
    int location;
    std::shared_ptr<Texture> texture;
    const char* tail;
    Color dust;
  };
  const Suit suits[] = {{21, TigerSuit(), "TailTiger", Rgb(255, 170, 60)},
                        {22, PandaSuit(), "TailPanda", Rgb(240, 240, 245)},
                        {23, FrogSuit(), nullptr, Rgb(120, 220, 90)},
                        {26, DragonSuit(), "TailDragon", Rgb(255, 90, 90)}};
  const auto bumps = Textures::Bumps(64, 6);
  for (const Suit& s : suits) {
    // The reference holds only until push_back, which may move the vector's elements. The tail is
    // therefore copied from d first, d isn't used after the push, and the next round takes a fresh
    // one. Tails land behind the 26 heads, so the index stays right.
    HeadDetail& d = details[static_cast<size_t>(s.location - 1)];
    d.useTexture = true;
    d.characterTexture = s.texture;
    d.characterNormal = bumps;
    d.dustColor = s.dust;
    d.useDumbbellTexture = true;
    d.dumbbellTexture = s.texture;
    if (s.tail) {
      // Every matching detail is applied, so the tail carries the suit's look as well.
      HeadDetail tail = d;
      // The copy keeps the head's number and colour id, so both details belong to the same head;
      // only the template and the attachment point differ.
      tail.headTemplate = Templates::Find(s.tail);
      tail.headPosition = HeadPosition::InHips;
      details.push_back(std::move(tail));
    }
  }
  return details;
}

}  // namespace Content
