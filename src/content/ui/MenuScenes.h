#pragma once
// The shop and the dialogs as overlay scenes, the pictures of the shop's cards, the preview
// character's shop pose, and scenes that open each screen straight from the command line.
#include <string>
#include <vector>

namespace Platform {
class Object;
class Transform;
namespace Ui {
struct RectDef;
}
}  // namespace Platform

namespace Selvarin::Game::UI {
class LevelNumberController;
}

namespace Content {

/// Registers "Shop", the dialogs, the card pictures and the command-line preview scenes.
void RegisterMenuScenes();
/// The command-line names of the preview scenes ("shop", "dialog-rateus" ...), for --help.
const std::vector<std::string>& MenuPreviewSceneNames();

/// The level label with the progress dots of the current stretch of levels, as the main menu shows it.
Selvarin::Game::UI::LevelNumberController& BuildLevelNumber(Platform::Transform& parent, const Platform::Ui::RectDef& at);
/// Card pictures under "Shop/Color/", "Shop/Skin/" and "Shop/Skin/Locked/", and the large heads of
/// the level-progress reward under "character rewards/" (ShopPictures.cpp).
void RegisterShopPictures();
/// The shop-pose animator and the turn it drives, on a character's model holder (ShopPose.cpp).
void AddShopPose(Platform::Object& holder);

}  // namespace Content
