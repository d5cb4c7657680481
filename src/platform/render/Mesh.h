#pragma once
// Triangle meshes with optional blend shapes and sub-meshes (one per material slot).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/GpuResource.h"

namespace Platform {

using Color = Vec4;

/// Axis-aligned box in world or local space.
struct Aabb {
  Vec3 min{0};
  Vec3 max{0};

  Vec3 Center() const { return (min + max) * 0.5f; }
  Vec3 Size() const { return max - min; }
  bool Contains(const Vec3& p) const;
  /// The box around this box moved by a transform matrix.
  Aabb Transformed(const Mat4& m) const;
};

struct Vertex {
  Vec3 position{0};
  Vec3 normal{0, 1, 0};
  Vec2 uv{0};
  Color color{1};
};

/// Per-vertex offsets applied in proportion to a weight of 0..100.
struct BlendShape {
  std::string name;
  std::vector<Vec3> positionDeltas;
  std::vector<Vec3> normalDeltas;
};

/// A range of indices drawn with one material.
struct Submesh {
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
};

class Mesh {
 public:
  explicit Mesh(std::string name = "Mesh") : name_(std::move(name)) {}

  const std::string& Name() const { return name_; }
  /// Recomputes the bounds and tells back ends to upload again; call after editing the data.
  void MarkChanged();
  uint64_t Version() const { return version_; }
  /// A hash of the vertices, indices and sub-meshes: meshes built alike draw as one batch.
  uint64_t GeometryKey() const;
  const Aabb& Bounds() const { return bounds_; }
  /// Index of the blend shape with this name, or -1.
  int BlendShapeIndex(std::string_view name) const;
  /// The whole mesh when no sub-meshes were declared.
  Submesh SubmeshAt(size_t i) const;
  size_t SubmeshCount() const { return submeshes.empty() ? 1 : submeshes.size(); }
  /// Appends another mesh moved by `m` (used to build compound shapes).
  void Append(const Mesh& other, const Mat4& m = Mat4(1), const Color& tint = Color(1));
  /// Paints every vertex.
  void SetVertexColor(const Color& c);

  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<BlendShape> blendShapes;
  std::vector<Submesh> submeshes;
  mutable GpuSlot gpu;

 private:
  std::string name_;
  Aabb bounds_;
  uint64_t version_ = 1;
  mutable uint64_t geometryKey_ = 0;
  mutable uint64_t geometryKeyVersion_ = 0;
};

}  // namespace Platform
