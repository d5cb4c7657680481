#pragma once
// Draws a mesh with one material per sub-mesh, and casts a soft blob shadow.
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace Platform {

class MeshRenderer : public Component {
 public:
  MeshRenderer() = default;
  MeshRenderer(std::shared_ptr<const Mesh> mesh, std::shared_ptr<Material> material);

  void SetMesh(std::shared_ptr<const Mesh> mesh) { mesh_ = std::move(mesh); }
  const std::shared_ptr<const Mesh>& GetMesh() const { return mesh_; }
  /// The mesh to draw this frame (deformed meshes override it).
  virtual const Mesh* DrawMesh() const { return mesh_.get(); }

  /// The first material slot (shared with whoever else uses it).
  const std::shared_ptr<Material>& GetSharedMaterial() const;
  /// Replaces slot 0, or sets it when there is none.
  void SetMaterial(std::shared_ptr<Material> material);
  /// A copy of slot `i` owned by this renderer, made on first call, so changes stay local.
  Material& GetMaterialInstance(size_t i = 0);
  std::vector<std::shared_ptr<Material>>& Materials() { return materials_; }
  const std::vector<std::shared_ptr<Material>>& Materials() const { return materials_; }

  /// World box around the drawn mesh.
  Aabb WorldBounds() const;

  bool castShadows = true;      // a blob shadow on the receiver below
  bool receiveShadows = false;  // blob shadows land on this renderer's top
  float shadowScale = 1;        // size of the blob against the renderer's footprint

  int renderSlot = -1;  // the back end's list position, -1 while not drawn

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::shared_ptr<const Mesh> mesh_;
  std::vector<std::shared_ptr<Material>> materials_;
  std::vector<bool> instanced_;
};

/// A mesh renderer whose blend shapes are weighted 0..100, like a skinned mesh's.
class DeformableMesh : public MeshRenderer {
 public:
  DeformableMesh() = default;
  DeformableMesh(std::shared_ptr<const Mesh> mesh, std::shared_ptr<Material> material);

  size_t BlendShapeCount() const;
  /// Weight of blend shape `i`, clamped to 0..100; throws std::out_of_range for a bad index.
  void SetBlendShapeWeight(size_t i, float weight);
  float GetBlendShapeWeight(size_t i) const;
  const Mesh* DrawMesh() const override;

 private:
  void Rebuild() const;
  std::vector<float> weights_;
  mutable std::shared_ptr<Mesh> deformed_;
  mutable const Mesh* deformedFrom_ = nullptr;
  mutable bool dirty_ = true;
};

}  // namespace Platform
