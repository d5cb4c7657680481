#pragma once
// The characters' templates: the model with its 26 heads, the player and opponent bodies, the
// stickers, the joystick widget of the in-game canvas, and the scene "charshowcase".
#include <string_view>
#include <vector>

#include "characters/CharacterParts.h"
#include "platform/core/Templates.h"

namespace Platform {
class Transform;
}
namespace Selvarin::Game::Character {
class JoyStickController;
struct EmojiNames;
}

namespace Content {

inline constexpr const char* kPlayerTemplate = "Player";
inline constexpr const char* kAiTemplate = "AiBlender";
inline constexpr const char* kCharacterModelTemplate = "CharacterModel";

/// Registers the templates, the sticker pictures and the scene "charshowcase".
void RegisterCharacterTemplates();
/// Builds the joystick widget across its parent (an in-game canvas or a part of it).
Selvarin::Game::Character::JoyStickController& CreateJoyStickWidget(Platform::Transform& parent);

/// Head templates and details (Heads.cpp).
void RegisterHeadTemplates();
/// The name of head model `headLocation` (1 ...), which the shop's picture of the head carries;
/// empty for a number that names no model.
std::string_view HeadModelName(int headLocation);
/// How many head models there are.
int HeadModelCount();
std::vector<Selvarin::Game::Character::HeadDetail> MakeHeadDetails();
/// Sticker textures under "Shop/Stickers/" (Stickers.cpp).
void RegisterStickerTextures();
/// The emoji pictures by mood id (EmojiArt.cpp), drawn at the first call and shared by every character.
const std::vector<Selvarin::Game::Character::EmojiNames>& Emojis();

}  // namespace Content
