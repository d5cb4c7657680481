#pragma once
// The debug log: lines to stderr and to <data-dir>/logs/game.log.
#include <filesystem>
#include <string>
#include <string_view>

#include <fmt/format.h>

namespace Platform::Debug {

bool IsEnabled();
void SetEnabled(bool enabled);

/// Writes one developer line; nothing when the log is switched off.
void Log(std::string_view line);
template <class... Args>
void Log(fmt::format_string<Args...> format, Args&&... args) {
  if (IsEnabled()) Log(std::string_view(fmt::format(format, std::forward<Args>(args)...)));
}
/// Engine-level errors (a failed hook or sequence step) are written even with the log off.
void LogError(std::string_view line);

/// `text` as a log line may show what came from outside: in double quotes, bytes that are not
/// printable ASCII escaped (\x1b, \n, \x00 ...), cut after `maxBytes` with the full length named.
std::string Quoted(std::string_view text, size_t maxBytes = 80);
/// Quoted without the quotes: for a reason or message that may repeat what came from outside.
std::string Printable(std::string_view text, size_t maxBytes = 300);

/// Also append lines to this file (its folder is created); an empty path stops that.
void SetLogFile(const std::filesystem::path& file);
/// Keep stderr quiet (tests that expect errors).
void SetEchoToStderr(bool echo);

}  // namespace Platform::Debug
