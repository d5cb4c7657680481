/*
 * Writes touches as script lines through a file stream, and notes as comment lines the script
 * parser skips. Record only marks the stream dirty; Flush or Note pushes the lines out.
 */
#include "platform/input/InputRecorder.h"

#include <sstream>

namespace Platform {

InputRecorder::InputRecorder(const std::filesystem::path& file, const std::string& header) : file_(file) {
  std::error_code ec;
  // The error_code form does not throw when the file doesn't exist yet.
  if (std::filesystem::is_directory(file, ec))
    throw InputScriptError(fmt::format("recording {}: is a folder, not a file", file.string()));
  out_.open(file, std::ios::out | std::ios::trunc);
  if (!out_) throw InputScriptError(fmt::format("recording {}: cannot be written", file.string()));
  Note(header);
  // Note flushes, so a header that could not be written shows up here.
  if (!out_) throw InputScriptError(fmt::format("recording {}: cannot be written", file.string()));
}

void InputRecorder::Record(double time, ScriptedTouch::Action action, float x, float y) {
  const char* word = action == ScriptedTouch::Action::Down ? "down" : action == ScriptedTouch::Action::Move ? "move" : "up";
  // Six decimals land within the script's time tolerance of the frame's own time; a float's
  // shortest form reads back as the same float.
  line_.clear();
  fmt::format_to(std::back_inserter(line_), "{:.6f} {} {} {}\n", time, word, x, y);
  out_.write(line_.data(), static_cast<std::streamsize>(line_.size()));
  dirty_ = true;
}

void InputRecorder::Note(const std::string& text) {
  std::istringstream lines(text);
  // Each line of the text gets its own "# ", so a line break in it cannot start a touch line.
  for (std::string line; std::getline(lines, line);) out_ << "# " << line << '\n';
  out_.flush();
  dirty_ = false;
}

void InputRecorder::Flush() {
  // Frames without touches skip the flush.
  if (!dirty_) return;
  out_.flush();
  dirty_ = false;
}

}  // namespace Platform
