/*
 * Builds meshes in two ways: flat grids of quads for boxes and planes, and a profile spun about
 * the y axis for round shapes. ComputeNormals runs where the surface is curved, and MarkChanged
 * comes last so that the bounds match the final vertices. The character parts take a finished
 * round mesh and add a blend shape with one delta per vertex, in vertex order, because
 * DeformableMesh pairs them by index.
 */
#include "platform/render/ProceduralMeshes.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

namespace Platform::Meshes {

namespace {

constexpr float kPi = glm::pi<float>();

// One face as a grid of steps x steps quads: corner c - u - v, normal cross(u, v).
void AddFaceGrid(Mesh& m, const Vec3& c, const Vec3& u, const Vec3& v, int steps) {
  const auto base = static_cast<uint32_t>(m.vertices.size());
  for (int j = 0; j <= steps; ++j)
    for (int i = 0; i <= steps; ++i) {
      const float a = static_cast<float>(i) / steps, b = static_cast<float>(j) / steps;
      Vertex vx;
      vx.position = c + u * (a * 2 - 1) + v * (b * 2 - 1);
      vx.normal = glm::normalize(glm::cross(u, v));
      vx.uv = {a, b};
      m.vertices.push_back(vx);
    }
  const auto row = static_cast<uint32_t>(steps + 1);
  for (int j = 0; j < steps; ++j)
    for (int i = 0; i < steps; ++i) {
      // For steps 1 and base 0, the corners a, b, d, e are 0, 1, 2, 3, giving triangles 0 1 3 and
      // 0 3 2, both counter-clockwise about cross(u, v).
      const uint32_t a = base + j * row + i, b = a + 1, d = a + row, e = d + 1;
      m.indices.insert(m.indices.end(), {a, b, e, a, e, d});
    }
}

// In each call cross(u, v) points the same way as c, so the faces look outward. Neighbouring faces
// do not share vertices, which lets a plain box keep hard edges.
void AddCube(Mesh& m, const Vec3& half, int steps) {
  const Vec3 x(half.x, 0, 0), y(0, half.y, 0), z(0, 0, half.z);
  AddFaceGrid(m, x, -z, y, steps);   // +x
  AddFaceGrid(m, -x, z, y, steps);   // -x
  AddFaceGrid(m, y, x, -z, steps);   // +y
  AddFaceGrid(m, -y, x, z, steps);   // -y
  AddFaceGrid(m, z, x, y, steps);    // +z
  AddFaceGrid(m, -z, -x, y, steps);  // -z
}

std::vector<Vec2> Arc(Vec2 centre, float radius, float from, float to, int steps) {
  std::vector<Vec2> out;
  for (int i = 0; i <= steps; ++i) {
    const float a = from + (to - from) * static_cast<float>(i) / steps;
    out.push_back(centre + radius * Vec2(std::cos(a), std::sin(a)));
  }
  return out;
}

}  // namespace

void ComputeNormals(Mesh& mesh) {
  for (Vertex& v : mesh.vertices) v.normal = Vec3(0);
  for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    Vertex& a = mesh.vertices[mesh.indices[i]];
    Vertex& b = mesh.vertices[mesh.indices[i + 1]];
    Vertex& c = mesh.vertices[mesh.indices[i + 2]];
    // The length is twice the triangle's area, so adding it unnormalized gives large faces more
    // weight.
    const Vec3 n = glm::cross(b.position - a.position, c.position - a.position);
    a.normal += n;
    b.normal += n;
    c.normal += n;
  }
  for (Vertex& v : mesh.vertices) {
    const float len = glm::length(v.normal);
    // A vertex with no area around it gets an up normal instead of a division by zero.
    v.normal = len > 1e-9f ? v.normal / len : Vec3(0, 1, 0);
  }
}

std::shared_ptr<Mesh> Box(const Vec3& size) {
  auto m = std::make_shared<Mesh>("Box");
  AddCube(*m, size * 0.5f, 1);
  m->MarkChanged();
  return m;
}

std::shared_ptr<Mesh> Plane(float width, float depth, Vec2 uvScale) {
  auto m = std::make_shared<Mesh>("Plane");
  AddFaceGrid(*m, Vec3(0), Vec3(0, 0, depth * 0.5f), Vec3(width * 0.5f, 0, 0), 1);
  // The grid's first axis runs along z here, so the swap makes u follow the width and v the depth.
  for (Vertex& v : m->vertices) v.uv = Vec2(v.uv.y, v.uv.x) * uvScale;
  m->MarkChanged();
  return m;
}

