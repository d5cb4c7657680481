/*
 * Measures nesting and member counts of JSON text in one pass, without building values or checking
 * syntax. ShapeOf keeps a comma count and an empty flag per open container; JsonLimitProblem turns
 * the result into a message, empty when both limits hold.
 */
#include "platform/core/JsonShape.h"

#include <vector>

#include <fmt/format.h>

namespace Platform {

JsonShape ShapeOf(std::string_view text, int maxDepth) {
  JsonShape shape;
  // Members of each open container: a container with anything in it has commas + 1.
  std::vector<size_t> members;
  std::vector<bool> empty;
  bool inString = false;
  bool escaped = false;
  for (const char c : text) {
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
      continue;
    }
    switch (c) {
      // The opening quote falls through so that a string counts as content: [""] has one member,
      // [] none.
      case '"':
        inString = true;
        [[fallthrough]];
      default:
        if (!empty.empty() && c != ' ' && c != '\n' && c != '\r' && c != '\t') empty.back() = false;
        break;
      case '[':
      case '{':
        if (!empty.empty()) empty.back() = false;
        members.push_back(0);
        empty.push_back(true);
        if (static_cast<int>(members.size()) > shape.depth) shape.depth = static_cast<int>(members.size());
        // Stops one level past the limit, which bounds both stacks; the member counts are then
        // partial, so JsonLimitProblem tests the depth first.
        if (shape.depth > maxDepth) return shape;
        break;
      case ',':
        if (!members.empty()) ++members.back();
        break;
      case ']':
      case '}': {
        if (members.empty()) break;
        // In [1,[2,3,4]] the inner list closes with two commas and gives 3, the outer with one and
        // gives 2: largestMembers ends at 3, topMembers at 2.
        const size_t count = empty.back() ? 0 : members.back() + 1;
        if (count > shape.largestMembers) shape.largestMembers = count;
        if (members.size() == 1) shape.topMembers = count;
        members.pop_back();
        empty.pop_back();
        break;
      }
    }
  }
  // An unclosed container (the parser refuses the text anyway) still counts what it holds.
  for (size_t i = 0; i < members.size(); ++i) {
    const size_t count = empty[i] ? 0 : members[i] + 1;
    if (count > shape.largestMembers) shape.largestMembers = count;
    if (i == 0) shape.topMembers = count;
  }
  return shape;
}

std::string JsonLimitProblem(std::string_view text, int maxDepth, size_t maxMembers) {
  const JsonShape shape = ShapeOf(text, maxDepth);
  if (shape.depth > maxDepth) return fmt::format("it nests deeper than {} levels", maxDepth);
  if (shape.largestMembers > maxMembers)
    return fmt::format("an object or list in it holds {} members, more than {}", shape.largestMembers, maxMembers);
  return {};
}

}  // namespace Platform
