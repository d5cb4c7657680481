#pragma once
// One frame's drawing, worked out on the CPU without any GPU call: the visible meshes split
// into opaque and transparent lists, and the blob shadows, particles and trails turned into
// camera-facing triangles. The GL back end submits it; benchmarks time it headless.
#include <vector>

#include "platform/core/View.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace Platform {

struct DrawItem {
  const Mesh* mesh = nullptr;
  const Material* material = nullptr;
  Mat4 model{1};
  Submesh range;
  float distance = 0;       // from the eye, for sorting
  bool mirrored = false;    // negative scale: the faces wind the other way
};

/// What one drawn copy of a mesh needs of its own: where it stands and its material's colour.
struct Instance {
  Mat4 model{1};
  Color tint{1};
};

/// Copies of one mesh range that share everything but their place and colour, drawn at once:
/// instances[firstInstance, firstInstance + count) of the queue.
struct DrawBatch {
  const Mesh* mesh = nullptr;
  const Material* material = nullptr;  // the first copy's: its pictures, bump and lighting
  Submesh range;
  bool mirrored = false;
  uint32_t firstInstance = 0;
  uint32_t count = 0;
};

struct UnlitVertex {
  Vec3 position{0};
  Vec2 uv{0};
  Color color{1};
};

/// A run of unlit triangles sharing one picture and blend mode.
struct UnlitBatch {
  const Texture* texture = nullptr;  // null: the soft disc
  uint32_t first = 0;
  uint32_t count = 0;
  bool additive = false;
};

class RenderQueue {
 public:
  /// Collects everything registered in the render world as seen from `pose` through `view`.
  void Build(const ViewState& view, const CameraPose& pose);

  std::vector<DrawItem> opaque;       // by shader, pictures and mesh, then front to back
  std::vector<DrawItem> transparent;  // back to front
  std::vector<Instance> instances;    // of opaque, then of transparent, in their order
  std::vector<DrawBatch> opaqueBatches;
  std::vector<DrawBatch> transparentBatches;  // neighbours only: the order stays back to front
  std::vector<UnlitVertex> unlit;     // triangle list
  std::vector<UnlitBatch> shadows;    // drawn after the opaque world
  std::vector<UnlitBatch> effects;    // particles and trails, after the transparent world

 private:
  struct Receiver {
    Aabb bounds;
  };
  void Batch(const std::vector<DrawItem>& items, std::vector<DrawBatch>& batches);
  void AddShadow(const Aabb& caster, float scale);
  void AddQuad(const Vec3& centre, const Vec3& right, const Vec3& up, const Color& color);
  void AddParticles(const CameraPose& pose);
  void AddTrails(const CameraPose& pose);
  std::vector<Receiver> receivers_;
  std::vector<std::pair<Aabb, float>> casters_;
};

}  // namespace Platform
