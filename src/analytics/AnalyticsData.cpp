/*
 * Holds counters that the events and the interstitial scheduler read: AnalyticsData for one run
 * and its current stage, SelvarinAnalyticsData for the games so far and the latest level. Reset
 * prepares the next run, while Clear puts the start values back; the name functions turn ad enums
 * into event text.
 */
#include "analytics/AnalyticsData.h"

#include "analytics/AdResult.h"
#include "platform/core/Time.h"

namespace Selvarin::Analytics {

void AnalyticsData::Reset() {
  const double now = Platform::Time::Now();
  GemLevelCoins = 0;
  StartTime = now;
  EndTime = 0;
  HitByOtherCount = HitOtherCount = EatCount = HitByTrapCount = 0;
  // Stages count from 1, so a run lost in its first stage reports progress 0.
  CurrentStage = 1;
  StageStartTime = now;
  StageEndTime = 0;
}

void AnalyticsData::Clear() {
  StartTime = EndTime = StageStartTime = StageEndTime = 0;
  HitByOtherCount = HitOtherCount = EatCount = HitByTrapCount = GemLevelCoins = 0;
  CurrentStage = 1;
}

void SelvarinAnalyticsData::Reset(int playerLevelInput, bool isGemLevelInput) {
  // The one field here that carries over from run to run; above 0 it lets the interstitial clock
  // run.
  ++NumberOfGamesSoFar;
  NumberOfAdsDisplayedInGame = 0;
  PlayerLevel = playerLevelInput;
  IsGemLevel = isGemLevelInput;
}

void SelvarinAnalyticsData::Clear() {
  NumberOfGamesSoFar = NumberOfAdsDisplayedInGame = PlayerLevel = 0;
  IsGemLevel = false;
}

}  // namespace Selvarin::Analytics

namespace SelvarinKit::Analytics {

const char* AdResultName(AdResult result) {
  switch (result) {
    case AdResult::None: return "none";
    case AdResult::Success: return "success";
    case AdResult::NotAvailable: return "not_available";
    case AdResult::Start: return "start";
    case AdResult::Cancel: return "canceled";
    case AdResult::Watched: return "watched";
    case AdResult::Clicked: return "clicked";
    case AdResult::Failed: return "failed";
  }
  // Reached only by a value outside the enum.
  return "default";
}

const char* AdTypeName(AdType type) { return type == AdType::Interstitial ? "interstitial" : "rewarded"; }

}  // namespace SelvarinKit::Analytics
