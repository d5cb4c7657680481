#pragma once
// The rules a cell of the player's own tables must keep, in one place: the boot repairs a stored
// cell that breaks them, and a value from outside (remote configuration) that breaks them is
// refused, so no remote value is one the next start would have to put right.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Selvarin::Database {

class MainDataService;

namespace PlayerCells {

/// The range of one player column; whole-number columns hold integers only.
struct Rule {
  std::string_view table;
  std::string_view column;
  double lo;
  double hi;
  bool whole;
  /// What a new player has, for a cell with no number in it and nothing better to go back to.
  double fresh;
  /// How the player is told about it.
  std::string_view what;
};

/// The rule of a player column (names in any case), or null when the column has none.
const Rule* RuleOf(std::string_view table, std::string_view column);
/// Why `value`, as text from outside, cannot be stored in that player column, or nothing when it
/// keeps the column's rule and the rows it names (a character that exists, a stage of the level).
std::optional<std::string> Refusal(MainDataService& db, std::string_view table, std::string_view column,
                                   const std::string& value);
/// Puts right every player cell that breaks its rule, and a missing player row: from the last
/// good copy `goodCopy` where it holds a sound value, else with the nearest sound value (a number
/// clamped into range, a new player's value when the cell holds no number). The damaged save is
/// kept beside it as ".bad" first, the player is told, and each cell is logged. Returns the number
/// of cells and rows repaired.
int Repair(MainDataService& db, const std::filesystem::path& goodCopy);

}  // namespace PlayerCells
}  // namespace Selvarin::Database
