/*
 * Turns a character's record into a dressed model. OnCreate copies the theme's palette, so it has
 * to run before LoadCharacter, which spawns the model, hands its parts to the hub, settles the
 * palette colour and then applies sticker, head and hammers. The colour ids it writes into the
 * hub's record are what the dumbbell detector later compares against. The player's head and
 * sticker come from the shop selection, an opponent's head from the caller and its sticker from a
 * random draw.
 */
#include "characters/CharacterLoader.h"

#include <charconv>
#include <stdexcept>
#include <string>

#include "characters/CharacterGameLogic.h"
#include "characters/CharacterParts.h"
#include "persistence/MainDataService.h"
#include "persistence/ShopDataService.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Resources.h"
#include "util/GameUtility.h"

namespace Selvarin::Game::Character {

using Database::ShopDataService;
using Database::Tables::ShopItemType;
using Platform::Object;
using Platform::Transform;

namespace {

Transform& FirstChild(Transform& t, const char* what) {
  if (t.ChildCount() == 0) throw std::logic_error(std::string("The character has no ") + what);
  return *t.Child(0);
}

// The whole text has to be a number: "07" gives 7, while "7a", " 7" and an empty text throw,
// because from_chars skips no blanks and must stop exactly at the end.
int ParseHeadLocation(const std::string& text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size())
    throw std::invalid_argument("The selected head's model location \"" + text + "\" is not a number");
  return value;
}

}  // namespace

void CharacterLoader::OnCreate() { _colors = Database::MainDataService::GetInstance(0).GetGameTheme().characterColors; }

// For the player `headLocation` is ignored and replaced by the shop selection; only opponents use
// the value passed in.
void CharacterLoader::LoadCharacter(bool isAi, int colorId, int headLocation) {
  if (!CharacterGameLogic) throw std::logic_error("LoadCharacter before the character's record was set");
  auto& hub = *CharacterGameLogic;
  auto& record = hub.CharacterInGameData();

  Transform& holder = FirstChild(FirstChild(GetTransform(), "body"), "model holder");
  Object& model = Platform::Templates::Instantiate(character, &holder, holder.Position(), holder.Rotation());
  auto* parts = model.GetComponent<CharacterParts>();
  if (!parts || !parts->bodyMesh)
    throw std::logic_error("The character model \"" + Platform::Templates::NameOf(character) +
                           "\" has no dressed CharacterParts");
  // Published before any dressing, so the hub's other components reach the body through this
  // pointer.
  hub.CharacterParts = parts;

  // Checked first because the player's fallback to colour 0 needs at least one entry.
  if (_colors.empty()) throw std::out_of_range("The theme has no character colours");
  if (!isAi && (colorId < 0 || colorId >= static_cast<int>(_colors.size()))) {
    // A colour bought under an older palette: the player races in the first colour instead.
    Platform::Debug::LogError("The selected colour " + std::to_string(colorId) + " is outside the theme's " +
                              std::to_string(_colors.size()) + " colours; the player wears colour 0");
    colorId = 0;
  }
  // Only an opponent can still fail here: with 6 colours, id 8 becomes 0 for the player but throws
  // for an opponent.
  if (colorId < 0 || colorId >= static_cast<int>(_colors.size()))
    throw std::out_of_range("Character colour " + std::to_string(colorId) + " is outside the theme's " +
                            std::to_string(_colors.size()) + " colours");
  const Platform::Color c = _colors[static_cast<size_t>(colorId)];
  record.ShownColor = c;

  LoadSticker(isAi, model);
  // Both slots are fetched up front and an empty one throws, so a model needs its secondary
  // material even if no textured head is worn.
  Platform::Material& m0 = parts->BodyMaterial(kBodySlot);
  Platform::Material& m1 = parts->BodyMaterial(kSecondarySlot);

  if (!isAi) {
    // A player who wears no head (none bought yet, or unselected in the shop) races bare-headed.
    const auto head = LoadCharacterHead();
    // -1 lies outside the head locations 1 to 26, so no entry matches and the plain colour branch
    // below the loop applies.
    headLocation = head ? ParseHeadLocation(head->modelLocation) : -1;
  }

  bool matched = false;
  // The loop goes on after a match, so locations must be unique within a model: a repeated one
  // would spawn a second head, and the later entry's colours would win.
  for (const HeadDetail& d : parts->headDetails) {
    if (d.headLocation != headLocation) continue;
    matched = true;
    // A textured head replaces the palette look and the collecting colour. With colorId 2 and
    // characterColorId 4, the record's ColorId and DumbbellColor both become 4, while ShownColor
    // stays palette entry 2.
    if (d.useTexture) {
      m1.color = Platform::Color(0, 0, 0, 1);
      m0.color = Platform::Color(1);
      m0.mainTexture = d.characterTexture;
      m0.bumpMap = d.characterNormal;
      record.DumbbellColor = {.ColorId = d.characterColorId,
                              .UseTexture = d.useDumbbellTexture,
                              .Texture = d.dumbbellTexture,
                              .DustColor = d.dustColor};
    } else {
      record.DumbbellColor = {.ColorId = colorId, .UseTexture = false};
      m0.color = c;
    }
    if (d.useHead) {
      const auto& place = d.headPosition == HeadPosition::InHips ? parts->headSpawnLocationHips
                                                                 : parts->headSpawnLocationHead;
      if (!place) throw std::logic_error("The character model has no head place for head " + std::to_string(headLocation));
      Transform& at = place->GetTransform();
      Object& head = Platform::Templates::Instantiate(d.headTemplate, &at, at.Position(), at.Rotation());
      // Lets the fat shape change the worn head together with the body.
      parts->headMesh = head.GetComponentInChildren<Platform::DeformableMesh>();
      // A head worn at the hips leaves the hair visible.
      if (d.headPosition == HeadPosition::InHeadPlace && parts->defaultHair) parts->defaultHair->SetActive(false);
    }
    record.ColorId = d.useTexture ? d.characterColorId : colorId;
  }
  // Reached by a bare-headed player and by a location this model doesn't list; without it the
  // record would keep its earlier colour ids.
  if (!matched) {
    record.ColorId = colorId;
    record.DumbbellColor = {.ColorId = colorId, .UseTexture = false};
    m0.color = c;
  }

  // The level-up burst shows the palette colour, also under a textured head.
  if (auto* particle = levelUpParticle.Get()) {
    particle->startColor = c;
    // The burst hangs on the physics body, not the model, so the hub's Character must be set
    // before loading; otherwise the effect keeps its present parent.
    if (Object* body = hub.Character.Get()) {
      particle->GetTransform().SetParent(&body->GetTransform(), false);
      particle->GetTransform().SetLocalPosition(Platform::Vec3(0));
    }
  }
  model.GetTransform().SetLocalPosition(Platform::Vec3(0));

  if (parts->useHammer) {
    parts->ActivateBackHammers();
  } else {
    for (auto* hammer : {&parts->leftHammer, &parts->rightHammer, &parts->backHammer1, &parts->backHammer2})
      if (Object* o = hammer->Get()) o->SetActive(false);
  }
}

