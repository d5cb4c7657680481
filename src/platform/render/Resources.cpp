/*
 * Keeps a maker function for each path and caches what it returns, with one shelf for each of the
 * three resource kinds. A load looks in the cache first, and only on a miss runs the maker and
 * stores the result, so later loads of that path share one object. The shelves sit in a single
 * library built on first use, whose constructor registers the built-in paths before any caller
 * reaches it.
 */
#include "platform/render/Resources.h"

#include <map>

#include "platform/core/Log.h"
#include "platform/render/ProceduralMeshes.h"
#include "platform/render/ProceduralTextures.h"

namespace Platform {

namespace {

template <class T>
struct Shelf {
  // The transparent std::less<> lets find take a string_view without building a std::string for
  // each lookup.
  std::map<std::string, std::function<std::shared_ptr<T>()>, std::less<>> makers;
  std::map<std::string, std::shared_ptr<T>, std::less<>> made;

  std::shared_ptr<T> Load(std::string_view path, const char* kind) {
    if (auto it = made.find(path); it != made.end()) return it->second;
    auto maker = makers.find(path);
    if (maker == makers.end()) {
      Debug::Log("Resources: there is no {} at \"{}\"", kind, path);
      return nullptr;
    }
    // The maker runs before anything is stored, so if it throws, nothing is cached and the next
    // load tries again. A null result is stored like any other and is returned until the path is
    // registered anew.
    auto value = maker->second();
    made.emplace(std::string(path), value);
    return value;
  }
  void Register(std::string path, std::function<std::shared_ptr<T>()> maker) {
    // Dropping the cached object makes the next Load run the new maker; holders of the old object
    // keep it through their shared_ptr. This comes first because the next line moves from path.
    made.erase(path);
    makers[std::move(path)] = std::move(maker);
  }
};

struct Library {
  Shelf<Material> materials;
  Shelf<Texture> textures;
  Shelf<Mesh> meshes;

  Library() {
    textures.Register("Textures/White", [] { return Textures::Solid(Vec4(1)); });
    textures.Register("Textures/SoftDisc", [] { return Textures::SoftDisc(64); });
    textures.Register("Textures/Checker", [] { return Textures::Checker(Vec4(1), Vec4(0.9f, 0.9f, 0.9f, 1)); });
    textures.Register("Textures/Bumps", [] { return Textures::Bumps(); });
    materials.Register("Materials/Default", [] { return std::make_shared<Material>("Default"); });
    materials.Register("Materials/Transparent", [] {
      return std::make_shared<Material>("Transparent", Color(0.85f, 0.92f, 1.0f, 0.3f), true);
    });
    meshes.Register("Meshes/Box", [] { return Meshes::Box(); });
    meshes.Register("Meshes/Plane", [] { return Meshes::Plane(); });
    meshes.Register("Meshes/Sphere", [] { return Meshes::Sphere(); });
    meshes.Register("Meshes/Capsule", [] { return Meshes::Capsule(); });
    meshes.Register("Meshes/Cylinder", [] { return Meshes::Cylinder(); });
    meshes.Register("Meshes/RoundedBox", [] { return Meshes::RoundedBox(); });
    meshes.Register("Meshes/CharacterBody", [] { return Meshes::CharacterBody(); });
    meshes.Register("Meshes/CharacterHead", [] { return Meshes::CharacterHead(); });
  }
};

Library& Lib() {
  // Built on the first call, so registering works even from another file's static initialiser.
  static Library library;
  return library;
}

}  // namespace

void Resources::RegisterMaterial(std::string path, MaterialMaker maker) {
  Lib().materials.Register(std::move(path), std::move(maker));
}
void Resources::RegisterTexture(std::string path, TextureMaker maker) {
  Lib().textures.Register(std::move(path), std::move(maker));
}
void Resources::RegisterMesh(std::string path, MeshMaker maker) { Lib().meshes.Register(std::move(path), std::move(maker)); }

std::shared_ptr<Material> Resources::LoadMaterial(std::string_view path) { return Lib().materials.Load(path, "material"); }
std::shared_ptr<const Texture> Resources::LoadTexture(std::string_view path) {
  return Lib().textures.Load(path, "picture");
}
std::shared_ptr<const Mesh> Resources::LoadMesh(std::string_view path) { return Lib().meshes.Load(path, "mesh"); }

}  // namespace Platform
