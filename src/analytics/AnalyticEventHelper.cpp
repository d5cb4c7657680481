/*
 * Turns the moments of a run, shop actions and advertisements into named events and hands them to
 * MetricsAnalyticUtils. A level's description joins the counters stored in Settings with the facts
 * bound through SetGameFacts, so the facts must be bound before an event with level context is
 * sent. Starting a level or stage also stores it in Settings, and SendLevelFinished removes the
 * level again. A level still stored when ReportInterruptedRun runs therefore marks a run that was
 * cut off, and it is closed through the same finish events. A win moves the stored numbers on for
 * the next level.
 */
#include "analytics/AnalyticEventHelper.h"

#include <cfenv>
#include <cmath>
#include <stdexcept>

#include "analytics/AnalyticsData.h"
#include "analytics/GameFacts.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Settings.h"
#include "platform/core/Time.h"

namespace Selvarin::Analytics {

using Platform::AnalyticsParams;
using Platform::Settings;
using SelvarinKit::Analytics::MetricsAnalyticUtils;

namespace {

// These names address values that outlive the app's process, so renaming one makes its counter
// start again from the default.
constexpr const char* kLevelNumber = "Analytics_Level_Number";
constexpr const char* kBossNumber = "Analytics_Boss_Number";
constexpr const char* kBonusNumber = "Analytics_Bonus_Number";
constexpr const char* kPlayingLevel = "Analytics_Playing_Level";
constexpr const char* kPlayingStage = "Analytics_Playing_Stage";
constexpr const char* kPlayingTime = "Analytics_Playing_Time";
// Counters read back from the settings file stay far from the integer limit they are stepped past.
constexpr int kMostCounted = 1'000'000'000;
// Level 34 is sent with level_random 0, level 35 and later with 1.
constexpr int kLastDesignedLevel = 34;

// Returned by reference so that SetGameFacts can replace the pointer. The facts are borrowed:
// nothing here deletes them, so they must stay alive for as long as they are bound.
GameFacts*& CurrentFacts() {
  static GameFacts* facts = nullptr;
  return facts;
}

Platform::Ref<AnalyticEventHelper>& Instance() {
  static Platform::Ref<AnalyticEventHelper> instance;
  return instance;
}

int LevelNumber() { return Settings::GetIntIn(kLevelNumber, 1, 1, kMostCounted); }

// Whole seconds, a half going to the even neighbour.
int64_t RoundSeconds(double seconds) {
  // nearbyint follows the current rounding mode, so the mode is set for this one call and then put
  // back for other code. 2.5 gives 2 and 3.5 gives 4.
  const int mode = std::fegetround();
  std::fesetround(FE_TONEAREST);
  const double r = std::nearbyint(seconds);
  std::fesetround(mode);
  return static_cast<int64_t>(r);
}

// Each kind has its own counter. An unset boss or bonus counter reads as 1 here, while
// SendLevelFinished steps it up from 0, so the first boss is "boss_1" whether or not a win led to
// it.
std::string LevelName(LevelKind kind) {
  switch (kind) {
    case LevelKind::Boss: return "boss_" + std::to_string(Settings::GetIntIn(kBossNumber, 1, 0, kMostCounted));
    case LevelKind::Normal: return "normal_" + std::to_string(LevelNumber());
    case LevelKind::Gem: return "bonus_" + std::to_string(Settings::GetIntIn(kBonusNumber, 1, 0, kMostCounted));
  }
  return "";
}

const char* LevelType(LevelKind kind) {
  switch (kind) {
    case LevelKind::Gem: return "bonus";
    case LevelKind::Boss: return "boss";
    default: return "normal";
  }
}

// Queueing is on for events sent this way: during a pending ad watch they wait in the transport.
// `now` asks for a flush right after the event is reported.
void Send(const char* name, const AnalyticsParams& params, bool now) {
  MetricsAnalyticUtils::GetInstance().SendEvent(name, params, now, true);
}

void Append(AnalyticsParams& to, const AnalyticsParams& from) { to.insert(to.end(), from.begin(), from.end()); }

}  // namespace

// Fails with an exception instead of sending an event without its level context.
GameFacts& Facts() {
  if (!CurrentFacts()) throw std::logic_error("The analytics have no game facts (call BindAnalyticsToDatabase)");
  return *CurrentFacts();
}

void SetGameFacts(GameFacts* facts) { CurrentFacts() = facts; }

AnalyticEventHelper& AnalyticEventHelper::CreateInstance() {
  Platform::Object& object = Platform::Engine::Current().Scenes().Persistent().CreateObject("AnalyticEventHelper");
  AnalyticEventHelper& helper = object.AddComponent<AnalyticEventHelper>();
  Instance() = &helper;
  return helper;
}

AnalyticEventHelper& AnalyticEventHelper::GetInstance() {
  if (auto* h = Instance().Get()) return *h;
  return CreateInstance();
}

void AnalyticEventHelper::OnDestroy() {
  // Only the registered helper clears the reference. An older one destroyed after CreateInstance
  // made another must leave the newer one in place.
  if (Instance().Get() == this) Instance().Reset();
}

const char* AnalyticEventHelper::DifficultyName(int band) {
  static const char* names[] = {"very_very_easy", "very_easy", "easy", "medium", "hard", "very_hard", "very_very_hard"};
  return band >= 0 && band <= 6 ? names[band] : "undefined";
}

// `levelId` decides the kind and level_random, but the numbers come from the stored counters, so
// an event must be built before those are stepped. Integers are stored as int64_t because
// SendVideoAdsWatched reads level_count back with std::get<int64_t>, which throws on any other
// type.
AnalyticsParams AnalyticEventHelper::LevelContext(int levelId, int band) {
  const LevelKind kind = Facts().FirstStageKind(levelId);
  return {{"level_number", int64_t{LevelNumber()}},
          {"level_name", LevelName(kind)},
          {"level_count", int64_t{Facts().TotalGamesCount()}},
          {"level_diff", std::string(DifficultyName(band))},
          {"level_loop", int64_t{1}},
          {"level_random", int64_t{levelId > kLastDesignedLevel ? 1 : 0}},
          {"level_type", std::string(LevelType(kind))}};
}

void AnalyticEventHelper::SendLevelStarted() {
  const int level = Facts().CurrentLevelId();
  Send("level_start", LevelContext(level, Facts().DifficultyBand()), true);
  // Marks the run as open until SendLevelFinished deletes the key.
  Settings::SetInt(kPlayingLevel, level);
}

// Reports the end of a run, then steps the counters if it was won. The caller sets
// AnalyticsData::EndTime first, as SendResetGame does, because the duration is taken from it.
void AnalyticEventHelper::SendLevelFinished(int level, bool isWin, int levelDifficulty, bool isReset, bool isClosed) {
  Settings::DeleteKey(kPlayingLevel);
  const int n = LevelNumber();
  // A reset outranks a win: it is sent as "reset", with partial progress, and leaves the counters
  // alone.
  isWin = isWin && !isReset;
  std::string result = isReset ? "reset" : isWin ? "win" : "lose";
  int64_t progress = 100;
  if (!isWin) {
    // A level without floors cannot have progressed.
    const int floors = Facts().FloorCount();
    // Counts only the floors completed before the current stage: on stage 3 of 4 floors, (3 - 1) /
    // 4 gives 50.
    progress = floors > 0 ? static_cast<int64_t>(std::floor((AnalyticsData::CurrentStage - 1) / double(floors) * 100.0))
                          : 0;
  }
  int64_t time = RoundSeconds(AnalyticsData::EndTime - AnalyticsData::StartTime);
  // A closed run is reported by a later process, where the start and end times in memory are no
  // longer those of the run. The stored seconds replace them, 0 if there are none.
  if (isClosed) {
    time = Settings::GetIntIn(kPlayingTime, 0, 0, kMostCounted);
    result = "game_closed";
  }
  AnalyticsParams params = LevelContext(level, levelDifficulty);
  Append(params, {{"result", result},
                  {"time", time},
                  {"progress", progress},
                  {"continue", int64_t{0}},
                  {"interstitial_viewed", int64_t{SelvarinAnalyticsData::NumberOfAdsDisplayedInGame}},
                  {"punch_other_count", int64_t{AnalyticsData::HitOtherCount}},
                  {"punch_by_other_count", int64_t{AnalyticsData::HitByOtherCount}},
                  {"collected_dumbbell_count", int64_t{AnalyticsData::EatCount}}});
  Send("level_finish", params, true);
  if (!isWin) return;
  // The kind of the next level decides which counters move, so a boss or bonus number is stepped
  // on reaching that level, not on beating it. Going from level number 5 to a gem level keeps 5
  // and raises only the bonus number; the normal level after it becomes 6.
  switch (Facts().FirstStageKind(level + 1)) {
    case LevelKind::Gem:
      Settings::SetInt(kBonusNumber, Settings::GetIntIn(kBonusNumber, 0, 0, kMostCounted) + 1);
      break;
    case LevelKind::Boss:
      Settings::SetInt(kLevelNumber, n + 1);
      Settings::SetInt(kBossNumber, Settings::GetIntIn(kBossNumber, 0, 0, kMostCounted) + 1);
      break;
    case LevelKind::Normal:
      Settings::SetInt(kLevelNumber, n + 1);
      break;
  }
}

void AnalyticEventHelper::SendResetGame(int level) {
  AnalyticsData::EndTime = Platform::Time::Now();
  SendLevelFinished(level, false, Facts().DifficultyBand(), true, false);
}

AnalyticsParams AnalyticEventHelper::StageParams() {
  const int stage = AnalyticsData::CurrentStage;
  return {{"stage_number", int64_t{stage}}, {"stage_name", "stage_" + std::to_string(stage)}, {"stage_count", int64_t{stage}}};
}

void AnalyticEventHelper::SendStageStarted() {
  AnalyticsParams params = StageParams();
  Append(params, LevelContext(Facts().CurrentLevelId(), Facts().DifficultyBand()));
  Send("stage_start", params, true);
  // Kept so that ReportInterruptedRun can name the stage, since CurrentStage starts again at 1 in
  // a new process.
  Settings::SetInt(kPlayingStage, AnalyticsData::CurrentStage);
}

// Takes the end time itself, so unlike SendLevelFinished it needs only StageStartTime set
// beforehand. Progress is all or nothing: 100 or 0.
void AnalyticEventHelper::SendStageFinished(bool isWin) {
  AnalyticsData::StageEndTime = Platform::Time::Now();
  const int64_t time = RoundSeconds(AnalyticsData::StageEndTime - AnalyticsData::StageStartTime);
  AnalyticsParams params = StageParams();
  Append(params, {{"time", time}, {"progress", int64_t{isWin ? 100 : 0}}, {"continue", int64_t{0}}});
  Append(params, LevelContext(Facts().CurrentLevelId(), Facts().DifficultyBand()));
  Send("stage_finish", params, true);
}

void AnalyticEventHelper::SendButtonClicked(const std::string& buttonName) {
  Send("button_clicked", {{"button_name", buttonName}}, false);
}

// The skin name is sent with its type in front, so type "hat" and name "red" give "hat_red".
// SendShopItemClicked builds it the same way, which lets the two events be matched.
void AnalyticEventHelper::SendBuyEvent(const std::string& skinType, const std::string& skinName,
                                       const std::string& unlockType, int coin) {
  Send("skin_unlock",
       {{"skin_type", skinType}, {"skin_name", skinType + "_" + skinName}, {"unlock_type", unlockType},
        {"price", int64_t{coin}}},
       false);
}

void AnalyticEventHelper::SendShopItemClicked(const std::string& skinType, const std::string& skinName,
                                              const std::string& action) {
  Send("shop_item_clicked", {{"skin_type", skinType}, {"skin_name", skinType + "_" + skinName}, {"action", action}},
       false);
}

void AnalyticEventHelper::SendRateUs(const std::string& reason, int result) {
  Send("rate_us", {{"show_reason", reason}, {"rate_result", int64_t{result}}}, false);
}

void AnalyticEventHelper::SendGetWeeklyAchievement(int achievement) {
  Send("daily_achievement", {{"day", int64_t{achievement}}}, false);
}

// "connection" is the answer of the transport's last periodic check; no new check is made for the
// event.
AnalyticsParams AnalyticEventHelper::AdParams(AdType adType, const std::string& placement, AdResult result) {
  return {{"ad_type", std::string(SelvarinKit::Analytics::AdTypeName(adType))},
          {"placement", placement},
          {"result", std::string(SelvarinKit::Analytics::AdResultName(result))},
          {"connection", MetricsAnalyticUtils::GetInstance().HaveInternet()}};
}

// A Success result also makes the transport hold back queued events until SendVideoAdsWatched is
// called.
void AnalyticEventHelper::SendVideoAdsAvailable(AdType adType, const std::string& placement, AdResult result) {
  MetricsAnalyticUtils::GetInstance().SendVideoAdsAvailable(AdParams(adType, placement, result), result);
}

void AnalyticEventHelper::SendVideoAdsStarted(AdType adType, const std::string& placement, AdResult result) {
  MetricsAnalyticUtils::GetInstance().SendVideoAdsStarted(AdParams(adType, placement, result));
}

// Ends the hold on queued events, so it has to follow an availability report with Success even if
// the video brought no reward.
void AnalyticEventHelper::SendVideoAdsWatched(AdType adType, const std::string& placement, AdResult result) {
  // These videos come after the level's finish has already moved the numbers on.
  const int64_t afterFinish = placement == "spin_wheel" || placement == "replay" ? 1 : 0;
  const int level = Facts().CurrentLevelId();
  AnalyticsParams params = AdParams(adType, placement, result);
  AnalyticsParams context = LevelContext(level, Facts().DifficultyBand());
  // Adjusts the finished context by parameter name, so renaming one in LevelContext must be
  // repeated here. With a stored level number of 6, a "replay" video is sent with 5, the level
  // just finished.
  for (auto& [name, value] : context) {
    if (name == "level_number") value = int64_t{LevelNumber()} - afterFinish;
    else if (name == "level_count") value = std::get<int64_t>(value) - afterFinish;
    else if (name == "level_type")
      value = std::string(Facts().FirstStageKind(level) == LevelKind::Normal ? "normal" : "bonus");
  }
  Append(params, context);
  MetricsAnalyticUtils::GetInstance().SendVideoAdsWatched(params);
}

// Does nothing unless a level is still stored; -1 stands for none. The stage is restored first
// because both finish events read it: stage 3 of 4 floors is closed with progress 50.
// SendLevelFinished deletes the level key, so a second call reports nothing.
void AnalyticEventHelper::ReportInterruptedRun() {
  const int level = Settings::GetIntIn(kPlayingLevel, -1, -1, kMostCounted);
  if (level == -1) return;
  AnalyticsData::CurrentStage = Settings::GetIntIn(kPlayingStage, 1, 1, kMostCounted);
  SendStageFinished(false);
  SendLevelFinished(level, false, Facts().DifficultyBand(), false, true);
}

}  // namespace Selvarin::Analytics
