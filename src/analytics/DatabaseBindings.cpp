/*
 * Answers the analytics' questions about the player from data-service instance 0 and sends the
 * data services' user properties to insights. BindAnalyticsToDatabase registers both adapters and
 * the internet flag source. Facts are looked up on each call and not cached here.
 */
#include "analytics/DatabaseBindings.h"

#include "analytics/AnalyticsTransports.h"
#include "analytics/GameFacts.h"
#include "persistence/AnalyticsDataService.h"
#include "persistence/LevelDataService.h"
#include "persistence/UserPropertySink.h"
#include "platform/services/Services.h"
#include "util/GameUtility.h"

namespace Selvarin::Analytics {

namespace {

using Selvarin::Database::AnalyticsDataService;
using Selvarin::Database::LevelDataService;

class DatabaseGameFacts final : public GameFacts {
 public:
  int CurrentLevelId() override { return LevelDataService::GetInstance(0).GetLastLevel().id; }
  // The cast relies on LevelKind using the stored numbers: a stageType of 1 reads as Boss.
  // Renumbering the enum would misread existing rows.
  LevelKind FirstStageKind(int levelId) override {
    return static_cast<LevelKind>(LevelDataService::GetInstance(0).GetStage(levelId, 1).stageType);
  }
  int TotalGamesCount() override { return AnalyticsDataService::GetInstance(0).GetPlayerAnalytics().totalGamesCount; }
  int DifficultyBand() override { return AnalyticsDataService::GetInstance(0).GetLevelDifficulty(); }
  int FloorCount() override { return static_cast<int>(LevelDataService::GetInstance(0).GetPlatformDetails().size()); }
};

// Straight to the insights service: the boot sets properties before it creates the transports,
// and reaching for the transport here would make a second one.
class InsightsUserProperties final : public Selvarin::Database::UserPropertySink {
 public:
  void SetUserProperty(std::string_view name, std::string_view value) override {
    Platform::Services::Insights().SetUserProperty(std::string(name), std::string(value));
  }
};

}  // namespace

void BindAnalyticsToDatabase() {
  // Only pointers are registered, so the adapters are static to outlive the call; binding again
  // passes the same two objects.
  static DatabaseGameFacts facts;
  static InsightsUserProperties properties;
  SetGameFacts(&facts);
  Selvarin::Database::SetUserPropertySink(&properties);
  // The transport is looked up when the flag is asked for, so binding alone does not create it.
  SelvarinKit::Utility::GameUtility::SetInternetFlagSource(
      [] { return SelvarinKit::Analytics::MetricsAnalyticUtils::GetInstance().HaveInternet(); });
}

}  // namespace Selvarin::Analytics
