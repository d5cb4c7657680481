#pragma once
// Scripted touches for tests and demos, one per line: `<game seconds> <down|move|up> <x> <y>`,
// x and y as fractions of the screen's width and height from its top-left corner. Times are
// finite, not negative and never earlier than the line before; x and y are finite, 0 to 1.
#include <filesystem>
#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

namespace Platform {

struct ScriptedTouch {
  enum class Action { Down, Move, Up };
  double time = 0;
  Action action = Action::Down;
  float x = 0;  // fractions from the top-left corner
  float y = 0;
};

struct InputScript {
  std::vector<ScriptedTouch> events;  // in time order
};

/// A script that cannot be read or has a bad line; the message names the file and line.
class InputScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Parses script text; `name` is used in error messages ("input script NAME line N: ...").
InputScript ParseInputScript(std::istream& in, const std::string& name);
/// The largest script a file may hold: hours of recorded touches.
inline constexpr size_t kMaxInputScriptBytes = 64 << 20;
/// Reads and parses a script file; a folder, anything else that is not a plain file, and a file
/// past kMaxInputScriptBytes are errors, not scripts.
InputScript LoadInputScript(const std::filesystem::path& file);

}  // namespace Platform
