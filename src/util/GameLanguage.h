#pragma once
// The language the game speaks: the player's stored choice ("language" in the settings), else
// the device's preferred locale at the first start, and the menu's switch between the two.
#include <optional>

#include "platform/core/Texts.h"

namespace SelvarinKit::Utility::GameLanguage {

/// Settings key of the stored choice, "en" or "zh".
inline constexpr const char* kLanguageKey = "language";

/// Picks the language at start: `forRun` when given (stored choice untouched), else the stored
/// one, else the device's locale (English when it is neither), which is then stored.
void ChooseAtStart(std::optional<Platform::Language> forRun);
/// Switches to the other language and stores it as the player's choice.
void SwitchLanguage();

}  // namespace SelvarinKit::Utility::GameLanguage
