#include "persistence/LevelDataService.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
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

int LevelDataService::LastLevelId() {
  const auto rows = Db().ExecuteRawQuery<Level>("SELECT MAX(\"Id\") AS \"Id\" FROM \"Level\"");
  return rows.empty() ? 0 : rows.front().id;
}

void LevelDataService::GenerateTowards(int level) {
  const int last = LastLevelId();
  AddLoopLevels(level > last + 1 ? level + 1 : kMaxLevel);
}

Level LevelDataService::GetLastLevel() {
  // Each pass either finds the level or appends at least one level towards it; a batch that
  // cannot be built throws, so this never spins.
  while (true) {
    const int levelId = PlayerDataService::GetInstance(instanceId_).GetPlayer().level;
    auto rows = Db().ExecuteRawQuery<Level>("SELECT * FROM \"Level\" WHERE \"Id\" = ? LIMIT 1", {int64_t{levelId}});
    if (!rows.empty()) return rows.front();
    if (!IsReachableLevel(levelId))
      throw std::runtime_error(
          fmt::format("The player's level {} can never exist: levels run from 1 to {}", levelId, kMaxLevel));
    if (levelId <= LastLevelId())
      throw std::runtime_error(fmt::format("Level {} is missing from the database", levelId));
    GenerateTowards(levelId);
  }
}

Stage LevelDataService::GetLastStage() {
  const PlayerDetail& player = PlayerDataService::GetInstance(instanceId_).GetPlayer();
  return GetStage(player.level, player.stage);
}

Stage LevelDataService::GetStage(int level, int stage) {
  const auto find = [this](int l, int s) {
    return Db().ExecuteRawQuery<Stage>(
        "SELECT * FROM \"Stage\" WHERE \"LevelId\" = ? AND \"StageNumber\" = ? LIMIT 1", {int64_t{l}, int64_t{s}});
  };
  if (auto rows = find(level, stage); !rows.empty()) return rows.front();
  // Generating more levels never gives an existing level the stage it lacks.
  if (level <= LastLevelId())
    throw std::runtime_error(fmt::format("Level {} has no stage {}", level, stage));
  if (IsReachableLevel(level)) GenerateTowards(level);
  GetLastLevel();
  const PlayerDetail& player = PlayerDataService::GetInstance(instanceId_).GetPlayer();
  auto rows = find(player.level, player.stage);
  if (rows.empty()) throw std::runtime_error(fmt::format("Level {} has no stage {}", player.level, player.stage));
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
    // Past the last reachable level there is nothing to move on to: the player plays it again.
    if (player.level < kMaxLevel) ++player.level;
    next = 1;
  }
  player.stage = next;
  players.UpdatePlayer(player);
}

namespace {

struct PoolLevel {
  Level level;
  std::vector<Stage> stages;
  std::vector<PlatformDetail> floors;
};

/// The harder of two opponent lists, opponent by opponent; the longer list's extra opponents stay.
std::vector<int> AtLeastAsHard(const std::vector<int>& list, const std::vector<int>& floor) {
  std::vector<int> out(std::max(list.size(), floor.size()), 0);
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = std::max(i < list.size() ? list[i] : 0, i < floor.size() ? floor[i] : 0);
  return out;
}

void RaiseTo(Stage& stage, const Stage& floor) {
  stage.aiDifficultyVeryEasy = AtLeastAsHard(stage.aiDifficultyVeryEasy, floor.aiDifficultyVeryEasy);
  stage.aiDifficultyEasy = AtLeastAsHard(stage.aiDifficultyEasy, floor.aiDifficultyEasy);
  stage.aiDifficultyMedium = AtLeastAsHard(stage.aiDifficultyMedium, floor.aiDifficultyMedium);
  stage.aiDifficultyHard = AtLeastAsHard(stage.aiDifficultyHard, floor.aiDifficultyHard);
  stage.aiDifficultyVeryHard = AtLeastAsHard(stage.aiDifficultyVeryHard, floor.aiDifficultyVeryHard);
}

/// What the levels already in the table leave for the next batch: how many normal levels stand
/// at the end since the last boss or gem level, and the latest level of each type.
struct Tail {
  int trailingNormals = 0;
  std::vector<Stage> latest[3];  // by StageType
};

Tail ReadTail(MainDataService& db) {
  Tail tail;
  Sqlite::Statement s(db.GetConnection(),
                      "SELECT l.\"Id\", (SELECT st.\"StageType\" FROM \"Stage\" st WHERE st.\"LevelId\" = l.\"Id\" "
                      "ORDER BY st.\"Id\" LIMIT 1) FROM \"Level\" l ORDER BY l.\"Id\" DESC");
  bool counting = true;
  int found = 0;
  std::vector<int> latestId(3, 0);
  while (found < 3 && s.Step()) {
    if (s.IsNull(1)) {
      counting = false;
      continue;
    }
    const auto type = s.Int(1);
    if (type == static_cast<int>(StageType::NormalLevel) && counting) ++tail.trailingNormals;
    else counting = false;
    if (type >= 0 && type < 3 && latestId[static_cast<size_t>(type)] == 0) {
      latestId[static_cast<size_t>(type)] = static_cast<int>(s.Int(0));
      ++found;
    }
  }
  for (size_t t = 0; t < 3; ++t)
    if (latestId[t])
      tail.latest[t] = db.ExecuteRawQuery<Stage>("SELECT * FROM \"Stage\" WHERE \"LevelId\" = ? ORDER BY \"Id\"",
                                                 {int64_t{latestId[t]}});
  return tail;
}

}  // namespace

