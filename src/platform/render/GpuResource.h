#pragma once
// The back end's copy of a mesh or texture, owned by the asset it mirrors.
#include <cstdint>
#include <memory>

namespace Platform {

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
