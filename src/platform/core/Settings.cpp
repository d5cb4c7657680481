#include "platform/core/Settings.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/core/DiskWriter.h"
#include "platform/core/Engine.h"
#include "platform/core/Files.h"
#include "platform/core/JsonShape.h"
#include "platform/core/Log.h"
#include "platform/core/SaveHealth.h"

namespace Platform {

namespace fs = std::filesystem;

namespace {

using Json = nlohmann::json;

// A member's value as the store holds it; empty with `problem` set when it cannot be held.
std::optional<SettingsStore::Value> StoredValue(const Json& value, std::string& problem) {
  // Integers are 32-bit, as SetInt writes them: a bigger one would come back wrapped.
  if (value.is_number_unsigned()) {
    // This case must come before the signed one, which also accepts unsigned values:
    // 18446744073709551615 read as int64_t would wrap to -1 and pass. 3000000000 is above
    // 2147483647 and is refused here.
    const auto v = value.get<uint64_t>();
    if (v <= uint64_t{INT32_MAX}) return int64_t(v);
    problem = "is beyond the 32-bit integer range";
    return std::nullopt;
  }
  if (value.is_number_integer()) {
    const auto v = value.get<int64_t>();
    if (v >= INT32_MIN && v <= INT32_MAX) return v;
    problem = "is beyond the 32-bit integer range";
    return std::nullopt;
  }
  if (value.is_number_float()) {
    // Read back as a float, as SetFloat writes them: a bigger one would come back infinite.
    const auto v = value.get<double>();
    // 1e39 is refused, as the largest float is about 3.4e38.
    if (std::fabs(v) <= std::numeric_limits<float>::max()) return v;
    problem = "is beyond the range of a float";
    return std::nullopt;
  }
  if (value.is_string()) return value.get<std::string>();
  problem = "is not an integer, a number or a text";
  return std::nullopt;
}

// The values reaching here nest no deeper than the file's limit, so printing them is bounded;
// JSON escapes every control character.
std::string Shown(const Json& value) {
  std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
  if (text.size() > 40) text = text.substr(0, 37) + "...";
  return text;
}

// A key the game itself could have written: short, printable ASCII.
bool IsPlausibleKey(std::string_view key) {
  if (key.empty() || key.size() > 64) return false;
  for (const char c : key)
    if (c < 0x21 || c > 0x7e) return false;
  return true;
}

// Writes `text` to `<file>.tmp` and renames it over `file`; the reason when a step failed (then
// `file` is still the old one), else empty.
std::string ReplaceFile(const fs::path& file, const std::string& text) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  fs::path tmp = file;
  tmp += ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return "cannot write " + tmp.string();
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  if (std::fclose(f) != 0 || !written) {
    fs::remove(tmp, ec);
    return "cannot write " + tmp.string();
  }
  fs::rename(tmp, file, ec);
  if (ec) return "cannot replace " + file.string() + ": " + ec.message();
  return {};
}

std::string Described(const SettingsStore::Value& v) {
  if (auto* i = std::get_if<int64_t>(&v)) return fmt::format("the integer {}", *i);
  if (auto* d = std::get_if<double>(&v)) return "the number " + Json(*d).dump();  // 1.0, not 1
  return "the text " + Debug::Quoted(std::get<std::string>(v), 40);
}

}  // namespace

void SettingsStore::Open(const fs::path& file) {
  file_ = file;
  values_.clear();
  mismatchLogged_.clear();
  rangeLogged_.clear();
  dirty_ = false;
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(file, ec))) return;

  const auto setAside = [&](const std::string& why) {
    const fs::path bad = Files::MoveAside(file, ".bad");
    Debug::LogError("Settings file " + file.string() + " is damaged (" + why + "); " +
                    (bad.empty() ? std::string("it could not be moved aside") : "moved it to " + bad.string()) +
                    " and starting with default settings");
  };
  Json json;
  size_t members = 0;
  try {
    const std::string text = Files::ReadPlainFile(file, kMaxFileBytes);
    // Settings are flat: anything nested is refused, and nothing deep may reach the parser.
    const JsonShape shape = ShapeOf(text, kMaxDepth);
    if (shape.depth > kMaxDepth) throw std::runtime_error(fmt::format("it nests deeper than {} levels", kMaxDepth));
    members = shape.topMembers;
    json = Json::parse(text);
    if (!json.is_object()) throw std::runtime_error("the top level is not an object");
  } catch (const std::exception& e) {
    return setAside(e.what());
  }
  if (members > kMaxKeys) {
    // No game keeps that many settings: something wrote keys it should not have. Keep what the
    // game could have written itself and start afresh on the rest.
    setAside(fmt::format("it holds {} keys, more than {}", members, kMaxKeys));
    size_t kept = 0;
    for (const auto& [key, value] : json.items()) {
      if (kept == kMaxKeys) break;
      std::string problem;
      if (!IsPlausibleKey(key)) continue;
      if (auto stored = StoredValue(value, problem)) {
        values_[key] = std::move(*stored);
        ++kept;
      }
    }
    Debug::LogError(fmt::format("Settings: kept {} values with plain short keys from the damaged file", kept));
    dirty_ = true;
    return;
  }
  bool refused = false;
  for (const auto& [key, value] : json.items()) {
    std::string problem;
    if (auto stored = StoredValue(value, problem)) {
      values_[key] = std::move(*stored);
      continue;
    }
    refused = true;
    Debug::LogError("Settings file " + file.string() + ": " + Debug::Quoted(key) + " holds " + Shown(value) +
                    ", which " + problem + "; the key keeps its default");
  }
  if (refused) {
    // Keep the file as it was for whoever wants to look, and write the repaired one soon.
    fs::path bad = file;
    bad += ".bad";
    fs::copy_file(file, bad, fs::copy_options::overwrite_existing, ec);
    Debug::LogError("Settings file " + file.string() + " kept its other values; a copy of it is in " + bad.string());
    dirty_ = true;
  }
}

