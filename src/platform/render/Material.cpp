/*
 * Gives access to a material's colour and textures by property name, on top of the public fields
 * that hold them. An unknown name throws with the material's own name in the message.
 */
#include "platform/render/Material.h"

#include <stdexcept>

#include <fmt/format.h>

namespace Platform {

Material::Material(std::string name, const Color& c, bool isTransparent)
    : color(c), transparent(isTransparent), name_(std::move(name)) {}

bool Material::HasProperty(std::string_view p) { return p == "_Color" || p == "_MainTex" || p == "_BumpMap"; }

void Material::SetColor(std::string_view property, const Color& c) {
  if (property != "_Color")
    throw std::invalid_argument(fmt::format("material \"{}\" has no colour property \"{}\"", name_, property));
  color = c;
}

Color Material::GetColor(std::string_view property) const {
  if (property != "_Color")
    throw std::invalid_argument(fmt::format("material \"{}\" has no colour property \"{}\"", name_, property));
  return color;
}

// The one place that maps texture names to fields, shared by SetTexture and GetTexture.
std::shared_ptr<const Texture>& Material::TextureSlot(std::string_view property) {
  if (property == "_MainTex") return mainTexture;
  if (property == "_BumpMap") return bumpMap;
  throw std::invalid_argument(fmt::format("material \"{}\" has no texture property \"{}\"", name_, property));
}

void Material::SetTexture(std::string_view property, std::shared_ptr<const Texture> texture) {
  TextureSlot(property) = std::move(texture);
}

const std::shared_ptr<const Texture>& Material::GetTexture(std::string_view property) const {
  // The look-up changes nothing, and the slot leaves as a const reference, so dropping const here
  // stays invisible to callers.
  return const_cast<Material*>(this)->TextureSlot(property);
}

// Textures are shared with the original, not duplicated. Cloning a clone adds the suffix a second
// time.
std::shared_ptr<Material> Material::Clone() const {
  auto copy = std::make_shared<Material>(*this);
  copy->name_ = name_ + " (Instance)";
  return copy;
}

}  // namespace Platform
