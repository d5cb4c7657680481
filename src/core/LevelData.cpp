/*
 * Loads the level's tuning from the database, triggers the painting of its theme and keeps the
 * timed bridge reservations. OnCreate publishes the instance and replaces the header's default
 * tuning; OnStart paints later, through whatever painter has been set by then.
 */
#include "core/LevelData.h"

#include <algorithm>

#include "persistence/LevelDataService.h"
#include "persistence/MainDataService.h"

namespace Selvarin::Game::Managers {

namespace {

LevelData* g_instance = nullptr;

}  // namespace

LevelData* LevelData::GetInstance() { return g_instance; }

void LevelData::OnCreate() {
  g_instance = this;
  auto& db = Database::MainDataService::GetInstance(0);
  // The cache is refreshed first so that the tuning below comes from current data.
  db.RefreshCache();
  const Database::Tables::GameData gameData = db.GetGameData();
  scalePerLevel = gameData.scalePerLevel;
  dumbbellPerLevel = gameData.dumbbellPerLevel;
  maxLevel = gameData.maxLevel;
}

void LevelData::OnStart() {
  // A gem level keeps the colours its scene was made with.
  if (Database::LevelDataService::GetInstance(0).GetLastStage().stageType == Database::Tables::StageType::GemLevel) return;
  PaintTheme(Database::MainDataService::GetInstance(0).GetGameTheme());
}

void LevelData::OnDestroy() {
  if (g_instance == this) g_instance = nullptr;
}

void LevelData::SetThemePainter(ThemePainter painter) { _themePainter = painter; }

void LevelData::PaintTheme(const Database::Tables::GameTheme& theme) {
  // Without a painter the call does nothing, so one must be set before OnStart for the theme to
  // show.
  if (_themePainter) _themePainter(*this, theme);
}

void LevelData::SetTurboModeBusyBridge(int bridge) { StartSequence(HoldTurboReservation(bridge)); }

bool LevelData::IsTurboModeBridgeFree(int bridge) const {
  return std::find(_turboModeBusyBridges.begin(), _turboModeBusyBridges.end(), bridge) == _turboModeBusyBridges.end();
}

Platform::Sequence LevelData::HoldTurboReservation(int bridge) {
  _turboModeBusyBridges.push_back(bridge);
  co_await Platform::Seconds(7);
  // Removes one entry, not every match: a bridge reserved at 0 s and again at 5 s loses one entry
  // at 7 s and becomes free at 12 s.
  if (auto it = std::find(_turboModeBusyBridges.begin(), _turboModeBusyBridges.end(), bridge);
      it != _turboModeBusyBridges.end())
    _turboModeBusyBridges.erase(it);
}

}  // namespace Selvarin::Game::Managers
