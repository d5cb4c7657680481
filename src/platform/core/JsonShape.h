#pragma once
// A linear look at JSON text before it is parsed: how deep it nests and how many members its
// largest object or array holds. Parsing, printing and freeing a deep value recurse, and some
// containers insert with a linear search, so files from outside are held to limits first.
#include <cstddef>
#include <string>
#include <string_view>

namespace Platform {

struct JsonShape {
  int depth = 0;             // the deepest nesting seen, stopping one past the limit
  size_t topMembers = 0;     // members of the outermost object or array
  size_t largestMembers = 0; // members of the largest object or array at any depth
};

/// The shape of `text`, scanning no deeper than `maxDepth` + 1 levels (the text need not be valid).
JsonShape ShapeOf(std::string_view text, int maxDepth);
/// Why `text` breaks the limits ("it nests deeper than 32 levels"), or empty when it keeps them.
std::string JsonLimitProblem(std::string_view text, int maxDepth, size_t maxMembers);

}  // namespace Platform
