/*
 * Turns services.json into a ServicesConfig, starting from the struct's defaults and overwriting
 * just the values that pass their checks. Load writes a default file when there is none, refuses
 * input that is too large, too deep or not an object, and passes the parsed root to Apply. Apply
 * walks the sections through a Reader, which appends one line per rejected value to the caller's
 * problem text. A key must therefore be spelled the same in Apply and in DefaultFileText, or the
 * written default is never read back.
 */
#include "platform/services/ServicesConfig.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/core/Files.h"
#include "platform/core/JsonShape.h"

namespace Platform {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace {

// Reads one member; a wrong type or range is reported and leaves the default.
class Reader {
 public:
  // Both references are kept, so the parsed file and the problem text must outlive the reader.
  Reader(const ordered_json& root, std::string& problems) : root_(root), problems_(problems) {}

  // Null means that the section's defaults stand. A missing section is silent, while one of the
  // wrong type is reported. The pointer leads into the parsed root and is good only while that
  // root is unchanged.
  const ordered_json* Section(const char* name) {
    auto it = root_.find(name);
    if (it == root_.end()) return nullptr;
    if (!it->is_object()) {
      Problem(std::string("\"") + name + "\" is not an object; using its defaults");
      return nullptr;
    }
    return &*it;
  }
  // Both limits are allowed values. With limits 0 and 1, a fill_rate of 1 is taken, while 1.5 or
  // the text "1" is reported and `out` keeps what it held. A missing key changes nothing and is
  // not reported.
  void Number(const ordered_json* s, const char* section, const char* key, double& out, double lo, double hi) {
    const ordered_json* v = Find(s, key);
    if (!v) return;
    if (!v->is_number() || v->get<double>() < lo || v->get<double>() > hi) {
      Problem(fmt(section, key) + " must be a number from " + Num(lo) + " to " + Num(hi));
      return;
    }
    out = v->get<double>();
  }
  void Text(const ordered_json* s, const char* section, const char* key, std::string& out) {
    const ordered_json* v = Find(s, key);
    if (!v) return;
    if (!v->is_string()) {
      Problem(fmt(section, key) + " must be a text");
      return;
    }
    out = v->get<std::string>();
  }
  void Flag(const ordered_json* s, const char* section, const char* key, bool& out) {
    const ordered_json* v = Find(s, key);
    if (!v) return;
    if (!v->is_boolean()) {
      Problem(fmt(section, key) + " must be true or false");
      return;
    }
    out = v->get<bool>();
  }
  /// A text that must be one of `names`; returns its index or -1 (missing or bad).
  int Choice(const ordered_json* s, const char* section, const char* key, std::initializer_list<const char*> names) {
    const ordered_json* v = Find(s, key);
    if (!v) return -1;
    std::string all;
    int i = 0;
    // The list of names is built up while searching and is used only when nothing matches. For
    // "ask" and "not_applicable" it becomes "ask", "not_applicable", with the comma left out
    // before the first. The match is exact, so "Ask" is rejected.
    for (const char* n : names) {
      if (v->is_string() && v->get<std::string>() == n) return i;
      all += (i++ ? ", " : "") + std::string("\"") + n + "\"";
    }
    Problem(fmt(section, key) + " must be one of " + all);
    return -1;
  }
  void Problem(const std::string& line) { problems_ += "services.json: " + line + "\n"; }

