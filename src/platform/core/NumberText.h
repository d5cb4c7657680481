#pragma once
// Decimal text of floating-point numbers, the same on every platform: some standard libraries
// (the browser build's) have no floating-point std::from_chars or std::to_chars.
#include <charconv>
#include <string>

namespace Platform::NumberText {

/// Reads a decimal number from [first, last) as std::from_chars does: no leading '+' or spaces,
/// "inf" and "nan" read, a value beyond the type's range gives errc::result_out_of_range and
/// leaves `value` as it was.
std::from_chars_result Parse(const char* first, const char* last, double& value);
/// The same for a float.
std::from_chars_result Parse(const char* first, const char* last, float& value);
/// The shortest decimal text that reads back as the same float, as std::to_chars writes it.
std::string Shortest(float value);

}  // namespace Platform::NumberText
