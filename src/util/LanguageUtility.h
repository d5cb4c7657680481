#pragma once
// Number parsing that never depends on the device's language.
#include <cstddef>
#include <string>
#include <string_view>

namespace SelvarinKit::Utility::LanguageUtility {

/// Longest number text accepted, blanks around it included.
inline constexpr size_t kMaxNumberTextLength = 64;

/// Parses a finite real number with a decimal point; text that is no number, is not finite or is
/// longer than kMaxNumberTextLength throws std::invalid_argument.
float LangIndependentParseFloat(std::string_view text);
/// The text itself when short, else its start followed by "..." (for messages about outside text).
std::string Excerpt(std::string_view text);

}  // namespace SelvarinKit::Utility::LanguageUtility
