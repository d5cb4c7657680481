#pragma once
// The dressable parts of a character model: body and head meshes for the fat shape, the heads it
// can wear, its attachment points, material slots and hammers. The model template fills it in.
#include <array>
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Templates.h"
#include "platform/render/Material.h"
#include "platform/render/Texture.h"

namespace Platform {
class DeformableMesh;
class Object;
}  // namespace Platform

namespace Selvarin::Game::Character {

enum class HeadPosition { InHeadPlace = 0, InHips = 1 };

/// One selectable head of a model.
struct HeadDetail {
  int headLocation = 0;  // 1 to 26, the head shop item's model location
  bool useHead = true;
  Platform::TemplateId headTemplate;
  HeadPosition headPosition = HeadPosition::InHeadPlace;
  bool useTexture = false;  // the head brings its own body look
  std::shared_ptr<const Platform::Texture> characterTexture;
  std::shared_ptr<const Platform::Texture> characterNormal;
  Platform::Color dustColor{1};
  int characterColorId = -1;  // colour that goes with the head, -1 any
  bool useDumbbellTexture = false;
  std::shared_ptr<const Platform::Texture> dumbbellTexture;
};

/// Material slots of the body: the model's parts share these materials.
enum BodyMaterialSlot : size_t { kBodySlot = 0, kSecondarySlot = 1, kGloveSlot = 2, kStickerSlot = 3 };

class CharacterParts final : public Platform::Component {
 public:
  /// Blend shape 0 of the body, and of the worn head when it has one, to `value` (0..100).
  void SetFattiness(float value);
  /// Weight of the body's fat shape.
  float GetFattiness() const;
  /// With hammers: back hammers away, that hand's hammer out.
  void ActivateLeftHammer();
  void ActivateRightHammer();
  void DeactivateHandHammers();
  void DeactivateBackHammers();
  /// Hand hammers away (with hammers), then both back hammers shown.
  void ActivateBackHammers();
  /// The shared material of a body slot; an empty slot throws.
  Platform::Material& BodyMaterial(size_t slot) const;

  Platform::Ref<Platform::DeformableMesh> bodyMesh;
  Platform::Ref<Platform::DeformableMesh> headMesh;  // set when a head object is worn
  std::vector<HeadDetail> headDetails;
  Platform::Ref<Platform::Object> headSpawnLocationHead, headSpawnLocationHips;
  Platform::Ref<Platform::Object> rightFeast, leftFeast, hips, spine, leftTrail, rightTrail, emojiPlace;
  bool useHammer = false;
  Platform::Ref<Platform::Object> leftHammer, rightHammer, backHammer1, backHammer2;
  bool haveSticker = true;
  std::array<std::shared_ptr<Platform::Material>, 4> bodyMaterials;
  /// The model's own hair, hidden when a head is worn on the head place.
  Platform::Ref<Platform::Object> defaultHair;

 private:
  static void Show(const Platform::Ref<Platform::Object>& o, bool visible);
};

}  // namespace Selvarin::Game::Character
