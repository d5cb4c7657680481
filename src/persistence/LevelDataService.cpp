#include "persistence/LevelDataService.h"

#include <memory>
#include <stdexcept>

#include <fmt/format.h>

#include "persistence/MainDataService.h"
#include "persistence/PlayerDataService.h"
#include "platform/core/Log.h"
#include "util/GameUtility.h"

namespace Selvarin::Database {

using namespace Tables;

namespace {

std::unique_ptr<LevelDataService>& Slot() {
  static std::unique_ptr<LevelDataService> instance;
  return instance;
}

const char* StageTypeName(StageType t) {
  switch (t) {
    case StageType::GemLevel: return "GemLevel";
    case StageType::BossLevel: return "BossLevel";
    case StageType::NormalLevel: return "NormalLevel";
  }
  return "Unknown";
}

}  // namespace

LevelDataService& LevelDataService::GetInstance(int instanceId) {
  if (!Slot()) {
    MainDataService::GetInstance(instanceId);
    Slot().reset(new LevelDataService(instanceId));
  }
  return *Slot();
}

void LevelDataService::ResetInstance() { Slot().reset(); }

MainDataService& LevelDataService::Db() const { return MainDataService::GetInstance(instanceId_); }

Level LevelDataService::GetLastLevel() {
  // Each pass either finds the level or appends a batch; a batch that cannot be built throws,
  // so this never spins.
  while (true) {
    const int levelId = PlayerDataService::GetInstance(instanceId_).GetPlayer().level;
    auto rows = Db().ExecuteRawQuery<Level>("SELECT * FROM \"Level\" WHERE \"Id\" = ? LIMIT 1", {int64_t{levelId}});
    if (!rows.empty()) return rows.front();
    if (levelId < 1) throw std::runtime_error(fmt::format("The player's level {} can never exist", levelId));
    AddLoopLevels();
  }
}

Stage LevelDataService::GetLastStage() {
  const PlayerDetail& player = PlayerDataService::GetInstance(instanceId_).GetPlayer();
  return GetStage(player.level, player.stage);
}

Stage LevelDataService::GetStage(int level, int stage) {
  auto rows = Db().ExecuteRawQuery<Stage>(
      "SELECT * FROM \"Stage\" WHERE \"LevelId\" = ? AND \"StageNumber\" = ? LIMIT 1", {int64_t{level}, int64_t{stage}});
  if (!rows.empty()) return rows.front();
  AddLoopLevels();
  const PlayerDetail& player = PlayerDataService::GetInstance(instanceId_).GetPlayer();
  rows = Db().ExecuteRawQuery<Stage>("SELECT * FROM \"Stage\" WHERE \"LevelId\" = ? AND \"StageNumber\" = ? LIMIT 1",
                                     {int64_t{player.level}, int64_t{player.stage}});
  // A stage number the level does not have would send every lookup back here for ever.
  if (rows.empty())
    throw std::runtime_error(fmt::format("Level {} has no stage {}", player.level, player.stage));
  return rows.front();
}

std::vector<PlatformDetail> LevelDataService::GetPlatformDetails() {
  const int level = PlayerDataService::GetInstance(instanceId_).GetPlayer().level;
  return Db().ExecuteRawQuery<PlatformDetail>(
      "SELECT * FROM \"PlatformDetail\" WHERE \"LevelId\" = ? ORDER BY \"Id\"", {int64_t{level}});
}

void LevelDataService::IncreaseStage() {
  auto& players = PlayerDataService::GetInstance(instanceId_);
  const Level level = GetLastLevel();
  PlayerDetail player = players.GetPlayer();
  int next = player.stage + 1;
  if (next > level.stageCount) {
    ++player.level;
    next = 1;
  }
  player.stage = next;
  players.UpdatePlayer(player);
}

void LevelDataService::AddLoopLevels() {
  Platform::Debug::Log("Adding loop level");
  MainDataService& db = Db();
  const auto pool =
      db.ExecuteRawQuery<Level>("SELECT * FROM \"Level\" WHERE \"IsLoopLevel\" = 1 ORDER BY \"Id\"");
  const auto maxId = db.ExecuteRawQuery<Level>("SELECT MAX(\"Id\") AS \"Id\" FROM \"Level\"");
  int nextId = maxId.empty() ? 0 : maxId.front().id;

  struct PoolLevel {
    Level level;
    std::vector<Stage> stages;
  };
  std::vector<PoolLevel> gems, bosses, normals;
  for (const Level& l : pool) {
    auto stages = db.ExecuteRawQuery<Stage>("SELECT * FROM \"Stage\" WHERE \"LevelId\" = ?", {int64_t{l.id}});
    if (stages.empty())
      throw std::runtime_error(fmt::format("Loop level {} has no stages, so no levels can be generated", l.id));
    const StageType t = stages.front().stageType;
    auto& group = t == StageType::GemLevel ? gems : t == StageType::BossLevel ? bosses : normals;
    if (t == StageType::GemLevel || t == StageType::BossLevel || t == StageType::NormalLevel)
      group.push_back({l, std::move(stages)});
  }
  SelvarinKit::Utility::GameUtility::Shuffle(normals);
  Platform::Debug::Log("counter??? {} {}", bosses.size(), gems.size());

  const size_t blocks = normals.size() / 4;
  if (normals.empty())
    throw std::runtime_error("The loop pool has no normal levels, so no levels can be generated");
  if (bosses.size() < blocks || gems.size() < blocks)
    throw std::runtime_error(fmt::format(
        "The loop pool cannot feed a batch: {} normal levels need {} boss and {} gem levels, it has {} and {}",
        normals.size(), blocks, blocks, bosses.size(), gems.size()));

  std::vector<const PoolLevel*> batch;
  size_t i = 0;
  for (size_t c = 1; c <= normals.size(); ++c) {
    batch.push_back(&normals[c - 1]);
    if (c % 4 == 0) {
      batch.push_back(&bosses[i]);
      batch.push_back(&gems[i]);
      ++i;
    }
  }

  // The pool grows with every batch and so does the theme counter; past the last theme it
  // starts again at 2 rather than hand out a theme that does not exist.
  const auto themeRows = db.ExecuteRawQuery<GameTheme>("SELECT MAX(\"Id\") AS \"Id\" FROM \"GameTheme\"");
  const int lastTheme = themeRows.empty() ? 0 : themeRows.front().id;

  // One transaction: a batch lands whole or not at all.
  Sqlite::Transaction transaction(db.GetConnection());
  int theme = 2;
  for (const PoolLevel* source : batch) {
    const StageType t = source->stages.front().stageType;
    if (theme > lastTheme && lastTheme >= 2) theme = 2;
    ++nextId;
    Level level{.gameTheme = t == StageType::GemLevel ? 7 : theme,
                .stageCount = source->level.stageCount,
                .isLoopLevel = true,
                .sceneName = source->level.sceneName};
    db.CreateEntity(level);
    // The table only ever grows, so this is nextId; the assigned Id is the one to trust.
    nextId = level.id;
    for (const Stage& s : source->stages) {
      Platform::Debug::Log("STAGE {}", StageTypeName(s.stageType));
      Stage copy = s;
      copy.levelId = nextId;
      db.CreateEntity(copy);
    }
    auto floors = db.ExecuteRawQuery<PlatformDetail>(
        "SELECT * FROM \"PlatformDetail\" WHERE \"LevelId\" = ?", {int64_t{source->level.id}});
    for (PlatformDetail& floor : floors) {
      floor.levelId = nextId;
      db.CreateEntity(floor);
    }
    if (t == StageType::GemLevel) ++theme;
  }
  transaction.Commit();
}

}  // namespace Selvarin::Database
