#pragma once
// Materials, pictures and meshes loaded by path ("Materials/Transparent", "Meshes/Sphere" ...).
// Every resource is generated in code on first use and shared after that; content registers
// its own paths next to the built-in ones.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Texture.h"

namespace Platform {

class Resources {
 public:
  using MaterialMaker = std::function<std::shared_ptr<Material>()>;
  using TextureMaker = std::function<std::shared_ptr<Texture>()>;
  using MeshMaker = std::function<std::shared_ptr<Mesh>()>;

  /// Registers (or replaces) the maker of a path; a resource already made is made again.
  static void RegisterMaterial(std::string path, MaterialMaker maker);
  static void RegisterTexture(std::string path, TextureMaker maker);
  static void RegisterMesh(std::string path, MeshMaker maker);

  /// The resource at a path, or null (and a line in the log) when nothing is known there.
  static std::shared_ptr<Material> LoadMaterial(std::string_view path);
  static std::shared_ptr<const Texture> LoadTexture(std::string_view path);
  static std::shared_ptr<const Mesh> LoadMesh(std::string_view path);
};

}  // namespace Platform
