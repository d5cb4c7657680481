#pragma once
// The rules every row of the game's content must keep, in one place: the authoring tool refuses
// content that breaks them, a remote value that would break them is refused, and a stored cell
// that breaks them is repaired from the packaged database.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "persistence/Tables.h"

namespace Selvarin::Database {

/// What the game's scenes and templates offer, which content has to stay within.
namespace ContentLimits {
/// Width of a floor at Size 1: the floor templates' walkable plane (it grows with Size).
inline constexpr float kFloorWidthAtSize1 = 40;
/// Head models are numbered 1 to kHeadModelCount (a Head item's ModelLocation).
inline constexpr int kHeadModelCount = 26;
/// The scenes a level may name.
inline constexpr std::array<std::string_view, 1> kLevelScenes = {"Level"};
/// Generated gem levels use this theme (themes 2 ... for the others).
inline constexpr int kGeneratedGemTheme = 7;
}  // namespace ContentLimits

/// The game tables' rows (and the shop's) as records, each with its Id.
struct GameTables {
  std::vector<Tables::GameData> gameData;
  std::vector<Tables::Level> levels;
  std::vector<Tables::Stage> stages;
  std::vector<Tables::PlatformDetail> floors;
  std::vector<Tables::GameTheme> themes;
  std::vector<Tables::AiDifficulty> profiles;
  std::vector<Tables::CharacterDetail> characters;
  std::vector<Tables::Upgrade> upgrades;
  std::vector<Tables::ShopItem> shopItems;
};

/// One broken rule: the table, the row's Id (0: the table as a whole), the column and the problem.
struct CellProblem {
  std::string table;
  int rowId = 0;
  std::string column;
  std::string problem;
  bool operator==(const CellProblem&) const = default;
};

/// Every rule the rows break, in table order: ranges, references between rows, the floors' layout.
/// Without `allLevels` the levels, stages and floors are some rows only (those added since a
/// check), and the rules over the whole level table are left out.
std::vector<CellProblem> CheckGameTables(const GameTables& tables, bool allLevels = true);

/// Free width left for the walls of a floor's exit row (negative: the bridges do not fit).
float FreeFloorWidth(const Tables::PlatformDetail& floor);

}  // namespace Selvarin::Database
