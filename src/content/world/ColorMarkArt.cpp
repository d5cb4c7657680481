/*
 * Draws every mark shape in two forms from a single outline, so the mark on an object and the one
 * on a label match. Outline gives the corner points; FlatMesh turns them into a fan of triangles
 * on the xz plane, and ShapePicture fills them pixel by pixel and adds a dark rim. The two public
 * functions build the full set on their first call and return the same set from then on, so
 * callers share the meshes and pictures.
 */
#include "content/world/ColorMarkArt.h"

#include <cmath>
#include <vector>

#include <glm/gtc/constants.hpp>

#include "platform/ui/Picture.h"

namespace Content {

namespace {

using Platform::Vec2;
using Selvarin::Game::World::MarkShape;

// The outline of a shape around the origin, radius about 0.5, counter-clockwise. Every shape is
// star-shaped from the origin, so a fan from the centre fills it.
std::vector<Vec2> Outline(MarkShape shape) {
  const float tau = glm::two_pi<float>();
  std::vector<Vec2> points;
  // Corners start at +y and `turn` rotates them. A positive `inner` doubles the points and pulls
  // every second one in to that radius: the star has 10 points, alternating between 0.5 and 0.22.
  auto polygon = [&](int corners, float turn, float inner = 0) {
    const int n = inner > 0 ? corners * 2 : corners;
    for (int i = 0; i < n; ++i) {
      const float a = turn + tau * static_cast<float>(i) / static_cast<float>(n);
      const float r = inner > 0 && i % 2 ? inner : 0.5f;
      points.emplace_back(r * std::sin(a), r * std::cos(a));
    }
  };
  switch (shape) {
    case MarkShape::Circle: polygon(24, 0); break;
    case MarkShape::Triangle: polygon(3, 0); break;
    // An eighth of a turn puts the corners on the diagonals, at about ±0.354, so the sides lie
    // level and upright.
    case MarkShape::Square: polygon(4, tau / 8); break;
    case MarkShape::Star: polygon(5, 0, 0.22f); break;
    case MarkShape::Diamond:
      points = {{0, 0.55f}, {0.34f, 0}, {0, -0.55f}, {-0.34f, 0}};
      break;
    case MarkShape::Cross:
      points = {{0.15f, 0.5f},   {0.15f, 0.15f},  {0.5f, 0.15f},   {0.5f, -0.15f}, {0.15f, -0.15f}, {0.15f, -0.5f},
                {-0.15f, -0.5f}, {-0.15f, -0.15f}, {-0.5f, -0.15f}, {-0.5f, 0.15f}, {-0.15f, 0.15f}, {-0.15f, 0.5f}};
      break;
    case MarkShape::Heart:
      for (int i = 0; i < 32; ++i) {
        const float t = tau * static_cast<float>(i) / 32;
        const float x = 16 * std::pow(std::sin(t), 3.0f);
        const float y = 13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t);
        // Dividing by 34 brings the curve to about 0.94 wide, and the shift centres it better: the
        // notch lands at y = 0.227 and the tip at -0.42.
        points.emplace_back(x / 34, y / 34 + 0.08f);
      }
      break;
    case MarkShape::Hexagon: polygon(6, tau / 12); break;
  }
  // The x of sin/cos above runs clockwise seen from +y; reverse so the fan faces up.
  return {points.rbegin(), points.rend()};
}

std::shared_ptr<const Platform::Mesh> FlatMesh(MarkShape shape) {
  auto mesh = std::make_shared<Platform::Mesh>("Colour Mark");
  const std::vector<Vec2> outline = Outline(shape);
  mesh->vertices.push_back({.position = {0, 0, 0}, .normal = {0, 1, 0}});
  for (const Vec2& p : outline) mesh->vertices.push_back({.position = {p.x, 0, p.y}, .normal = {0, 1, 0}});
  const auto n = static_cast<uint32_t>(outline.size());
  for (uint32_t i = 0; i < n; ++i) {
    // Vertex 0 is the centre, so the rim starts at 1. The modulo closes the fan: with three
    // corners the last triangle joins 3 back to 1.
    const uint32_t a = 1 + i, b = 1 + (i + 1) % n;
    mesh->indices.insert(mesh->indices.end(), {0, b, a, 0, a, b});  // seen from both sides
  }
  mesh->MarkChanged();
  return mesh;
}

bool Inside(const std::vector<Vec2>& poly, Vec2 p) {
  bool in = false;
  // Counts the edges crossed by a ray towards +x; an odd count means inside. j trails i and starts
  // at the last point, so the closing edge is included. Level edges fail the first test, which
  // keeps the division from being by zero.
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
    if ((poly[i].y > p.y) != (poly[j].y > p.y) &&
        p.x < (poly[j].x - poly[i].x) * (p.y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
      in = !in;
  return in;
}

std::shared_ptr<Platform::Ui::Picture> ShapePicture(MarkShape shape) {
  constexpr int kSize = 64;
  const std::vector<Vec2> outline = Outline(shape);
  std::vector<Vec2> rim;
  for (const Vec2& p : outline) rim.push_back(p * 1.18f);
  auto picture = std::make_shared<Platform::Ui::Picture>(kSize, kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      // Pixel centres over [-0.6, 0.6], y up.
      const Vec2 p((x + 0.5f) / kSize * 1.2f - 0.6f, 0.6f - (y + 0.5f) / kSize * 1.2f);
      // The enlarged rim also contains the shape itself, so the shape has to be tested first.
      if (Inside(outline, p)) picture->SetPixel(x, y, {1, 1, 1, 1});
      else if (Inside(rim, p)) picture->SetPixel(x, y, {0.1f, 0.1f, 0.15f, 0.9f});
    }
  picture->MarkChanged();
  return picture;
}

}  // namespace

const MarkMeshes& ColorMarkMeshes() {
  static const MarkMeshes meshes = [] {
    MarkMeshes m;
    // The enum value is the array index, so the shapes must be numbered from 0 without gaps.
    for (int i = 0; i < Selvarin::Game::World::kMarkShapeCount; ++i) m[static_cast<size_t>(i)] = FlatMesh(static_cast<MarkShape>(i));
    return m;
  }();
  return meshes;
}

const MarkPictures& ColorMarkPictures() {
  static const MarkPictures pictures = [] {
    MarkPictures p;
    for (int i = 0; i < Selvarin::Game::World::kMarkShapeCount; ++i)
      p[static_cast<size_t>(i)] = ShapePicture(static_cast<MarkShape>(i));
    return p;
  }();
  return pictures;
}

}  // namespace Content
