#pragma once
// The persistent settings store: string keys with integer, float or text values.
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <variant>

namespace Platform {

class SettingsStore {
 public:
  using Value = std::variant<int64_t, double, std::string>;

  /// Reads `file`. A file that is not a plain file, is too large or nests too deep, or is not a
  /// JSON object is moved aside to <file>.bad and the store starts empty; one with more than
  /// kMaxKeys keys is moved aside too and the store keeps its plain short keys; a value it cannot hold is named in the log and left out (its key reads as the
  /// default), the file is copied to <file>.bad and the rest is kept.
  void Open(const std::filesystem::path& file);
  const std::filesystem::path& File() const { return file_; }

  /// The largest file, the deepest nesting and the most keys a sound settings file has.
  static constexpr size_t kMaxFileBytes = 16 << 20;
  static constexpr int kMaxDepth = 16;
  static constexpr size_t kMaxKeys = 2000;

  /// A value of another type than asked for reads as the default (named in the log once).
  int GetInt(std::string_view key, int defaultValue = 0) const;
  /// GetInt, with a value outside [lowest, highest] read as the default (named in the log once).
  int GetIntIn(std::string_view key, int defaultValue, int lowest, int highest) const;
  /// A whole number kept as a text, with one that does not read or lies outside [lowest, highest]
  /// read as the default (named in the log once).
  int64_t GetTextInt64In(std::string_view key, int64_t defaultValue, int64_t lowest, int64_t highest) const;
  float GetFloat(std::string_view key, float defaultValue = 0) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
  bool HasKey(std::string_view key) const;
  void SetInt(std::string_view key, int value);
  /// A value that is not finite is refused (named in the log); the key keeps what it held.
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);
  void DeleteKey(std::string_view key);
  void DeleteAll();

  /// True when something changed since the last write, or the last write failed.
  bool IsDirty() const { return dirty_ || failed_; }
  /// Writes the file atomically (temporary file, rename) if something changed; the disk writer
  /// then syncs it. A failed write is tried again at the next Flush.
  void Flush();
  /// Flush, and wait until the file is on the disk (or failed to get there).
  void Save();

 private:
  void Set(std::string_view key, Value v);
  /// The stored value if it holds a T; else logs the mismatch once per key.
  template <class T>
  const T* Find(std::string_view key, const char* wanted) const;
  std::filesystem::path file_;
  std::map<std::string, Value, std::less<>> values_;
  mutable std::set<std::string, std::less<>> mismatchLogged_;
  mutable std::set<std::string, std::less<>> rangeLogged_;
  bool dirty_ = false;
  bool failed_ = false;
};

/// The running game's store (the engine's), reached like a global facility.
class Settings {
 public:
  static int GetInt(std::string_view key, int defaultValue = 0) { return Store().GetInt(key, defaultValue); }
  static int GetIntIn(std::string_view key, int defaultValue, int lowest, int highest) {
    return Store().GetIntIn(key, defaultValue, lowest, highest);
  }
  static int64_t GetTextInt64In(std::string_view key, int64_t defaultValue, int64_t lowest, int64_t highest) {
    return Store().GetTextInt64In(key, defaultValue, lowest, highest);
  }
  static float GetFloat(std::string_view key, float defaultValue = 0) { return Store().GetFloat(key, defaultValue); }
  static std::string GetString(std::string_view key, std::string_view defaultValue = "") {
    return Store().GetString(key, defaultValue);
  }
  static bool HasKey(std::string_view key) { return Store().HasKey(key); }
  static void SetInt(std::string_view key, int value) { Store().SetInt(key, value); }
  static void SetFloat(std::string_view key, float value) { Store().SetFloat(key, value); }
  static void SetString(std::string_view key, std::string_view value) { Store().SetString(key, value); }
  static void DeleteKey(std::string_view key) { Store().DeleteKey(key); }
  static void DeleteAll() { Store().DeleteAll(); }
  static void Save() { Store().Save(); }
  static SettingsStore& Store();
};

}  // namespace Platform
