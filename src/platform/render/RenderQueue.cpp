/*
 * Turns the registered mesh renderers, particle systems and trails into sorted draw lists and
 * world-space triangles for one frame. Build culls and sorts the meshes, batches them, then
 * appends shadows, particles and trails, in that order, to one shared vertex list. Batches refer
 * to instances and vertices by index ranges, so until the next Build those two lists may only grow
 * at the end. The lists hold raw mesh, material and texture pointers, so they must not outlive the
 * renderers' resources.
 */
#include "platform/render/RenderQueue.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "platform/core/Object.h"
#include "platform/render/Lighting.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/TrailRenderer.h"

namespace Platform {

namespace {
// Real serials start at 1, which leaves 0 to group the materials without a picture.
uint64_t TextureSerial(const Texture* t) { return t ? t->Serial() : 0; }
}  // namespace

void RenderQueue::Build(const ViewState& view, const CameraPose& pose) {
  opaque.clear();
  transparent.clear();
  instances.clear();
  opaqueBatches.clear();
  transparentBatches.clear();
  unlit.clear();
  shadows.clear();
  effects.clear();
  receivers_.clear();
  casters_.clear();

  const Lighting& light = Lighting::Current();
  // The view volume's six planes (Gribb and Hartmann), normals inward and made unit length.
  const Mat4 clip = view.projection * view.view;
  Vec4 planes[6];
  for (int i = 0; i < 3; ++i) {
    const Vec4 row(clip[0][i], clip[1][i], clip[2][i], clip[3][i]);
    // glm indexes column first, so one row is gathered across four columns. A point is inside when
    // -w <= x <= w, and likewise for y and z, which gives w + row >= 0 and w - row >= 0.
    const Vec4 w(clip[0][3], clip[1][3], clip[2][3], clip[3][3]);
    planes[2 * i] = w + row;
    planes[2 * i + 1] = w - row;
  }
  // Scaling by the normal's length makes each plane yield a distance in world units, comparable
  // with a radius below; the floor avoids dividing by zero.
  for (Vec4& p : planes) p /= std::max(glm::length(Vec3(p)), 1e-12f);
  for (MeshRenderer* r : RenderWorld::Current().renderers.Items()) {
    const Mesh* mesh = r->DrawMesh();
    if (!mesh || mesh->indices.empty() || r->Materials().empty()) continue;
    const Mat4& model = r->GetTransform().LocalToWorld();
    const Aabb bounds = mesh->Bounds().Transformed(model);
    const Vec3 toCentre = bounds.Center() - view.eye;
    const float radius = glm::length(bounds.Size()) * 0.5f;
    const float distance = glm::length(toCentre);
    // Gathered before the culling below, since an object out of view can still throw or catch a
    // shadow that is in view.
    if (r->receiveShadows) receivers_.push_back({bounds});
    if (r->castShadows) casters_.emplace_back(bounds, r->shadowScale);
    // Beyond the fog or wholly outside the view: nothing to see.
    if (distance - radius > light.fogEnd) continue;
    const Vec3 centre = bounds.Center();
    bool outside = false;
    // Tests the sphere around the box: with radius 1, a centre 1.2 behind a plane is dropped and
    // one 0.9 behind is kept. It may keep a mesh that is just out of sight.
    for (const Vec4& p : planes) outside = outside || glm::dot(Vec3(p), centre) + p.w < -radius;
    if (outside) continue;
    // An odd number of negative scales flips the winding: (-1, 1, 1) has determinant -1, while
    // (-1, -1, 1) has +1 and is drawn as usual.
    const bool mirrored = glm::determinant(glm::mat3(model)) < 0;
    for (size_t i = 0; i < r->Materials().size(); ++i) {
      const Material* material = r->Materials()[i].get();
      if (!material) continue;
      DrawItem item{mesh, material, model, mesh->SubmeshAt(i), distance, mirrored};
      (material->transparent ? transparent : opaque).push_back(item);
    }
  }
  // Opaque surfaces meet in the depth buffer whatever their order, so they go in runs of one
  // state each; front to back within a run. Ids, not addresses: the same order every run.
  std::sort(opaque.begin(), opaque.end(), [](const DrawItem& a, const DrawItem& b) {
    // False sorts before true, so lit materials come first. Colour is left out because it travels
    // per instance, and bump strength counts only with a bump map, so neither splits a run
    // needlessly. These fields must cover what Batch compares, or equal items would not end up as
    // neighbours.
    const auto key = [](const DrawItem& d) {
      const Material& m = *d.material;
      return std::tuple(!m.lit, TextureSerial(m.mainTexture.get()), TextureSerial(m.bumpMap.get()),
                        m.bumpMap ? m.bumpStrength : 0.0f, d.mesh->GeometryKey(), d.range.firstIndex, d.range.indexCount,
                        d.mirrored, d.distance);
    };
    return key(a) < key(b);
  });
  // Farthest first, so that nearer surfaces blend over those behind them.
  std::sort(transparent.begin(), transparent.end(),
            [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });
  // Opaque goes first because both calls append to the same instance list.
  Batch(opaque, opaqueBatches);
  Batch(transparent, transparentBatches);

  if (light.shadowStrength > 0 && !casters_.empty()) {
    // All shadows share one batch; casters with no ground below add no vertices, and then no batch
    // is made.
    const auto first = static_cast<uint32_t>(unlit.size());
    for (const auto& [caster, scale] : casters_) AddShadow(caster, scale);
    if (unlit.size() > first) shadows.push_back({nullptr, first, static_cast<uint32_t>(unlit.size()) - first, false});
  }
  AddParticles(pose);
  AddTrails(pose);
  // Effects lie one after another in the triangle list: neighbours that look alike draw at once.
  size_t kept = 0;
  // Compacts in place: `kept` never passes the batch being read. Ranges {0, 12} and {12, 6} with
  // the same look become {0, 18}.
  for (const UnlitBatch& b : effects) {
    if (kept > 0) {
      UnlitBatch& last = effects[kept - 1];
      if (last.texture == b.texture && last.additive == b.additive && last.first + last.count == b.first) {
        last.count += b.count;
        continue;
      }
    }
    effects[kept++] = b;
  }
  effects.resize(kept);
}

// Neighbours that differ only in place and colour join one batch.
void RenderQueue::Batch(const std::vector<DrawItem>& items, std::vector<DrawBatch>& batches) {
  // Every item adds an instance, whether or not it joins a batch, so a batch's copies stay
  // contiguous. Items A, A, B, A give ranges {0, 2}, {2, 1} and {3, 1}.
  for (const DrawItem& d : items) {
    const auto index = static_cast<uint32_t>(instances.size());
    instances.push_back({d.model, d.material->color});
    if (!batches.empty()) {
      DrawBatch& last = batches.back();
      const Material& a = *last.material;
      const Material& b = *d.material;
      if ((last.mesh == d.mesh || last.mesh->GeometryKey() == d.mesh->GeometryKey()) && last.range.firstIndex == d.range.firstIndex &&
          last.range.indexCount == d.range.indexCount && last.mirrored == d.mirrored && a.lit == b.lit &&
          a.mainTexture == b.mainTexture && a.bumpMap == b.bumpMap && (!a.bumpMap || a.bumpStrength == b.bumpStrength)) {
        ++last.count;
        continue;
      }
    }
    batches.push_back({d.mesh, d.material, d.range, d.mirrored, index, 1});
  }
}

// `right` and `up` are half extents, so the quad is twice as wide and high. It adds six vertices,
// as the list has no indices.
void RenderQueue::AddQuad(const Vec3& c, const Vec3& right, const Vec3& up, const Color& color) {
  const UnlitVertex a{c - right - up, {0, 0}, color}, b{c + right - up, {1, 0}, color};
  const UnlitVertex d{c + right + up, {1, 1}, color}, e{c - right + up, {0, 1}, color};
  unlit.insert(unlit.end(), {a, b, d, a, d, e});
}

// A soft dark disc on the highest receiver top below the caster, fainter the higher it floats.
void RenderQueue::AddShadow(const Aabb& caster, float scale) {
  const Vec3 c = caster.Center();
  float ground = -1e9f;
  for (const Receiver& r : receivers_) {
    const Aabb& b = r.bounds;
    if (c.x < b.min.x || c.x > b.max.x || c.z < b.min.z || c.z > b.max.z) continue;
    // The small tolerance still accepts ground that the caster sinks into slightly. With the
    // caster's bottom at 2 and tops at 0, 1.5 and 3, the shadow lands on 1.5.
    if (b.max.y <= caster.min.y + 0.05f && b.max.y > ground) ground = b.max.y;
  }
  if (ground < -1e8f) return;
  const float height = std::max(0.0f, caster.min.y - ground);
  // At height 2 the shadow has half its strength and 1.3 times its radius; from height 4 up there
  // is none.
  const float fade = std::clamp(1.0f - height / 4.0f, 0.0f, 1.0f);
  if (fade <= 0) return;
  const float radius = 0.55f * std::max(caster.Size().x, caster.Size().z) * scale * (1 + height * 0.15f);
  const Color color(0, 0, 0, Lighting::Current().shadowStrength * fade);
  // Lifted a little so that it does not fight the ground in the depth buffer.
  AddQuad(Vec3(c.x, ground + 0.015f, c.z), Vec3(radius, 0, 0), Vec3(0, 0, radius), color);
}

void RenderQueue::AddParticles(const CameraPose& pose) {
  const Vec3 right = pose.rotation * kRight, up = pose.rotation * kUp;
  for (ParticleSystem* ps : RenderWorld::Current().particles.Items()) {
    if (ps->Particles().empty()) continue;
    const auto first = static_cast<uint32_t>(unlit.size());
    for (const Particle& p : ps->Particles()) {
      const float life = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
      // Size 0.3 with an end factor of 0.2 is 0.18 across at half life, so `half` is 0.09.
      const float half = 0.5f * p.size * (1 + (ps->endSizeFactor - 1) * life);
      const Color color = p.color * glm::mix(Color(1), ps->endColor, life);
      const float s = std::sin(p.spin), co = std::cos(p.spin);
      // Turning both camera axes by the same angle spins the quad while it keeps facing the
      // camera.
      AddQuad(p.position, (right * co + up * s) * half, (up * co - right * s) * half, color);
    }
    const Texture* texture = ps->material ? ps->material->mainTexture.get() : nullptr;
    effects.push_back({texture, first, static_cast<uint32_t>(unlit.size()) - first, ps->additive});
  }
}

void RenderQueue::AddTrails(const CameraPose& pose) {
  for (TrailRenderer* tr : RenderWorld::Current().trails.Items()) {
    const auto& pts = tr->Points();
    if (pts.size() < 2) continue;
    const auto first = static_cast<uint32_t>(unlit.size());
    const double newest = pts.back().time;
    auto sideAt = [&](size_t i) {
      // The direction spans both neighbours, or one at the ends. Adjoining segments get the same
      // side at their shared point, so the ribbon has no gaps.
      const Vec3 dir = pts[std::min(i + 1, pts.size() - 1)].position - pts[i > 0 ? i - 1 : 0].position;
      Vec3 side = glm::cross(dir, pose.position - pts[i].position);
      const float len = glm::length(side);
      // Coinciding points, or a trail seen end on, have no usable side; zero narrows the ribbon
      // there instead of producing NaN.
      return len > 1e-6f ? side / len : Vec3(0);
    };
    auto ageOf = [&](size_t i) {
      // Age is measured from the newest point, not the clock, so that end always has the start
      // width and colour.
      return std::clamp(static_cast<float>((newest - pts[i].time) / std::max(1e-3f, tr->time)), 0.0f, 1.0f);
    };
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
      const float a0 = ageOf(i), a1 = ageOf(i + 1);
      const Vec3 s0 = sideAt(i) * (0.5f * glm::mix(tr->startWidth, tr->endWidth, a0));
      const Vec3 s1 = sideAt(i + 1) * (0.5f * glm::mix(tr->startWidth, tr->endWidth, a1));
      const Color c0 = glm::mix(tr->startColor, tr->endColor, a0), c1 = glm::mix(tr->startColor, tr->endColor, a1);
      const UnlitVertex p{pts[i].position - s0, {0.5f, 0.5f}, c0}, q{pts[i].position + s0, {0.5f, 0.5f}, c0};
      const UnlitVertex r{pts[i + 1].position + s1, {0.5f, 0.5f}, c1}, t{pts[i + 1].position - s1, {0.5f, 0.5f}, c1};
      unlit.insert(unlit.end(), {p, q, r, p, r, t});
    }
    // Sampled at the disc's centre: a solid ribbon.
    effects.push_back({nullptr, first, static_cast<uint32_t>(unlit.size()) - first, false});
  }
}

}  // namespace Platform
