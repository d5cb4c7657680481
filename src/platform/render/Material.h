#pragma once
// How a surface looks: the colour "_Color", the picture "_MainTex" and the normal map "_BumpMap",
// opaque or transparent.
#include <memory>
#include <string>
#include <string_view>

#include "platform/render/Mesh.h"
#include "platform/render/Texture.h"

namespace Platform {

class Material {
 public:
  explicit Material(std::string name = "Material", const Color& color = Color(1), bool transparent = false);

  const std::string& Name() const { return name_; }
  /// True for "_Color", "_MainTex" and "_BumpMap".
  static bool HasProperty(std::string_view property);
  /// Colour property by name; throws std::invalid_argument for a name that is not a colour.
  void SetColor(std::string_view property, const Color& color);
  Color GetColor(std::string_view property) const;
  /// Texture property by name ("_MainTex", "_BumpMap"); null clears it.
  void SetTexture(std::string_view property, std::shared_ptr<const Texture> texture);
  const std::shared_ptr<const Texture>& GetTexture(std::string_view property) const;
  /// A separate copy that can change without touching this one.
  std::shared_ptr<Material> Clone() const;

  // The same properties without a name look-up, for code that runs every frame.
  Color color;
  std::shared_ptr<const Texture> mainTexture;
  std::shared_ptr<const Texture> bumpMap;
  float bumpStrength = 0.6f;
  bool transparent;  // blended, drawn after the opaque world, back to front
  bool lit = true;   // false: colour and texture only, no light or fog

 private:
  std::shared_ptr<const Texture>& TextureSlot(std::string_view property);
  std::string name_;
};

}  // namespace Platform
