#pragma once
// The game's one entry point for analytic events: it adds the level context and the run's
// counters and hands each event to the metrics transport.
#include <string>

#include "analytics/AdResult.h"
#include "analytics/AnalyticsTransports.h"
#include "platform/core/Component.h"

namespace Selvarin::Analytics {

using SelvarinKit::Analytics::AdResult;
using SelvarinKit::Analytics::AdType;

class AnalyticEventHelper final : public Platform::Component {
 public:
  /// Creates the helper on an object kept across scene changes.
  static AnalyticEventHelper& CreateInstance();
  /// The helper, made again first if it was destroyed.
  static AnalyticEventHelper& GetInstance();

  void SendLevelStarted();
  void SendLevelFinished(int level, bool isWin, int levelDifficulty, bool isReset, bool isClosed);
  void SendResetGame(int level);
  void SendStageStarted();
  void SendStageFinished(bool isWin);
  void SendButtonClicked(const std::string& buttonName);
  void SendBuyEvent(const std::string& skinType, const std::string& skinName, const std::string& unlockType, int coin);
  void SendShopItemClicked(const std::string& skinType, const std::string& skinName, const std::string& action);
  void SendRateUs(const std::string& reason, int result);
  void SendGetWeeklyAchievement(int achievement);
  void SendVideoAdsAvailable(AdType adType, const std::string& placement, AdResult result);
  void SendVideoAdsStarted(AdType adType, const std::string& placement, AdResult result);
  void SendVideoAdsWatched(AdType adType, const std::string& placement, AdResult result);
  /// A run the app did not live to finish is reported as closed (at the start of a level scene).
  void ReportInterruptedRun();

  /// "very_very_easy" ... "very_very_hard", "undefined" outside 0 to 6.
  static const char* DifficultyName(int band);
  /// The seven parameters that describe level `levelId` for the player now.
  static Platform::AnalyticsParams LevelContext(int levelId, int band);

 protected:
  void OnDestroy() override;

 private:
  static Platform::AnalyticsParams StageParams();
  static Platform::AnalyticsParams AdParams(AdType adType, const std::string& placement, AdResult result);
};

}  // namespace Selvarin::Analytics
