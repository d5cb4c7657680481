#include "util/LanguageUtility.h"

#include <cmath>
#include <stdexcept>

#include "platform/core/NumberText.h"

namespace SelvarinKit::Utility::LanguageUtility {

std::string Excerpt(std::string_view text) {
  constexpr size_t kShown = 40;
  if (text.size() <= kShown) return std::string(text);
  return std::string(text.substr(0, kShown)) + "...";
}

float LangIndependentParseFloat(std::string_view text) {
  if (text.size() > kMaxNumberTextLength)
    throw std::invalid_argument("\"" + Excerpt(text) + "\" is too long to be a number");
  // The parse is locale-independent, unlike strtof.
  std::string_view t = text;
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  float value = 0;
  const auto [end, ec] = Platform::NumberText::Parse(t.data(), t.data() + t.size(), value);
  if (t.empty() || ec != std::errc() || end != t.data() + t.size())
    throw std::invalid_argument("\"" + std::string(text) + "\" is not a number");
  // No value the game stores is infinite or undefined; a float overflow reads as out of range above.
  if (!std::isfinite(value)) throw std::invalid_argument("\"" + std::string(text) + "\" is not a finite number");
  return value;
}

}  // namespace SelvarinKit::Utility::LanguageUtility
