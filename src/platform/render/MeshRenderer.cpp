/*
 * Holds the mesh and material slots of a drawn object, lists it in the shared RenderWorld while it
 * is enabled, and blends deformable meshes on demand. DrawMesh links the two classes: WorldBounds
 * calls it, and DeformableMesh answers with the plain source or with its blended copy.
 * SetBlendShapeWeight just stores the weight and marks that copy dirty, so several changes before
 * the next DrawMesh cost one rebuild. The flags in instanced_ run parallel to materials_ and
 * record which slots hold a private clone.
 */
#include "platform/render/MeshRenderer.h"

#include <algorithm>
#include <stdexcept>

#include <fmt/format.h>

#include "platform/core/Object.h"
#include "platform/render/Lighting.h"
#include "platform/render/RenderWorld.h"

namespace Platform {

RenderWorld& RenderWorld::Current() {
  static RenderWorld world;
  return world;
}

Lighting& Lighting::Current() {
  static Lighting lighting;
  return lighting;
}

MeshRenderer::MeshRenderer(std::shared_ptr<const Mesh> mesh, std::shared_ptr<Material> material)
    : mesh_(std::move(mesh)) {
  if (material) SetMaterial(std::move(material));
}

const std::shared_ptr<Material>& MeshRenderer::GetSharedMaterial() const {
  static const std::shared_ptr<Material> none;
  return materials_.empty() ? none : materials_.front();
}

void MeshRenderer::SetMaterial(std::shared_ptr<Material> material) {
  if (materials_.empty()) {
    materials_.push_back(std::move(material));
    instanced_.push_back(false);
  } else {
    materials_[0] = std::move(material);
    // Slots filled through Materials() can leave instanced_ empty, so its size is checked first.
    // Clearing the flag makes the next GetMaterialInstance clone the new material rather than hand
    // out the shared one.
    if (!instanced_.empty()) instanced_[0] = false;
  }
}

Material& MeshRenderer::GetMaterialInstance(size_t i) {
  if (i >= materials_.size() || !materials_[i])
    throw std::out_of_range(fmt::format("{} has no material in slot {}", GetObject().Name(), i));
  instanced_.resize(materials_.size(), false);
  if (!instanced_[i]) {
    materials_[i] = materials_[i]->Clone();
    instanced_[i] = true;
  }
  return *materials_[i];
}

Aabb MeshRenderer::WorldBounds() const {
  const Mesh* mesh = DrawMesh();
  const Vec3 p = GetTransform().Position();
  // Without a mesh the box shrinks to a point at the object's position, not at the world origin.
  if (!mesh) return {p, p};
  return mesh->Bounds().Transformed(GetTransform().LocalToWorld());
}

void MeshRenderer::OnEnable() { RenderWorld::Current().renderers.Add(*this, renderSlot); }
void MeshRenderer::OnDisable() { RenderWorld::Current().renderers.Remove(renderSlot); }

DeformableMesh::DeformableMesh(std::shared_ptr<const Mesh> mesh, std::shared_ptr<Material> material)
    : MeshRenderer(std::move(mesh), std::move(material)) {}

size_t DeformableMesh::BlendShapeCount() const { return GetMesh() ? GetMesh()->blendShapes.size() : 0; }

void DeformableMesh::SetBlendShapeWeight(size_t i, float weight) {
  if (i >= BlendShapeCount())
    throw std::out_of_range(fmt::format("{}: there is no blend shape {} (the mesh has {})", GetObject().Name(), i,
                                        BlendShapeCount()));
  weights_.resize(BlendShapeCount(), 0.0f);
  const float w = std::clamp(weight, 0.0f, 100.0f);
  if (weights_[i] != w) {
    weights_[i] = w;
    dirty_ = true;
  }
}

float DeformableMesh::GetBlendShapeWeight(size_t i) const {
  if (i >= BlendShapeCount())
    throw std::out_of_range(fmt::format("{}: there is no blend shape {}", GetObject().Name(), i));
  // weights_ stays short until the first set, and an unset shape counts as 0.
  return i < weights_.size() ? weights_[i] : 0.0f;
}

const Mesh* DeformableMesh::DrawMesh() const {
  const Mesh* source = GetMesh().get();
  if (!source) return nullptr;
  const bool anyWeight = std::any_of(weights_.begin(), weights_.end(), [](float w) { return w > 0; });
  if (!anyWeight) return source;
  if (dirty_ || deformedFrom_ != source) Rebuild();
  return deformed_.get();
}

// Only on a change of weight: the deformed copy is reused, so nothing is allocated per frame.
void DeformableMesh::Rebuild() const {
  const Mesh& source = *GetMesh();
  // Indices and sub-meshes do not depend on the weights, so they are copied again only for a new
  // source.
  if (!deformed_ || deformedFrom_ != &source) {
    deformed_ = std::make_shared<Mesh>(source.Name() + " (deformed)");
    deformed_->indices = source.indices;
    deformed_->submeshes = source.submeshes;
    deformedFrom_ = &source;
  }
  // Starting from the source's vertices keeps deltas from piling up over rebuilds. At weight 50, w
  // is 0.5 and a delta of 0.2 moves the vertex by 0.1.
  deformed_->vertices = source.vertices;
  for (size_t s = 0; s < weights_.size() && s < source.blendShapes.size(); ++s) {
    const float w = weights_[s] / 100.0f;
    if (w <= 0) continue;
    const BlendShape& shape = source.blendShapes[s];
    const size_t n = std::min(deformed_->vertices.size(), shape.positionDeltas.size());
    for (size_t v = 0; v < n; ++v) {
      deformed_->vertices[v].position += shape.positionDeltas[v] * w;
      if (v < shape.normalDeltas.size()) deformed_->vertices[v].normal += shape.normalDeltas[v] * w;
    }
  }
  deformed_->MarkChanged();
  dirty_ = false;
}

}  // namespace Platform
