/*
 * Log lines go through Write, which sends them to stderr and to the log file, if one is open,
 * under one lock. Log asks the enabled flag first, while LogError skips it. SetLogFile swaps the
 * file under the same lock, so a line from another thread lands wholly in the old file or the new
 * one. Quoted and Printable share Escaped, which makes one printable line of outside text.
 */
#include "platform/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>

#include "platform/core/Files.h"

namespace Platform::Debug {

namespace {
struct LogState {
  bool enabled = true;
  bool echo = true;
  std::ofstream file;
  // Recursive because SetLogFile calls Write while it already holds the lock.
  std::recursive_mutex mutex;
};
LogState& State() {
  static auto* state = new LogState();  // outlives static destructors that still log
  return *state;
}
void Write(std::string_view line) {
  auto& s = State();
  // The disk writer's thread logs too.
  std::lock_guard lock(s.mutex);
  if (s.echo) {
    std::cerr << line << '\n';
  }
  if (s.file.is_open()) {
    s.file << line << '\n';
    // A flush for each line keeps what was logged just before a crash.
    s.file.flush();
  }
}
}  // namespace

bool IsEnabled() { return State().enabled; }
void SetEnabled(bool enabled) { State().enabled = enabled; }
void SetEchoToStderr(bool echo) { State().echo = echo; }

void Log(std::string_view line) {
  if (State().enabled) Write(line);
}

void LogError(std::string_view line) { Write(line); }

namespace {
std::string Escaped(std::string_view text, size_t maxBytes, bool quoted) {
  std::string out = quoted ? "\"" : "";
  // The limit counts input bytes, so the output can be longer: 0x1b is one byte here and four
  // characters once written.
  const size_t shown = std::min(text.size(), maxBytes);
  for (size_t i = 0; i < shown; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (quoted && (c == '"' || c == '\\')) {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c >= 0x7f) {
      out += fmt::format("\\x{:02x}", c);
    } else {
      out += static_cast<char>(c);
    }
  }
  if (quoted) out += '"';
  if (shown < text.size()) out += fmt::format("... ({} bytes in all)", text.size());
  return out;
}
}  // namespace

std::string Quoted(std::string_view text, size_t maxBytes) { return Escaped(text, maxBytes, true); }
std::string Printable(std::string_view text, size_t maxBytes) { return Escaped(text, maxBytes, false); }

void SetLogFile(const std::filesystem::path& file) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  if (s.file.is_open()) s.file.close();
  if (file.empty()) return;
  const std::filesystem::path aside = Files::MakeFolder(file.parent_path());
  s.file.open(file, std::ios::app);
  // Written after the open so that the notice reaches the new file as well.
  if (!aside.empty())
    Write(file.parent_path().string() + " was not a folder, so the log could not be written there; it is kept as " +
          aside.string());
  if (!s.file.is_open()) Write("Cannot open the log file " + file.string() + "; logging to stderr only");
}

}  // namespace Platform::Debug