 private:
  // A null section counts as a missing key, so the readers above need just one null check.
  static const ordered_json* Find(const ordered_json* s, const char* key) {
    if (!s) return nullptr;
    auto it = s->find(key);
    return it == s->end() ? nullptr : &*it;
  }
  static std::string fmt(const char* section, const char* key) {
    return std::string("\"") + section + "." + key + "\"";
  }
  // A stream prints at most six significant digits by default and drops trailing zeros: 0.1 stays
  // 0.1, 600 stays 600, and 1e7 appears as 1e+07.
  static std::string Num(double v) {
    std::ostringstream o;
    o << v;
    return o.str();
  }
  const ordered_json& root_;
  std::string& problems_;
};

void Apply(const ordered_json& root, ServicesConfig& c, std::string& problems) {
  Reader r(root, problems);
  if (const auto* s = r.Section("network")) {
    // The case numbers are positions in the name list, so the two must be changed together.
    // "offline" is the second name, gives 1 and selects Offline; a missing or unknown name gives
    // -1 and falls to the default case, which keeps the mode as it was.
    switch (r.Choice(s, "network", "mode", {"online", "offline", "check"})) {
      case 0: c.network.mode = NetworkMode::Online; break;
      case 1: c.network.mode = NetworkMode::Offline; break;
      case 2: c.network.mode = NetworkMode::Check; break;
      default: break;
    }
    r.Text(s, "network", "check_url", c.network.checkUrl);
    r.Number(s, "network", "timeout_seconds", c.network.timeoutSeconds, 0.1, 60);
  }
  if (const auto* s = r.Section("ads")) {
    switch (r.Choice(s, "ads", "consent", {"ask", "not_applicable"})) {
      case 0: c.ads.consentAsked = true; break;
      case 1: c.ads.consentAsked = false; break;
      default: break;
    }
    r.Number(s, "ads", "fill_rate", c.ads.fillRate, 0, 1);
    r.Number(s, "ads", "load_seconds", c.ads.loadSeconds, 0, 600);
    r.Number(s, "ads", "ad_seconds", c.ads.adSeconds, 0, 600);
    r.Flag(s, "ads", "fail_display", c.ads.failDisplay);
    r.Flag(s, "ads", "double_reward", c.ads.doubleReward);
    r.Number(s, "ads", "revenue", c.ads.revenue, -1, 1000);
    r.Text(s, "ads", "network_name", c.ads.networkName);
    r.Text(s, "ads", "country_code", c.ads.countryCode);
    r.Text(s, "ads", "sdk_key", c.ads.sdkKey);
    // Number writes to a double, while the field is a float. The local starts from the current
    // height, so a missing or rejected key writes the same height back.
    double height = c.ads.bannerHeight;
    r.Number(s, "ads", "banner_height", height, 0, 500);
    c.ads.bannerHeight = static_cast<float>(height);
    r.Flag(s, "ads", "tablet", c.ads.tablet);
    r.Text(s, "ads", "rewarded_unit", c.ads.units.rewarded);
    r.Text(s, "ads", "interstitial_unit", c.ads.units.interstitial);
    r.Text(s, "ads", "banner_unit", c.ads.units.banner);
  }
  if (const auto* s = r.Section("remote_config")) {
    r.Number(s, "remote_config", "delay_seconds", c.remoteConfig.delaySeconds, 0, 3600);
    switch (r.Choice(s, "remote_config", "status",
                     {"success", "pending", "invalid", "throttled", "failed", "no_answer"})) {
      case 0: c.remoteConfig.status = RemoteFetchOutcome::Success; break;
      case 1: c.remoteConfig.status = RemoteFetchOutcome::Pending; break;
      case 2: c.remoteConfig.status = RemoteFetchOutcome::Invalid; break;
      case 3: c.remoteConfig.status = RemoteFetchOutcome::Throttled; break;
      case 4: c.remoteConfig.status = RemoteFetchOutcome::Failed; break;
      case 5: c.remoteConfig.status = RemoteFetchOutcome::NoAnswer; break;
      default: break;
    }
    // The remote-config file path is not a key of this section; it stays empty here and is chosen
    // when the services start.
    r.Number(s, "remote_config", "throttled_seconds", c.remoteConfig.throttledSeconds, 0, 1e7);
  }
  if (const auto* s = r.Section("consent")) {
    r.Text(s, "consent", "terms_url", c.consent.termsUrl);
    r.Text(s, "consent", "privacy_url", c.consent.privacyUrl);
  }
  if (const auto* s = r.Section("attribution")) {
    r.Text(s, "attribution", "dev_key", c.attribution.devKey);
    r.Text(s, "attribution", "ios_app_id", c.attribution.iosAppId);
  }
  if (c.network.mode == NetworkMode::Check) {
    const std::string& u = c.network.checkUrl;
    if (u.rfind("http://", 0) != 0 && u.rfind("https://", 0) != 0) {
      r.Problem("\"network.check_url\" must be an http:// or https:// address in \"check\" mode; "
                "checks will report no internet");
    }
  }
}

}  // namespace

// Numbers and texts come from a default-constructed config, but "online", "ask" and "success" are
// written out by hand and must follow the enum and flag defaults in the struct. The ordered JSON
// type keeps the keys in the order given here.
std::string ServicesConfig::DefaultFileText() {
  const ServicesConfig d;
  ordered_json j;
  j["network"] = {{"mode", "online"}, {"check_url", ""}, {"timeout_seconds", d.network.timeoutSeconds}};
  j["ads"] = {{"consent", "ask"},
              {"fill_rate", d.ads.fillRate},
              {"load_seconds", d.ads.loadSeconds},
              {"ad_seconds", d.ads.adSeconds},
              {"fail_display", d.ads.failDisplay},
              {"double_reward", d.ads.doubleReward},
              {"revenue", d.ads.revenue},
              {"network_name", d.ads.networkName},
              {"country_code", d.ads.countryCode},
              {"sdk_key", d.ads.sdkKey},
              {"banner_height", d.ads.bannerHeight},
              {"tablet", d.ads.tablet},
              {"rewarded_unit", d.ads.units.rewarded},
              {"interstitial_unit", d.ads.units.interstitial},
              {"banner_unit", d.ads.units.banner}};
  j["remote_config"] = {{"delay_seconds", d.remoteConfig.delaySeconds},
                        {"status", "success"},
                        {"throttled_seconds", d.remoteConfig.throttledSeconds}};
  j["consent"] = {{"terms_url", d.consent.termsUrl}, {"privacy_url", d.consent.privacyUrl}};
  j["attribution"] = {{"dev_key", d.attribution.devKey}, {"ios_app_id", d.attribution.iosAppId}};
  return j.dump(2) + "\n";
}

ServicesConfig ServicesConfig::Load(const fs::path& file, std::string& problems) {
  ServicesConfig config;
  std::error_code ec;
  // symlink_status looks at the link itself, so a link whose target is gone counts as existing and
  // is not written through; it goes on to the read below instead.
  if (!fs::exists(fs::symlink_status(file, ec))) {
    // The error code is not looked at: if the folder cannot be made, the stream fails to open and
    // the check after the write reports it.
    fs::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary);
    out << DefaultFileText();
    if (!out) problems += "services.json: could not write the defaults to " + file.string() + "\n";
    return config;
  }
  ordered_json root;
  try {
    const std::string text = Files::ReadPlainFile(file, kMaxFileBytes);
    // Deep values recurse in the parser and wide ones insert with a linear search: refuse both first.
    if (const std::string tooBig = JsonLimitProblem(text, kMaxDepth, kMaxMembers); !tooBig.empty())
      throw std::runtime_error(tooBig);
    root = ordered_json::parse(text);
    // An array or a bare number is valid JSON but has no sections, so it is handled like a damaged
    // file.
    if (!root.is_object()) throw std::runtime_error("the top level is not an object");
  } catch (const std::exception& e) {
    // Moving the file away keeps the user's text and lets the next start write fresh defaults. An
    // empty result means that the move failed, and the message says so.
    const fs::path bad = Files::MoveAside(file, ".bad");
    problems += "services.json: " + file.string() + " is damaged (" + e.what() + "); " +
                (bad.empty() ? std::string("it could not be moved aside") : "moved it to " + bad.string()) +
                " and using the default services\n";
    return config;
  }
  // Reached only with a root object that parsed, so from here on a bad value costs that value
  // alone and not the whole file.
  Apply(root, config, problems);
  return config;
}

}  // namespace Platform
