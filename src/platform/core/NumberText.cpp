#include "platform/core/NumberText.h"

#include <cmath>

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

std::string Shortest(float value) { return fmt::format("{}", value); }

}  // namespace Platform::NumberText
