#pragma once
// A headless engine with the local services started on its data folder, fixed game facts and
// helpers that read the analytics files back.
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "analytics/AnalyticsData.h"
#include "platform/core/DiskWriter.h"
#include "analytics/GameFacts.h"
#include "analytics/RemoteConfigManager.h"
#include "core/GameState.h"
#include "persistence/DatabaseFunctions.h"
#include "platform/core/Log.h"
#include "platform/services/Services.h"
#include "support/TestEngine.h"

namespace Testing {

struct FakeFacts final : Selvarin::Analytics::GameFacts {
  int levelId = 1;
  std::vector<Selvarin::Analytics::LevelKind> kinds;  // by level id - 1; Normal past the end
  int totalGames = 1;
  int band = 0;
  int floors = 5;

  int CurrentLevelId() override { return levelId; }
  Selvarin::Analytics::LevelKind FirstStageKind(int id) override {
    return id >= 1 && id <= static_cast<int>(kinds.size()) ? kinds[id - 1] : Selvarin::Analytics::LevelKind::Normal;
  }
  int TotalGamesCount() override { return totalGames; }
  int DifficultyBand() override { return band; }
  int FloorCount() override { return floors; }
};

class ServicesTest : public EngineTest {
 protected:
  ServicesTest() {
    Selvarin::Game::Managers::GameState::Reset();
    Selvarin::Analytics::AnalyticsData::Clear();
    Selvarin::Analytics::SelvarinAnalyticsData::Clear();
    SelvarinKit::Analytics::RemoteConfigManager::ResetReadyFlag();
    SelvarinKit::DatabaseFunctions::UpdateDb = nullptr;
    Selvarin::Analytics::SetGameFacts(&facts);
  }
  ~ServicesTest() override { Selvarin::Analytics::SetGameFacts(nullptr); }

  void StartServices(const Platform::ServicesConfig& config = {}) { Platform::Services::Start(DataDir(), config); }

  /// Every line of one analytics file (metrics, insights, social, attribution).
  std::vector<nlohmann::ordered_json> Lines(const std::string& transport) const {
    std::vector<nlohmann::ordered_json> lines;
    Platform::DiskWriter::Shared().Drain();  // the lines are written off the frame thread
    std::ifstream in(DataDir() / "analytics" / (transport + ".jsonl"));
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::ordered_json::parse(line));
    return lines;
  }
  /// The lines of one kind, in file order.
  std::vector<nlohmann::ordered_json> Lines(const std::string& transport, const std::string& kind) const {
    std::vector<nlohmann::ordered_json> out;
    for (auto& l : Lines(transport))
      if (l["kind"] == kind) out.push_back(l);
    return out;
  }
  /// The event names of a transport, in order.
  std::vector<std::string> EventNames(const std::string& transport) const {
    std::vector<std::string> names;
    for (auto& l : Lines(transport, "event")) names.push_back(l["event"]);
    return names;
  }

  FakeFacts facts;
};

}  // namespace Testing
