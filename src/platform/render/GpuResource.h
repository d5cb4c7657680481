#pragma once
// The back end's copy of a mesh or texture, owned by the asset it mirrors.
#include <cstdint>
#include <memory>

namespace Platform {

/// What the GL back ends hold on the GPU now, to show that a long session does not pile them up.
struct GpuObjectCounts {
  int meshes = 0;    // the world's meshes (a vertex array and two buffers each)
  int textures = 0;  // the world's textures
  int pictures = 0;  // the canvases' pictures
  bool operator==(const GpuObjectCounts&) const = default;
};
/// The live counts, kept by the back ends as they make and free their objects (all zero headless).
GpuObjectCounts& LiveGpuObjects();

class GpuResource {
 public:
  virtual ~GpuResource() = default;
};

/// Where an asset keeps its GPU copy and the version that copy was made from.
struct GpuSlot {
  std::unique_ptr<GpuResource> resource;
  uint64_t version = 0;
};

}  // namespace Platform