template <class T>
const T* SettingsStore::Find(std::string_view key, const char* wanted) const {
  auto it = values_.find(key);
  if (it == values_.end()) return nullptr;
  // Types must match exactly: a 1 in the file is held as an integer, so GetFloat returns the
  // default, while 1.0 is read.
  if (auto* v = std::get_if<T>(&it->second)) return v;
  // insert() reports true only when the key is new to the set, so a getter called every frame logs
  // its mismatch once.
  if (mismatchLogged_.insert(std::string(key)).second)
    Debug::LogError("Setting \"" + std::string(key) + "\" holds " + Described(it->second) + ", not " + wanted +
                    "; it reads as the default");
  return nullptr;
}

int SettingsStore::GetInt(std::string_view key, int defaultValue) const {
  const auto* v = Find<int64_t>(key, "an integer");
  // The cast loses nothing: Open and SetInt let in only 32-bit values.
  return v ? static_cast<int>(*v) : defaultValue;
}

int SettingsStore::GetIntIn(std::string_view key, int defaultValue, int lowest, int highest) const {
  const int v = GetInt(key, defaultValue);
  if (v >= lowest && v <= highest) return v;
  if (rangeLogged_.insert(std::string(key)).second)
    Debug::LogError(fmt::format("Setting {} holds {}, outside {} to {}; it counts as {}", Debug::Quoted(key), v, lowest,
                                highest, defaultValue));
  return defaultValue;
}

int64_t SettingsStore::GetTextInt64In(std::string_view key, int64_t defaultValue, int64_t lowest,
                                      int64_t highest) const {
  const auto* text = Find<std::string>(key, "a text");
  if (!text) return defaultValue;
  int64_t v = 0;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), v);
  if (error == std::errc() && end == text->data() + text->size() && v >= lowest && v <= highest) return v;
  if (rangeLogged_.insert(std::string(key)).second)
    Debug::LogError(fmt::format("Setting {} holds {}, not a whole number from {} to {}; it counts as {}",
                                Debug::Quoted(key), Debug::Quoted(*text, 40), lowest, highest, defaultValue));
  return defaultValue;
}

float SettingsStore::GetFloat(std::string_view key, float defaultValue) const {
  const auto* v = Find<double>(key, "a number");
  return v ? static_cast<float>(*v) : defaultValue;
}

std::string SettingsStore::GetString(std::string_view key, std::string_view defaultValue) const {
  const auto* v = Find<std::string>(key, "a text");
  return v ? *v : std::string(defaultValue);
}

bool SettingsStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void SettingsStore::Set(std::string_view key, Value v) {
  // A new value out of range is a new fault, named again.
  if (auto logged = rangeLogged_.find(key); logged != rangeLogged_.end()) rangeLogged_.erase(logged);
  auto it = values_.find(key);
  if (it != values_.end()) {
    if (it->second == v) return;
    it->second = std::move(v);
  } else {
    values_.emplace(std::string(key), std::move(v));
  }
  dirty_ = true;
}

void SettingsStore::SetInt(std::string_view key, int value) { Set(key, int64_t{value}); }
void SettingsStore::SetFloat(std::string_view key, float value) {
  // JSON has no nan or infinity: the file would hold null there.
  if (!std::isfinite(value)) {
    Debug::LogError("Setting \"" + std::string(key) + "\" cannot hold " + fmt::format("{}", value) +
                    "; it keeps what it held");
    return;
  }
  Set(key, double{value});
}
void SettingsStore::SetString(std::string_view key, std::string_view value) { Set(key, std::string(value)); }

void SettingsStore::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  dirty_ = true;
}

void SettingsStore::DeleteAll() {
  if (values_.empty()) return;
  values_.clear();
  dirty_ = true;
}

void SettingsStore::Flush() {
  if (!IsDirty() || file_.empty()) return;
  // The keys arrive sorted: each goes in at the end, so a flush costs a time linear in the keys.
  Json json = Json::object();
  auto& members = json.get_ref<Json::object_t&>();
  for (const auto& [key, value] : values_)
    std::visit([&members, &key = key](const auto& v) { members.emplace_hint(members.end(), key, v); }, value);
  // A text that is not UTF-8 is written with replacement characters rather than not at all.
  const std::string text = json.dump(2, ' ', false, Json::error_handler_t::replace);
  // Written and renamed here, so a kill right after the frame finds the new file; only the syncs
  // that make it last through a power cut wait for the disk writer.
  if (const std::string why = ReplaceFile(file_, text); !why.empty()) {
    // Tried again at the end of every frame until a write gets through; named once.
    SaveHealth::ReportFailed("the settings", why);
    failed_ = true;
    return;
  }
  dirty_ = false;
  failed_ = false;
  DiskWriter::Shared().Post([file = file_] {
    const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    if (Files::SyncToDisk(file) && Files::SyncToDisk(folder)) SaveHealth::ReportSaved("the settings");
    else SaveHealth::ReportFailed("the settings", "it could not be synced to the disk");
  });
}

void SettingsStore::Save() {
  Flush();
  DiskWriter::Shared().Drain();
}

// Asks for the current engine on each call instead of keeping a reference, so the static functions
// follow whichever engine is current.
SettingsStore& Settings::Store() { return Engine::Current().GetSettings(); }

}  // namespace Platform
