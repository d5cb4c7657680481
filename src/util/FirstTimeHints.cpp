/*
 * Reads, sets and clears hint bits in a single stored integer, where a missing key reads as 0,
 * nothing learnt.
 */
#include "util/FirstTimeHints.h"

#include "platform/core/Settings.h"

namespace SelvarinKit::Utility::FirstTimeHints {

bool IsLearnt(Hint hint) { return (Platform::Settings::GetInt(kLearntKey, 0) & static_cast<int>(hint)) != 0; }

void Learn(Hint hint) {
  if (IsLearnt(hint)) return;
  // The OR keeps earlier bits: 1 with 4 added stores 5.
  Platform::Settings::SetInt(kLearntKey, Platform::Settings::GetInt(kLearntKey, 0) | static_cast<int>(hint));
}

void ForgetAll() { Platform::Settings::DeleteKey(kLearntKey); }

}  // namespace SelvarinKit::Utility::FirstTimeHints
