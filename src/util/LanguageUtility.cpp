#include "util/LanguageUtility.h"

#include <charconv>
#include <stdexcept>
#include <string>

namespace SelvarinKit::Utility::LanguageUtility {

float LangIndependentParseFloat(std::string_view text) {
  // from_chars is locale-independent, unlike strtof.
  std::string_view t = text;
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  float value = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  if (t.empty() || ec != std::errc() || end != t.data() + t.size())
    throw std::invalid_argument("\"" + std::string(text) + "\" is not a number");
  return value;
}

}  // namespace SelvarinKit::Utility::LanguageUtility
