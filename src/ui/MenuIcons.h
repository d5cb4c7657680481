#pragma once
// The main menu's icons, painted when first shown and shared after (no picture files are shipped): white shapes on a clear
// ground, except where a colour is the point (the colour-marks switch).
#include <memory>

#include "platform/ui/Picture.h"

namespace Selvarin::Game::UI::MenuIcons {

std::shared_ptr<Platform::Ui::Picture> Sound(bool on);
std::shared_ptr<Platform::Ui::Picture> Vibrate(bool on);
std::shared_ptr<Platform::Ui::Picture> ColourMarks(bool on);
std::shared_ptr<Platform::Ui::Picture> Gift();
std::shared_ptr<Platform::Ui::Picture> Shop();
/// The shop bag in gold: the shop button's second look.
std::shared_ptr<Platform::Ui::Picture> ShopGold();
std::shared_ptr<Platform::Ui::Picture> Reset();
/// A film frame with a play mark: "watch a video".
std::shared_ptr<Platform::Ui::Picture> Video();
std::shared_ptr<Platform::Ui::Picture> Dumbbell();

}  // namespace Selvarin::Game::UI::MenuIcons
