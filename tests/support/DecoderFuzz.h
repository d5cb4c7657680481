#pragma once
// Seeded random mutation of valid texts, fed to the decoders of outside text: each either decodes
// or refuses with std::invalid_argument and a short message, and what it decodes writes back to a
// text that decodes to the same value. Shared by the suite's short runs and bench/'s long one.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>

#include <unistd.h>
#include <vector>

#include <fmt/format.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "persistence/Tables.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/services/RemoteConfigService.h"
#include "platform/services/ServicesConfig.h"
#include "util/GameUtility.h"
#include "util/LanguageUtility.h"

namespace Testing::Fuzz {

/// One decoder under test: valid seed texts and a check that throws std::logic_error on a fault.
struct Decoder {
  const char* name;
  std::vector<std::string> seeds;
  std::function<void(const std::string& text)> decodeAndCheck;
};

/// Valid seeds around `flat`: itself, nested values, and an object near the largest one kept.
inline std::vector<std::string> JsonSeeds(const std::string& flat) {
  std::string wide = "{";
  for (int i = 0; i < 1200; ++i) wide += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
  return {flat, "{\"a\": " + std::string(20, '[') + "1" + std::string(20, ']') + "}", wide + "}",
          "{\"deep\": {\"er\": {\"est\": [1, 2, {\"x\": \"\\u001b[2J\"}]}}}"};
}

/// Writes `text` to `name` in a folder of the fuzz run's own (on a RAM disk where there is one)
/// with nothing set aside beside it; returns the path.
inline std::filesystem::path FuzzFile(const char* name, const std::string& text) {
  namespace fs = std::filesystem;
  static const fs::path dir = [] {
    const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    const fs::path d = base / ("dd-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(d);
    Platform::Debug::SetEchoToStderr(false);  // every refusal is logged
    return d;
  }();
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) fs::remove_all(entry.path(), ec);
  const fs::path file = dir / name;
  std::ofstream(file, std::ios::binary) << text;
  return file;
}

inline bool Near(float a, float b) { return std::fabs(a - b) <= 5e-4f + 1e-6f * std::fabs(b); }

inline std::vector<Decoder> Decoders() {
  namespace G = SelvarinKit::Utility::GameUtility;
  namespace T = Selvarin::Database::Tables;
  auto colour = [](const SelvarinKit::Utility::Color& c) {
    for (int k = 0; k < 4; ++k)
      if (!std::isfinite(c[k])) throw std::logic_error("a colour channel is not finite");
    const auto back = G::GetColorFromString(G::GetStringFromColor(c));
    for (int k = 0; k < 4; ++k)
      if (!Near(back[k], c[k])) throw std::logic_error("a colour does not survive its own text");
  };
  return {
      {"colour", {"RGBA(1.000, 0.500, 0.000, 1.000)", "RGBA(0.1,0.2,0.3,0.4)", "RGBA(1, 1, 1, 1, 7)"},
       [colour](const std::string& t) { colour(G::GetColorFromString(t)); }},
      {"colour list", {"RGBA(1.000, 0.310, 0.482, 1.000)#RGBA(0.243, 0.757, 1.000, 1.000)#", "RGBA(0,0,0,0)#"},
       [colour](const std::string& t) {
         const auto list = G::GetColorArrayFromString(t);
         for (const auto& c : list) colour(c);
         if (G::GetColorArrayFromString(G::GetStringFromColorArray(list)).size() != list.size())
           throw std::logic_error("a colour list does not survive its own text");
       }},
      {"vector", {"(1.5, -2, 3)", "0,0,0", "( 10.25 , 3e2 , -0.5 )"},
       [](const std::string& t) {
         const auto v = G::GetVector3FromString(t);
         if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
           throw std::logic_error("a vector component is not finite");
       }},
      {"number", {"2.5", " -0.125 ", "+3e-4", "1e30"},
       [](const std::string& t) {
         if (!std::isfinite(SelvarinKit::Utility::LanguageUtility::LangIndependentParseFloat(t)))
           throw std::logic_error("a number is not finite");
       }},
      {"integer list", {"2,3,3", "1", "-4,2147483647,0"},
       [](const std::string& t) {
         const auto list = T::DecodeIntList(t);
         if (T::DecodeIntList(T::EncodeIntList(list)) != list) throw std::logic_error("an integer list does not survive its own text");
       }},
      {"bridge list", {"15_2_3_1#20_3_4_1#", "10_6_1_3#", "30_1_5_1#10_3_4_1#15_2_2_1#"},
       [](const std::string& t) {
         const auto list = T::DecodeBridgeList(t);
         if (T::DecodeBridgeList(T::EncodeBridgeList(list)) != list) throw std::logic_error("a bridge list does not survive its own text");
       }},
      // The data folder's JSON files, read through the game's own readers from a file.
      {"settings file", JsonSeeds(R"({"is_muted": 1, "RATE_DIALOG_SHOW_TIME": 1.5, "last_weekly_achievement": "3"})"),
       [](const std::string& t) {
         const auto file = FuzzFile("settings.json", t);
         Platform::SettingsStore store;
         store.Open(file);
         store.Save();
         // What the store writes back is a flat object it opens again whole.
         if (std::filesystem::exists(file)) {
           std::ifstream in(file, std::ios::binary);
           const auto saved = nlohmann::json::parse(in, nullptr, false);
           if (!saved.is_object() || saved.size() > Platform::SettingsStore::kMaxKeys)
             throw std::logic_error("the settings store wrote back a file it would not keep");
           for (const auto& [key, value] : saved.items())
             if (value.is_structured()) throw std::logic_error("the settings store wrote back a nested value");
         }
       }},
      {"services file", JsonSeeds(R"({"network": {"mode": "offline"}, "ads": {"fill_rate": 0.5, "consent": "ask"}})"),
       [](const std::string& t) {
         std::string problems;
         (void)Platform::ServicesConfig::Load(FuzzFile("services.json", t), problems);
         if (problems.size() > 64 * 1024) throw std::logic_error("services.json problems run past a readable length");
       }},
      {"remote values", JsonSeeds(R"({"GameData_TimeBetweenAds_all_eq_all_eq": 33, "test_group": "b"})"),
       [](const std::string& t) {
         Platform::RemoteValues values;
         std::string error;
         if (Platform::LocalRemoteConfig::ReadValues(FuzzFile("remote_config.json", t), values, error) &&
             values.size() > Platform::LocalRemoteConfig::kMaxKeys)
           throw std::logic_error("more remote values were read than a file may hold");
       }},
  };
}

/// Mutates one of the seeds: inserted pieces of the texts' own vocabulary, deletions, repeats,
/// splices with other seeds, and now and then a long run of blanks.
class Mutator {
 public:
  explicit Mutator(uint64_t seed) : rng_(seed) {}

