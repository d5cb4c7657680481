/*
 * Turns script text into a time-ordered list of touches, stopping with an exception at the first
 * bad line. LoadInputScript reads the file whole, within the size limit, and hands the text to
 * ParseInputScript, which checks each line against the time and finger state left by the lines
 * before it.
 */
#include "platform/input/InputScript.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "platform/core/NumberText.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"

namespace Platform {

namespace {

// A finite decimal number: the parse also reads "nan" and "inf", which no touch can happen at.
bool ParseNumber(const std::string& word, double& out) {
  const char* end = word.data() + word.size();
  auto [ptr, ec] = NumberText::Parse(word.data(), end, out);
  // The whole word must be used up, so "1.5x" is refused instead of read as 1.5.
  return ec == std::errc() && ptr == end && std::isfinite(out);
}

}  // namespace

InputScript ParseInputScript(std::istream& in, const std::string& name) {
  InputScript script;
  std::string line;
  int lineNumber = 0;
  bool down = false;
  double lastTime = 0;
  auto fail = [&](const std::string& problem) {
    // Always throws, so the code after a failed check can count on valid values.
    throw InputScriptError(fmt::format("input script {} line {}: {}", name, lineNumber, problem));
  };
  while (std::getline(in, line)) {
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto first = line.find_first_not_of(" \t");
    // Blank and comment lines are skipped after being counted, so error messages match the file's
    // own line numbers.
    if (first == std::string::npos || line[first] == '#') continue;

    std::istringstream words(line);
    std::string timeWord, actionWord, xWord, yWord, extra;
    words >> timeWord >> actionWord >> xWord >> yWord;
    if (yWord.empty()) fail("expected <seconds> <down|move|up> <x> <y>");
    if (words >> extra) fail(fmt::format("unexpected {} after the y value", Debug::Quoted(extra, 40)));

    ScriptedTouch t;
    if (!ParseNumber(timeWord, t.time) || t.time < 0) fail(fmt::format("{} is not a time in seconds", Debug::Quoted(timeWord, 40)));
    // Equal times pass, so a down and an up may share one moment; they keep their order in the
    // file.
    if (t.time < lastTime) fail(fmt::format("time {} is earlier than the line before ({})", timeWord, lastTime));
    if (actionWord == "down") {
      if (down) fail("down while the finger is already down");
      t.action = ScriptedTouch::Action::Down;
      down = true;
    } else if (actionWord == "move" || actionWord == "up") {
      if (!down) fail(fmt::format("{} without a down before it", actionWord));
      t.action = actionWord == "move" ? ScriptedTouch::Action::Move : ScriptedTouch::Action::Up;
      // An up ends the touch, so a further move needs a new down. A script may end with the finger
      // still down.
      down = actionWord == "move";
    } else {
      fail(fmt::format("{} is not down, move or up", Debug::Quoted(actionWord, 40)));
    }
    double x = 0, y = 0;
    // The range is checked before narrowing to float, where 1.00000001 would round to 1 and pass.
    if (!ParseNumber(xWord, x) || x < 0 || x > 1) fail(fmt::format("x {} is not a fraction from 0 to 1", Debug::Quoted(xWord, 40)));
    if (!ParseNumber(yWord, y) || y < 0 || y > 1) fail(fmt::format("y {} is not a fraction from 0 to 1", Debug::Quoted(yWord, 40)));
    t.x = static_cast<float>(x);
    t.y = static_cast<float>(y);
    lastTime = t.time;
    script.events.push_back(t);
  }
  // The loop ends on a read error just as at the end of the text; without this check a script cut
  // short would pass as complete.
  if (in.bad()) throw InputScriptError(fmt::format("input script {}: cannot be read after line {}", name, lineNumber));
  return script;
}

InputScript LoadInputScript(const std::filesystem::path& file) {
  // A folder would read as an empty script, a FIFO or a device would never end.
  std::string text;
  try {
    text = Files::ReadPlainFile(file, kMaxInputScriptBytes);
  } catch (const Files::FileError& e) {
    // Rethrown as the script's own error type, so callers need to catch only one.
    throw InputScriptError(fmt::format("input script {}", e.what()));
  }
  std::istringstream in(std::move(text));
  return ParseInputScript(in, file.string());
}

}  // namespace Platform
