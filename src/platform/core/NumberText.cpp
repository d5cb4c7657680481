#include "platform/core/NumberText.h"

#include <cmath>
#include <cstdlib>

#include <fast_float/fast_float.h>
#include <fmt/format.h>

namespace Platform::NumberText {

namespace {

// Whether the digits before any exponent hold one that is not zero.
bool HasNonZeroDigit(const char* first, const char* last) {
  for (const char* p = first; p != last && *p != 'e' && *p != 'E'; ++p)
    if (*p >= '1' && *p <= '9') return true;
  return false;
}

// fast_float rounds a value beyond the range to infinity or zero; std::from_chars calls that out
// of range and keeps the old value.
template <class T>
std::from_chars_result ParseAs(const char* first, const char* last, T& value) {
  T read{};
  const fast_float::from_chars_result r = fast_float::from_chars(first, last, read);
  if (r.ec != std::errc()) return {r.ptr, r.ec};
  const char* digits = first != r.ptr && *first == '-' ? first + 1 : first;
  const bool spelled = digits != r.ptr && (*digits == 'i' || *digits == 'I' || *digits == 'n' || *digits == 'N');
  if (!spelled && (std::isinf(read) || (read == 0 && HasNonZeroDigit(digits, r.ptr))))
    return {r.ptr, std::errc::result_out_of_range};
  value = read;
  return {r.ptr, std::errc()};
}

}  // namespace

std::from_chars_result Parse(const char* first, const char* last, double& value) { return ParseAs(first, last, value); }
std::from_chars_result Parse(const char* first, const char* last, float& value) { return ParseAs(first, last, value); }

// std::to_chars's plain form: the shortest digits that read back, written as fixed or scientific,
// whichever is shorter (fixed on a tie); a fixed integer longer than its digits is written exactly.
std::string Shortest(float value) {
  const std::string text = fmt::format("{}", value);  // shortest digits, fmt's own layout
  if (!std::isfinite(value)) return text;
  const bool negative = text.front() == '-';
  std::string digits;
  int pointAt = -1;  // digits before the point
  const size_t e = text.find('e');
  const std::string mantissa = text.substr(negative ? 1 : 0, e == std::string::npos ? std::string::npos : e - (negative ? 1 : 0));
  for (const char c : mantissa) {
    if (c == '.') pointAt = static_cast<int>(digits.size());
    else digits += c;
  }
  if (pointAt < 0) pointAt = static_cast<int>(digits.size());
  const int shift = e == std::string::npos ? 0 : std::stoi(text.substr(e + 1));
  const size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return text;  // zero
  const int exponent = pointAt - 1 - static_cast<int>(first) + shift;  // as in d.ddd x 10^exponent
  digits = digits.substr(first);
  digits.erase(digits.find_last_not_of('0') + 1);
  const int n = static_cast<int>(digits.size());
  const int exponentDigits = std::abs(exponent) >= 100 ? 3 : 2;
  const int scientificLength = n + (n > 1 ? 1 : 0) + 2 + exponentDigits;
  const int fixedLength = exponent >= 0 ? (exponent + 1 >= n ? exponent + 1 : n + 1) : n + 1 - exponent;
  std::string out = negative ? "-" : "";
  if (fixedLength <= scientificLength) {
    if (exponent + 1 > n) return out + fmt::format("{:.0f}", std::fabs(value));
    if (exponent >= 0) {
      out += digits.substr(0, static_cast<size_t>(exponent) + 1);
      if (exponent + 1 < n) out += '.' + digits.substr(static_cast<size_t>(exponent) + 1);
      return out;
    }
    return out + "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
  }
  out += digits.substr(0, 1);
  if (n > 1) out += '.' + digits.substr(1);
  return out + fmt::format("e{}{:0{}}", exponent < 0 ? '-' : '+', std::abs(exponent), exponentDigits);
}

}  // namespace Platform::NumberText
