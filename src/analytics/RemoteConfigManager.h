#pragma once
// Remote values written into the database columns their keys name, and the ready flag that the
// loading screen, the joystick and the advertising set-up wait for.
#include <string>

#include "platform/core/Component.h"

namespace SelvarinKit::Analytics {

class RemoteConfigManager final : public Platform::Component {
 public:
  explicit RemoteConfigManager(int dbVersion) : _dbVersion(dbVersion) {}

  /// Creates the object "RemoteConfigManager" kept across scene changes and starts fetching.
  static RemoteConfigManager& CreateInstance(int dbVersion);
  static RemoteConfigManager* GetInstance();
  /// Stores the version and starts fetching.
  void Init(int dbVersion);
  /// Start-up value of the flag (a new engine in tests).
  static void ResetReadyFlag() { IsRemoteConfigReady = false; }

  /// Applies the activated values of the last fetch (runs on the main thread).
  void FetchComplete();

  /// Remote values have been applied, or waiting for them was given up.
  static inline bool IsRemoteConfigReady = false;

 protected:
  void OnStart() override;
  void OnDestroy() override;

 private:
  Platform::Sequence Initialize();
  Platform::Sequence EnableWithTimeOut();
  void FetchDataAsync();
  /// Applies one key; false when processing has to stop.
  bool ApplyKey(const std::string& key, const std::string& value);

  int _dbVersion;
};

}  // namespace SelvarinKit::Analytics
