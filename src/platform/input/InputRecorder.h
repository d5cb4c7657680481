#pragma once
// Writes the touches of finger 0, as the input system applies them, as an input script: each
// line carries the game time of the frame that applied it, so a replay on the same clock hands
// it to the same frame, and fractions that read back to the very pixels the game saw.
#include <filesystem>
#include <fstream>
#include <string>

#include <fmt/format.h>

#include "platform/input/InputScript.h"

namespace Platform {

class InputRecorder {
 public:
  /// Creates (or empties) the file and writes `header` as comment lines; throws InputScriptError
  /// when it cannot be written.
  InputRecorder(const std::filesystem::path& file, const std::string& header);
  InputRecorder(const InputRecorder&) = delete;
  InputRecorder& operator=(const InputRecorder&) = delete;
  /// Appends one touch applied at game time `time`, at fractions from the top-left corner.
  void Record(double time, ScriptedTouch::Action action, float x, float y);
  /// Hands what was recorded this frame to the file, so a killed game keeps its touches.
  void Flush();
  /// Appends comment lines (the session's end, say) and flushes.
  void Note(const std::string& text);
  /// False once a write failed (full disk, removed folder).
  bool Good() const { return static_cast<bool>(out_); }
  const std::filesystem::path& File() const { return file_; }

 private:
  std::filesystem::path file_;
  std::ofstream out_;
  fmt::memory_buffer line_;
  bool dirty_ = false;
};

}  // namespace Platform
