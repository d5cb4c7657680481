#include "platform/core/Settings.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace Platform {

namespace fs = std::filesystem;

void SettingsStore::Open(const fs::path& file) {
  file_ = file;
  values_.clear();
  dirty_ = false;
  std::error_code ec;
  if (!fs::exists(file, ec)) return;

  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  try {
    const auto json = nlohmann::json::parse(text.str());
    if (!json.is_object()) throw std::runtime_error("the top level is not an object");
    for (const auto& [key, value] : json.items()) {
      if (value.is_number_integer()) values_[key] = value.get<int64_t>();
      else if (value.is_number_float()) values_[key] = value.get<double>();
      else if (value.is_string()) values_[key] = value.get<std::string>();
      else throw std::runtime_error("the value of \"" + key + "\" is not a number or a text");
    }
  } catch (const std::exception& e) {
    values_.clear();
    fs::path bad = file;
    bad += ".bad";
    fs::rename(file, bad, ec);
    Debug::LogError("Settings file " + file.string() + " is damaged (" + e.what() + "); moved it to " +
                    bad.string() + " and starting with default settings");
  }
}

int SettingsStore::GetInt(std::string_view key, int defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  if (auto* v = std::get_if<int64_t>(&it->second)) return static_cast<int>(*v);
  return defaultValue;
}

float SettingsStore::GetFloat(std::string_view key, float defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  if (auto* v = std::get_if<double>(&it->second)) return static_cast<float>(*v);
  return defaultValue;
}

std::string SettingsStore::GetString(std::string_view key, std::string_view defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::string(defaultValue);
  if (auto* v = std::get_if<std::string>(&it->second)) return *v;
  return std::string(defaultValue);
}

bool SettingsStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void SettingsStore::Set(std::string_view key, Value v) {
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
void SettingsStore::SetFloat(std::string_view key, float value) { Set(key, double{value}); }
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
  if (!dirty_ || file_.empty()) return;
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  for (const auto& [key, value] : values_) {
    std::visit([&](const auto& v) { json[key] = v; }, value);
  }
  std::error_code ec;
  fs::create_directories(file_.parent_path(), ec);
  fs::path tmp = file_;
  tmp += ".tmp";
  {
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
      Debug::LogError("Cannot write the settings file " + tmp.string());
      return;
    }
    const std::string text = json.dump(2);
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size() && std::fflush(f) == 0 &&
                    ::fsync(fileno(f)) == 0;
    std::fclose(f);
    if (!ok) {
      Debug::LogError("Cannot write the settings file " + tmp.string());
      return;
    }
  }
  fs::rename(tmp, file_, ec);
  if (ec) {
    Debug::LogError("Cannot replace the settings file " + file_.string() + ": " + ec.message());
    return;
  }
  dirty_ = false;
}

SettingsStore& Settings::Store() { return Engine::Current().GetSettings(); }

}  // namespace Platform
