#pragma once
// services.json: how the local stand-ins of the outside services behave.
#include <filesystem>
#include <string>

namespace Platform {

enum class NetworkMode { Online, Offline, Check };
enum class RemoteFetchOutcome { Success, Pending, Invalid, Throttled, Failed, NoAnswer };

struct NetworkConfig {
  NetworkMode mode = NetworkMode::Online;
  std::string checkUrl;          // required by Check; http or https only
  double timeoutSeconds = 4;
};

struct AdUnitsConfig {
  std::string rewarded = "7c2e9f41a05b3d68";
  std::string interstitial = "e41b08d3c97a2f56";
  std::string banner = "5d93a7c1f2086eb4";
};

struct AdsConfig {
  bool consentAsked = true;       // "ask": the consent dialog applies; "not_applicable": it does not
  double fillRate = 1;            // chance that a load fills
  double loadSeconds = 1;         // time a load takes
  double adSeconds = 5;           // countdown of a full-screen ad
  bool failDisplay = false;       // every show fails to display
  bool doubleReward = false;      // every watched rewarded ad reports its reward twice, as some networks do
  double revenue = 0.02;          // reported per impression, USD
  std::string networkName = "LocalAds";
  std::string countryCode = "US";
  std::string sdkKey;             // account key of the mediation service
  float bannerHeight = 50;        // adaptive banner height in dots
  bool tablet = false;
  AdUnitsConfig units;
};

struct RemoteConfigConfig {
  double delaySeconds = 0.5;
  RemoteFetchOutcome status = RemoteFetchOutcome::Success;
  double throttledSeconds = 3600;  // how long a throttled fetch says it is held back
  std::filesystem::path file;      // empty: <data-dir>/remote_config.json
};

struct ConsentConfig {
  std::string termsUrl = "https://www.example.com/terms";
  std::string privacyUrl = "https://www.example.com/privacy";
};

struct AttributionConfig {
  std::string devKey;
  std::string iosAppId = "1584309271";
};

struct ServicesConfig {
  NetworkConfig network;
  AdsConfig ads;
  RemoteConfigConfig remoteConfig;
  ConsentConfig consent;
  AttributionConfig attribution;

  /// The largest file, its deepest nesting and the most members one object of it may hold.
  static constexpr size_t kMaxFileBytes = 1 << 20;
  static constexpr int kMaxDepth = 16;
  static constexpr size_t kMaxMembers = 1000;

  /// Reads `file`, writing the defaults first when it does not exist. A file that is not a plain
  /// file, is past the limits above or is not valid JSON is moved aside to <file>.bad and the defaults are used; a bad value keeps its default.
  /// Every problem is described in plain words in `problems` (one line each).
  static ServicesConfig Load(const std::filesystem::path& file, std::string& problems);
  /// The default file, with every key.
  static std::string DefaultFileText();
};

}  // namespace Platform
