#pragma once
// Number parsing that never depends on the device's language.
#include <string_view>

namespace SelvarinKit::Utility::LanguageUtility {

/// Parses a real number with a decimal point; text that is no number throws std::invalid_argument.
float LangIndependentParseFloat(std::string_view text);

}  // namespace SelvarinKit::Utility::LanguageUtility
