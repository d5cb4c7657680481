/*
 * Folds the end state of a run into one 64-bit number. The racers go in first, then the player's
 * database rows, both through a single Hasher whose value depends on the order of the bytes. Each
 * half therefore walks its data in a fixed order behind a marker string, which goes in even when
 * there is no manager or no database. Adding, removing or reordering a field changes the hash of
 * an otherwise equal run.
 */
#include "content/race/StateHash.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "characters/CharacterGameLogic.h"
#include "managers/SelvarinGameManager.h"
#include "persistence/MainDataService.h"
#include "platform/core/BitCast.h"
#include "platform/core/Object.h"

namespace Content {

namespace {

using namespace Selvarin::Database::Tables;

// FNV-1a over the values in a fixed order; floats by their bits, so the slightest drift shows.
class Hasher {
 public:
  void Add(int64_t v) { Bytes(&v, sizeof v); }
  // The 32 bits are widened to 64, so a float feeds eight bytes like an integer. Comparing bits
  // also means that 0.0 and -0.0 hash differently.
  void Add(float v) { Add(int64_t{Platform::BitCast<int32_t>(v)}); }
  void Add(std::string_view s) {
    // The length goes in first so that neighbouring strings cannot run together: "ab", "c" and
    // "a", "bc" would otherwise feed the same bytes.
    Add(static_cast<int64_t>(s.size()));
    Bytes(s.data(), s.size());
  }
  uint64_t Value() const { return h_; }

 private:
  void Bytes(const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    // Each byte is mixed in before the multiplication, which wraps modulo 2^64 as unsigned
    // arithmetic does.
    for (size_t i = 0; i < n; ++i) h_ = (h_ ^ p[i]) * 0x100000001b3ULL;
  }
  uint64_t h_ = 0xcbf29ce484222325ULL;
};

void AddRacer(Hasher& h, const Selvarin::Game::Character::CharacterGameLogic& racer) {
  const auto& d = racer.CharacterInGameData();
  h.Add(int64_t{d.ID});
  h.Add(int64_t{d.CollectedItemCount});
  h.Add(int64_t{d.Level});
  h.Add(int64_t{d.FloorNumber});
  const auto* body = racer.Character.Get();
  // The presence of a body is hashed too, so a racer without one still leaves a trace of that
  // before the position is skipped.
  h.Add(int64_t{body != nullptr});
  if (!body) return;
  const Platform::Vec3 p = body->GetTransform().Position();
  h.Add(p.x);
  h.Add(p.y);
  h.Add(p.z);
}

void AddRacers(Hasher& h) {
  const auto* game = Selvarin::Game::Managers::SelvarinGameManager::GetInstance();
  h.Add(std::string_view("racers"));
  if (!game) return;
  const auto* player = game->RealPlayer;
  if (player) AddRacer(h, *player);
  // The opponents by id; once a run starts the player is in the map too.
  for (const auto& [id, racer] : game->AiGameLogics())
    if (racer && racer.get() != player) AddRacer(h, *racer);
}

template <class T>
std::vector<T> RowsById(Selvarin::Database::MainDataService& db) {
  std::vector<T> rows = db.GetAllRows<T>();
  // Sorting by id keeps the hash independent of the order in which the database returns its rows.
  std::sort(rows.begin(), rows.end(), [](const T& a, const T& b) { return a.id < b.id; });
  return rows;
}

void AddPlayerRows(Hasher& h) {
  h.Add(std::string_view("rows"));
  if (Selvarin::Database::MainDataService::InstanceCount() == 0) return;
  auto& db = Selvarin::Database::MainDataService::GetInstance(0);
  for (const PlayerDetail& r : RowsById<PlayerDetail>(db)) {
    h.Add(int64_t{r.id});
    h.Add(r.name);
    for (int v : {r.level, r.stage, r.coin, r.highScore, r.selectedCharacterId, r.upgradeType1Level,
                  r.upgradeType2Level, r.upgradeType3Level})
      h.Add(int64_t{v});
  }
  for (const PlayerAnalytics& r : RowsById<PlayerAnalytics>(db)) {
    for (int v : {r.id, r.winStreak, r.maxWinStreak, r.totalPlayTime, r.hitOtherCount, r.hitByOtherCount,
                  r.hitByTrapCount, r.eatCount, r.totalGamesCount, r.totalStagesCount})
      h.Add(int64_t{v});
    h.Add(r.levelDifficulty);
  }
  for (const LevelAnalytics& r : RowsById<LevelAnalytics>(db)) {
    for (int v : {r.id, r.startCount, r.hitOtherCount, r.hitByOtherCount, r.eatCount, r.hitByTrapCount})
      h.Add(int64_t{v});
    h.Add(r.playTimeSoFar);
  }
  // A login's time comes from the device clock: only how many there were counts.
  h.Add(static_cast<int64_t>(db.GetAllRows<LoginTime>().size()));
  // The shop's rows are the game's items; the player owns their progress and selection.
  for (const ShopItem& r : RowsById<ShopItem>(db)) {
    h.Add(int64_t{r.id});
    h.Add(int64_t{r.buyProgress});
    h.Add(int64_t{r.isSelected});
    h.Add(r.rewardOpenPercent);
  }
}

}  // namespace

uint64_t ComputeStateHash() {
  Hasher h;
  AddRacers(h);
  AddPlayerRows(h);
  return h.Value();
}

std::string FormatStateHash(uint64_t hash) { return fmt::format("state-hash {:016x}", hash); }

}  // namespace Content
