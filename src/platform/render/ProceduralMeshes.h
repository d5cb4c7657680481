#pragma once
// Meshes built in code: the game ships no model files. Every mesh is centred on its origin
// unless noted, faces wind counter-clockwise seen from outside, and uv runs over each face.
#include <memory>
#include <vector>

#include "platform/render/Mesh.h"

namespace Platform::Meshes {

std::shared_ptr<Mesh> Box(const Vec3& size = Vec3(1));
/// A flat rectangle on the xz plane facing +y; uv repeats `uvScale` times over it.
std::shared_ptr<Mesh> Plane(float width = 10, float depth = 10, Vec2 uvScale = Vec2(1));
std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int segments = 16, int rings = 10);
/// Upright, height along y including the rounded ends.
std::shared_ptr<Mesh> Capsule(float radius = 0.5f, float height = 2, int segments = 14);
std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 2, int segments = 16);
/// A box whose edges and corners are rounded with `radius`.
std::shared_ptr<Mesh> RoundedBox(const Vec3& size = Vec3(1), float radius = 0.15f, int steps = 3);
/// A surface of revolution about +y through the (radius, height) points, bottom to top.
std::shared_ptr<Mesh> Lathe(const std::vector<Vec2>& profile, int segments);
/// The character's torso, feet at y 0 and 1 unit tall, with the blend shape "fat".
std::shared_ptr<Mesh> CharacterBody();
/// The character's head, 0.5 across, with the blend shape "fat" (round cheeks).
std::shared_ptr<Mesh> CharacterHead();
/// Area-weighted vertex normals from the triangles (the shader shades flat from the faces).
void ComputeNormals(Mesh& mesh);

}  // namespace Platform::Meshes