std::shared_ptr<Mesh> Lathe(const std::vector<Vec2>& profile, int segments) {
  auto m = std::make_shared<Mesh>("Lathe");
  const int rings = static_cast<int>(profile.size());
  // The last column repeats the first one's position with u 1 instead of 0, so the texture does
  // not run backwards across the seam.
  for (int i = 0; i < rings; ++i)
    for (int j = 0; j <= segments; ++j) {
      const float t = 2 * kPi * static_cast<float>(j) / segments;
      Vertex v;
      v.position = {profile[i].x * std::sin(t), profile[i].y, profile[i].x * std::cos(t)};
      v.uv = {static_cast<float>(j) / segments, static_cast<float>(i) / std::max(1, rings - 1)};
      m->vertices.push_back(v);
    }
  const auto row = static_cast<uint32_t>(segments + 1);
  for (int i = 0; i + 1 < rings; ++i)
    for (int j = 0; j < segments; ++j) {
      const uint32_t a = i * row + j, b = a + 1, c = a + row, d = c + 1;
      // On the axis a ring shrinks to a point and one triangle of the quad has no area, so it is
      // left out. The threshold also catches arc ends, where the cosine gives a tiny value rather
      // than exactly 0.
      if (profile[i].x > 1e-6f) m->indices.insert(m->indices.end(), {a, b, c});
      if (profile[i + 1].x > 1e-6f) m->indices.insert(m->indices.end(), {b, d, c});
    }
  ComputeNormals(*m);
  m->MarkChanged();
  return m;
}

std::shared_ptr<Mesh> Sphere(float radius, int segments, int rings) {
  return Lathe(Arc(Vec2(0), radius, -kPi / 2, kPi / 2, rings), segments);
}

std::shared_ptr<Mesh> Capsule(float radius, float height, int segments) {
  // Half the straight part: radius 0.5 and height 2 give 0.5, and a height under two radii gives
  // 0, hence a sphere.
  const float half = std::max(0.0f, height * 0.5f - radius);
  auto profile = Arc(Vec2(0, -half), radius, -kPi / 2, 0, segments / 3);
  const auto top = Arc(Vec2(0, half), radius, 0, kPi / 2, segments / 3);
  profile.insert(profile.end(), top.begin(), top.end());
  return Lathe(profile, segments);
}

std::shared_ptr<Mesh> Cylinder(float radius, float height, int segments) {
  const float h = height * 0.5f;
  return Lathe({{0, -h}, {radius, -h}, {radius, h}, {0, h}}, segments);
}

std::shared_ptr<Mesh> RoundedBox(const Vec3& size, float radius, int steps) {
  auto m = std::make_shared<Mesh>("RoundedBox");
  const Vec3 half = size * 0.5f;
  // Holding r within the half sizes keeps inner from going negative, which clamp needs.
  const float r = std::min({radius, half.x, half.y, half.z});
  AddCube(*m, half, std::max(2, steps * 2 + 1));
  const Vec3 inner = half - Vec3(r);
  for (Vertex& v : m->vertices) {
    // A point in the flat part of a face is already r from core and stays put. With size 1 and
    // radius 0.15, the corner at 0.5 on each axis has its core at 0.35 and is drawn in to about
    // 0.437.
    const Vec3 core = glm::clamp(v.position, -inner, inner);
    const Vec3 d = v.position - core;
    const float len = glm::length(d);
    if (len > 1e-6f) v.position = core + d / len * r;
  }
  ComputeNormals(*m);
  m->MarkChanged();
  return m;
}

std::shared_ptr<Mesh> CharacterBody() {
  // A pear-like torso: round hips, a belly, a chest narrowing into the neck.
  std::vector<Vec2> profile = {{0, 0},        {0.20f, 0.02f}, {0.30f, 0.10f}, {0.34f, 0.25f}, {0.34f, 0.42f},
                               {0.33f, 0.58f}, {0.31f, 0.72f}, {0.26f, 0.86f}, {0.16f, 0.96f}, {0, 1.0f}};
  auto m = Lathe(profile, 16);
  BlendShape fat{.name = "fat"};
  for (const Vertex& v : m->vertices) {
    // Most of the extra girth sits on the belly, a little on the hips and chest.
    const float belly = std::exp(-std::pow((v.position.y - 0.4f) / 0.28f, 2.0f));
    const Vec3 radial(v.position.x, 0, v.position.z);
    const Vec3 forward(0, 0, std::max(0.0f, v.position.z) * 0.35f * belly);
    // belly peaks at 1 at height 0.4. There, at full weight, a point moves out by 0.85 of its
    // radius, and the front by a further 0.35 of its z.
    fat.positionDeltas.push_back(radial * (0.75f * belly + 0.1f) + forward);
    fat.normalDeltas.push_back(Vec3(0));
  }
  m->blendShapes.push_back(std::move(fat));
  m->MarkChanged();
  return m;
}

std::shared_ptr<Mesh> CharacterHead() {
  auto m = Sphere(0.25f, 16, 10);
  BlendShape fat{.name = "fat"};
  for (const Vertex& v : m->vertices) {
    // This is 0 from y 0.025 upwards and reaches 1 at y -0.225, near the chin.
    const float cheeks = std::clamp(0.1f - v.position.y / 0.25f, 0.0f, 1.0f);  // below the eyes
    fat.positionDeltas.push_back(Vec3(v.position.x * 0.45f, -0.02f, v.position.z * 0.35f) * cheeks);
    fat.normalDeltas.push_back(Vec3(0));
  }
  m->blendShapes.push_back(std::move(fat));
  m->MarkChanged();
  return m;
}

}  // namespace Platform::Meshes
