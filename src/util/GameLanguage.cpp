/*
 * Settles the language at start and flips it later, writing the player's choice to the settings
 * and handing the language in use to the platform.
 */
#include "util/GameLanguage.h"

#include <string>

#include "platform/core/Device.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"

namespace SelvarinKit::Utility::GameLanguage {

using Platform::Language;
using Platform::Settings;

void ChooseAtStart(std::optional<Language> forRun) {
  std::optional<Language> stored;
  if (Settings::HasKey(kLanguageKey)) {
    const std::string code = Settings::GetString(kLanguageKey);
    stored = Platform::LanguageFromCode(code);
    // The choice is still empty after this, so the next block overwrites the unreadable code.
    if (!stored) Platform::Debug::Log("The stored language \"{}\" is not one the game speaks; the device's is used", code);
  }
  if (!stored) {
    // Derived from the locale, not from forRun, so an override for one run is not saved as the
    // player's choice.
    stored = Platform::LanguageFromCode(Platform::Device::Facts().preferredLocale).value_or(Language::English);
    Settings::SetString(kLanguageKey, Platform::LanguageCode(*stored));
  }
  Platform::SetLanguage(forRun.value_or(*stored));
}

void SwitchLanguage() {
  // Any current language other than Chinese leads to Chinese.
  const Language next = Platform::CurrentLanguage() == Language::Chinese ? Language::English : Language::Chinese;
  Platform::SetLanguage(next);
  Settings::SetString(kLanguageKey, Platform::LanguageCode(next));
}

}  // namespace SelvarinKit::Utility::GameLanguage
