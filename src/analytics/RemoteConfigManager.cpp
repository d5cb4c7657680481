/*
 * Fetches remote values and writes each into the database column its key names. After a one-second
 * wait a fetch starts and a time-out runs beside it; the completed fetch hands the activated
 * values one by one to the key parser, which can end the walk. The static ready flag goes up at
 * whichever comes first, completion or time-out. The database's update function has to be
 * connected by the time values arrive, or the first key that reaches it stops the rest.
 */
#include "analytics/RemoteConfigManager.h"

#include <charconv>
#include <ctime>
#include <vector>

#include "analytics/AnalyticsTransports.h"
#include "persistence/DatabaseFunctions.h"
#include "platform/core/Device.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/services/Services.h"

namespace SelvarinKit::Analytics {

using Platform::Services;

namespace {

// Counted from the start of the fetch, which itself waits 1 s, so waiters are released about 13 s
// after Initialize begins at the latest.
constexpr double kTimeOutSeconds = 12;

Platform::Ref<RemoteConfigManager>& Instance() {
  static Platform::Ref<RemoteConfigManager> instance;
  return instance;
}

// Empty pieces are kept: "a__b" gives "a", "" and "b". At the last piece `at` is npos, and substr
// cuts the oversized count to the end of the key.
std::vector<std::string> Split(const std::string& key) {
  std::vector<std::string> pieces;
  size_t start = 0;
  for (;;) {
    const size_t at = key.find('_', start);
    pieces.push_back(key.substr(start, at - start));
    if (at == std::string::npos) return pieces;
    start = at + 1;
  }
}

std::string UtcText(double unixSeconds) {
  const std::time_t t = static_cast<std::time_t>(unixSeconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &tm);
  return text;
}

}  // namespace

RemoteConfigManager& RemoteConfigManager::CreateInstance(int dbVersion) {
  Platform::Object& object = Platform::Engine::Current().Scenes().Persistent().CreateObject("RemoteConfigManager");
  RemoteConfigManager& manager = object.AddComponent<RemoteConfigManager>(dbVersion);
  // A later manager replaces an earlier one here; OnDestroy compares before clearing, so the end
  // of the older one leaves the newer registered.
  Instance() = &manager;
  manager.StartSequence(manager.Initialize());
  return manager;
}

RemoteConfigManager* RemoteConfigManager::GetInstance() { return Instance().Get(); }

void RemoteConfigManager::Init(int dbVersion) {
  _dbVersion = dbVersion;
  StartSequence(Initialize());
}

void RemoteConfigManager::OnStart() {
  // CreateInstance already builds the object in the persistent scene; only a manager placed in
  // another scene has to be moved.
  if (&GetObject().GetScene() != &Platform::Engine::Current().Scenes().Persistent())
    Platform::Engine::Current().Scenes().KeepAcrossScenes(GetObject());
}

void RemoteConfigManager::OnDestroy() {
  if (Instance().Get() == this) Instance().Reset();
}

Platform::Sequence RemoteConfigManager::Initialize() {
  co_await Platform::Seconds(1);
  FetchDataAsync();
  StartSequence(EnableWithTimeOut());
}

Platform::Sequence RemoteConfigManager::EnableWithTimeOut() {
  co_await Platform::Seconds(kTimeOutSeconds);
  IsRemoteConfigReady = true;
}

void RemoteConfigManager::FetchDataAsync() {
  Platform::Debug::Log("Fetching data...");
  // The callbacks hold a Ref instead of `this` and test it, because the answer may come after the
  // manager is gone.
  Platform::Ref<RemoteConfigManager> self = this;
  auto fetch = [self] {
    Services::RemoteConfig().FetchAndActivate([self] {
      if (auto* m = self.Get()) m->FetchComplete();
    });
  };
  // In the editor the fetch is passed on as the callback of the settings change, so it follows
  // that change.
  if (Platform::Device::IsEditor()) Services::RemoteConfig().SetZeroFetchSettings(fetch);
  else fetch();
}

void RemoteConfigManager::FetchComplete() {
  // Raised before the status is examined, so a pending or failed fetch releases the waiters too.
  IsRemoteConfigReady = true;
  const Platform::RemoteFetchInfo& info = Services::RemoteConfig().Info();
  if (info.status == Platform::RemoteFetchStatus::Pending) {
    Platform::Debug::Log("Latest Fetch call still pending.");
    return;
  }
  if (info.status != Platform::RemoteFetchStatus::Success) {
    switch (info.failure) {
      case Platform::RemoteFetchFailure::Invalid: Platform::Debug::Log("Fetch failed for Invalid reason"); break;
      case Platform::RemoteFetchFailure::Throttled:
        Platform::Debug::Log("Fetch throttled until " + UtcText(info.throttledUntilUnix));
        break;
      case Platform::RemoteFetchFailure::Other: Platform::Debug::Log("Fetch failed for unknown reason"); break;
      case Platform::RemoteFetchFailure::None: break;
    }
    return;
  }
  Platform::Debug::Log("Fetch success");
  // A false from ApplyKey leaves the remaining keys unapplied, while those already written stay.
  for (const auto& [key, value] : Services::RemoteConfig().ActivatedValues())
    if (!ApplyKey(key, value)) return;
  Platform::Debug::Log("Remote data loaded and ready (last fetch time " + UtcText(info.fetchTimeUnix) + ").");
}

// Returns true for a key that is merely skipped. Example: "gem_coin_12_gt_3_eq" at content version
// 13 passes 13 > 12 and updates column coin of table gem where "id = 3"; at version 12 it is
// skipped.
bool RemoteConfigManager::ApplyKey(const std::string& key, const std::string& value) {
  if (key == "test_group") {
    InsightsAnalyticsUtils::GetInstance().SetUserProperty("test_group", value);
    return true;
  }
  const std::vector<std::string> pieces = Split(key);
  // An underscore inside a table or column name adds a piece, so such a key is refused here.
  if (pieces.size() != 6) {
    Platform::Debug::LogError("Remote configuration: key " + Platform::Debug::Quoted(key) +
                              " is skipped: it is not of the form table_column_version_test_row_op");
    return true;
  }
  if (pieces[2] != "all") {
    int version = 0;
    const std::string& v = pieces[2];
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), version);
    // Checking `end` as well refuses "12a", which from_chars alone would read as 12.
    if (ec != std::errc() || end != v.data() + v.size()) {
      Platform::Debug::LogError("Remote configuration: the version of key " + Platform::Debug::Quoted(key) +
                                " is not a whole number; the remaining keys are not applied");
      return false;
    }
    const std::string& test = pieces[3];
    const bool applies = test == "eq" ? _dbVersion == version
                         : test == "gt" ? _dbVersion > version
                         : test == "st" ? _dbVersion < version
                                        : false;
    if (test != "eq" && test != "gt" && test != "st") {
      Platform::Debug::LogError("Remote configuration: key " + Platform::Debug::Quoted(key) +
                                " is skipped: its version test is not eq, gt or st");
      return true;
    }
    if (!applies) {
      Platform::Debug::Log("Remote configuration: key " + Platform::Debug::Quoted(key) +
                           " is skipped: it is not for this content version");
      return true;
    }
  }
  std::string where;
  // Row "all" builds no condition, and an operator other than gt or st counts as equality.
  if (pieces[4] != "all") {
    const char* op = pieces[5] == "gt" ? ">" : pieces[5] == "st" ? "<" : "=";
    where = "id " + std::string(op) + " " + pieces[4];
  }
  try {
    // Thrown into the catch below, so a missing connection is logged and ends the walk like a
    // failed update.
    if (!DatabaseFunctions::UpdateDb) throw std::logic_error("the database is not connected");
    DatabaseFunctions::UpdateDb(pieces[0], pieces[1], value, where);
  } catch (const std::exception& e) {
    // The reason may repeat the value: it is held to a readable length too.
    Platform::Debug::LogError("Remote configuration: key " + Platform::Debug::Quoted(key) + " was not applied (" +
                              Platform::Debug::Printable(e.what()) + "); the remaining keys are not applied");
    return false;
  }
  return true;
}

}  // namespace SelvarinKit::Analytics
