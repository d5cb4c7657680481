/*
 * Keeps a mesh's bounds, version and geometry key in step with its vertex and index arrays. An
 * edit has to end in MarkChanged, which recomputes the bounds and raises the version that the
 * cached key and the GPU copy are checked against.
 */
#include "platform/render/Mesh.h"

#include <algorithm>
#include <limits>

namespace Platform {


bool Aabb::Contains(const Vec3& p) const {
  return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
}

Aabb Aabb::Transformed(const Mat4& m) const {
  // Arvo's method: the extents of the rotated box come from the absolute matrix.
  const Vec3 c = Vec3(m * Vec4(Center(), 1));
  // With half extents (1, 2, 3) and a quarter turn about z, r becomes (2, 1, 3).
  const Vec3 e = Size() * 0.5f;
  Vec3 r(0);
  for (int col = 0; col < 3; ++col)
    for (int row = 0; row < 3; ++row) r[row] += std::abs(m[col][row]) * e[col];
  return {c - r, c + r};
}

void Mesh::MarkChanged() {
  ++version_;
  if (vertices.empty()) {
    bounds_ = {};
    return;
  }
  // Starting from opposite extremes lets the first vertex set both corners.
  Vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
  for (const Vertex& v : vertices) {
    lo = glm::min(lo, v.position);
    hi = glm::max(hi, v.position);
  }
  bounds_ = {lo, hi};
}

uint64_t Mesh::GeometryKey() const {
  if (geometryKeyVersion_ == version_) return geometryKey_;
  uint64_t h = 14695981039346656037ull;  // FNV-1a
  auto mix = [&h](const void* data, size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 1099511628211ull;
  };
  const uint64_t counts[3] = {vertices.size(), indices.size(), submeshes.size()};
  mix(counts, sizeof counts);
  mix(vertices.data(), vertices.size() * sizeof(Vertex));
  mix(indices.data(), indices.size() * sizeof(uint32_t));
  mix(submeshes.data(), submeshes.size() * sizeof(Submesh));
  geometryKey_ = h;
  geometryKeyVersion_ = version_;
  return h;
}

int Mesh::BlendShapeIndex(std::string_view name) const {
  for (size_t i = 0; i < blendShapes.size(); ++i)
    if (blendShapes[i].name == name) return static_cast<int>(i);
  return -1;
}

// Without submeshes the whole index list is one range; an index past the end gets the last
// submesh.
Submesh Mesh::SubmeshAt(size_t i) const {
  if (submeshes.empty()) return {0, static_cast<uint32_t>(indices.size())};
  return submeshes[std::min(i, submeshes.size() - 1)];
}

// `other` must be a different mesh, as its vertices are read while this list grows. Indices shift
// by the old vertex count: with 24 vertices here, index 3 becomes 27. The inverse transpose keeps
// normals perpendicular under uneven scale and needs an invertible matrix.
void Mesh::Append(const Mesh& other, const Mat4& m, const Color& tint) {
  const auto base = static_cast<uint32_t>(vertices.size());
  const glm::mat3 n = glm::transpose(glm::inverse(glm::mat3(m)));
  for (Vertex v : other.vertices) {
    v.position = Vec3(m * Vec4(v.position, 1));
    v.normal = glm::normalize(n * v.normal);
    v.color *= tint;
    vertices.push_back(v);
  }
  for (uint32_t i : other.indices) indices.push_back(base + i);
  MarkChanged();
}

void Mesh::SetVertexColor(const Color& c) {
  for (Vertex& v : vertices) v.color = c;
  MarkChanged();
}

}  // namespace Platform