void LevelDataService::AddLoopLevels(int lastLevel) {
  Platform::Debug::Log("Adding loop level");
  MainDataService& db = Db();
  lastLevel = std::min(lastLevel, kMaxLevel);
  int nextId = LastLevelId();
  if (nextId >= lastLevel)
    throw std::runtime_error(fmt::format("No more levels are generated: the database already reaches level {}", nextId));
  const auto pool =
      db.ExecuteRawQuery<Level>("SELECT * FROM \"Level\" WHERE \"IsLoopLevel\" = 1 ORDER BY \"Id\"");

  // Stages and floors of the whole pool in one read each: the tables have no index on LevelId,
  // so a query per pool level would scan them once per level.
  std::unordered_map<int, std::vector<Stage>> poolStages;
  for (Stage& st : db.ExecuteRawQuery<Stage>(
           "SELECT s.* FROM \"Stage\" s JOIN \"Level\" l ON l.\"Id\" = s.\"LevelId\" WHERE l.\"IsLoopLevel\" = 1 "
           "ORDER BY s.\"Id\""))
    poolStages[st.levelId].push_back(std::move(st));
  std::unordered_map<int, std::vector<PlatformDetail>> poolFloors;
  for (PlatformDetail& f : db.ExecuteRawQuery<PlatformDetail>(
           "SELECT p.* FROM \"PlatformDetail\" p JOIN \"Level\" l ON l.\"Id\" = p.\"LevelId\" "
           "WHERE l.\"IsLoopLevel\" = 1 ORDER BY p.\"Id\""))
    poolFloors[f.levelId].push_back(std::move(f));

  std::vector<PoolLevel> gems, bosses, normals;
  for (const Level& l : pool) {
    auto stages = std::move(poolStages[l.id]);
    if (stages.empty())
      throw std::runtime_error(fmt::format("Loop level {} has no stages, so no levels can be generated", l.id));
    const StageType t = stages.front().stageType;
    auto& group = t == StageType::GemLevel ? gems : t == StageType::BossLevel ? bosses : normals;
    if (t == StageType::GemLevel || t == StageType::BossLevel || t == StageType::NormalLevel)
      group.push_back({l, std::move(stages), std::move(poolFloors[l.id])});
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

  // Every four normal levels end with a boss and a gem level, counting the normal levels that the
  // table already ends with: the rhythm runs on from the designed levels and from batch to batch.
  // Blocks beyond the pool's boss and gem levels take them again from the first.
  const Tail tail = ReadTail(db);
  std::vector<const PoolLevel*> batch;
  size_t i = 0;
  const auto endBlock = [&] {
    if (bosses.empty() || gems.empty()) return;
    batch.push_back(&bosses[i % bosses.size()]);
    batch.push_back(&gems[i % gems.size()]);
    ++i;
  };
  const size_t carried = static_cast<size_t>(tail.trailingNormals % 4);
  if (tail.trailingNormals > 0 && carried == 0) endBlock();
  for (size_t n = 0; n < normals.size(); ++n) {
    batch.push_back(&normals[n]);
    if ((carried + n + 1) % 4 == 0) endBlock();
  }

  // The pool grows with every batch and so does the theme counter; past the last theme it
  // starts again at 2 rather than hand out a theme that does not exist.
  const auto themeRows = db.ExecuteRawQuery<GameTheme>("SELECT MAX(\"Id\") AS \"Id\" FROM \"GameTheme\"");
  const int lastTheme = themeRows.empty() ? 0 : themeRows.front().id;

  // One transaction: a batch lands whole or not at all.
  Sqlite::Transaction transaction(db.GetConnection());
  int theme = 2;
  for (const PoolLevel* source : batch) {
    if (nextId >= lastLevel) break;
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
    // The opponents never get weaker than in the latest level of the same type.
    const std::vector<Stage>& floors = tail.latest[static_cast<size_t>(t)];
    for (size_t k = 0; k < source->stages.size(); ++k) {
      const Stage& s = source->stages[k];
      Platform::Debug::Log("STAGE {}", StageTypeName(s.stageType));
      Stage copy = s;
      if (!floors.empty()) RaiseTo(copy, floors[std::min(k, floors.size() - 1)]);
      copy.levelId = nextId;
      db.CreateEntity(copy);
    }
    for (PlatformDetail floor : source->floors) {
      floor.levelId = nextId;
      db.CreateEntity(floor);
    }
    if (t == StageType::GemLevel) ++theme;
  }
  transaction.Commit();
}

}  // namespace Selvarin::Database