  std::string Next(const std::vector<std::string>& seeds) {
    static const char* pieces[] = {"RGBA(", ")", "(", ",", "#", "_", " ", "-", ".", "e", "E", "+", "0", "1", "9",
                                   "nan", "inf", "2147483648", "99999999999999999999", "\t", "\xff",
                                   "{", "}", "[", "]", "\"", ":", "\\u0000", "[[[[[[[[", "null", "true"};
    std::string s = seeds[Pick(seeds.size())];
    const int steps = 1 + static_cast<int>(Pick(4));
    for (int i = 0; i < steps; ++i) {
      const size_t at = s.empty() ? 0 : Pick(s.size() + 1);
      switch (Pick(7)) {
        case 0: s.insert(at, pieces[Pick(std::size(pieces))]); break;
        case 1: s.insert(at, 1, static_cast<char>(Pick(256))); break;
        case 2: if (!s.empty()) s.erase(std::min(at, s.size() - 1), 1 + Pick(4)); break;
        case 3: if (!s.empty()) s.insert(at, s.substr(Pick(s.size()), 1 + Pick(12))); break;
        case 4: s += seeds[Pick(seeds.size())]; break;
        case 5: if (!s.empty()) s[std::min(at, s.size() - 1)] = pieces[Pick(std::size(pieces))][0]; break;
        case 6: if (Pick(8) == 0) s.insert(at, Pick(20000), ' '); break;
      }
    }
    return s;
  }

 private:
  size_t Pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }
  std::mt19937_64 rng_;
};

/// Runs `iterations` mutated texts through the decoder (or until `deadline`); the first fault found.
inline std::optional<std::string> Run(const Decoder& d, uint64_t seed, uint64_t iterations,
                                      std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max()) {
  Mutator m(seed);
  for (uint64_t i = 0; i < iterations && std::chrono::steady_clock::now() < deadline; ++i) {
    const std::string text = m.Next(d.seeds);
    try {
      d.decodeAndCheck(text);
    } catch (const std::invalid_argument& e) {
      if (std::string(e.what()).size() > 512)
        return fmt::format("{}: a refusal message of {} characters", d.name, std::string(e.what()).size());
    } catch (const std::exception& e) {
      return fmt::format("{}: \"{}\" ({} characters): {}", d.name,
                         SelvarinKit::Utility::LanguageUtility::Excerpt(text), text.size(), e.what());
    }
  }
  return std::nullopt;
}

}  // namespace Testing::Fuzz
