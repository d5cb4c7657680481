#pragma once
// std::bit_cast for standard libraries that lack it (the browser build's libc++).
#include <cstring>
#include <type_traits>

namespace Platform {

/// The bits of `from` read as a `To` of the same size.
template <class To, class From>
To BitCast(const From& from) {
  static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>);
  To to;
  std::memcpy(&to, &from, sizeof to);
  return to;
}

}  // namespace Platform