// An empty name means no sticker, and the slot's material is then left as the model brought it.
// The slot is fetched only when there is a sticker to show, so a bare model may leave it empty.
void CharacterLoader::LoadSticker(bool isAi, Object& model) {
  std::string sticker;
  if (isAi) {
    if (SelvarinKit::Utility::GameUtility::ShouldDoSomethingWithChanceOf(0.6f)) {
      const auto stickers = ShopDataService::GetInstance(0).GetAllShopItems(ShopItemType::Sticker);
      // Entry 0 is never worn by opponents; with fewer than two stickers there is nothing to draw.
      if (stickers.size() > 1)
        sticker = stickers[static_cast<size_t>(Platform::Random::Range(1, static_cast<int>(stickers.size())))]
                      .modelLocation;
    }
  } else {
    // The first selected sticker other than "00" wins; later ones are not looked at.
    for (const auto& item : ShopDataService::GetInstance(0).GetSelectedShopItems(ShopItemType::Sticker))
      if (item.modelLocation != "00") {
        sticker = item.modelLocation;
        break;
      }
  }
  if (sticker.empty()) return;
  auto* parts = model.GetComponent<CharacterParts>();
  if (!parts) return;
  Platform::Material& slot = parts->BodyMaterial(kStickerSlot);
  slot.SetTexture("_MainTex", Platform::Resources::LoadTexture("Shop/Stickers/" + sticker));
  slot.SetColor("_Color", Platform::Color(1, 1, 1, 1));
}

// If several heads are selected, the first one counts.
std::optional<Database::Tables::ShopItem> CharacterLoader::LoadCharacterHead() const {
  const auto heads = ShopDataService::GetInstance(0).GetSelectedShopItems(ShopItemType::Head);
  if (heads.empty()) {
    Platform::Debug::Log("No head selected: the player wears none");
    return std::nullopt;
  }
  return heads.front();
}

}  // namespace Selvarin::Game::Character
