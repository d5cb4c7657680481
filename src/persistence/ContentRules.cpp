/*
 * Tests a complete set of game tables against the ranges and cross-references that play depends
 * on, and returns the problems as a list instead of throwing. CheckGameTables gathers the figures
 * that several checks share, then passes one Checker through a function per group of tables, and
 * each function appends its findings to the same vector. The order matters, because the level
 * check works out the largest number of opponents, which the theme check then needs. A problem
 * carries its table, row Id and column so that the caller can trace it back; Id 0 marks one that
 * belongs to a whole table. A bad value does not stop the checks that follow, apart from a floor
 * whose bridges are faulty.
 */
#include "persistence/ContentRules.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <set>

#include <fmt/format.h>

namespace Selvarin::Database {

using namespace Tables;

namespace {

// Names are compared exactly, including capitals. CheckCharacters repeats the list in its message,
// so a new name has to be added in both places.
constexpr std::string_view kCharacterNames[] = {"NinjaBoy", "NinjaGirl", "Chef",   "CowHead",
                                                "CowBoy",   "Elf",       "Goblin", "KarateGirl"};

// A small text in a field, for messages: floats with up to six significant digits.
std::string Shown(float v) { return fmt::format("{:g}", v); }
// Overloaded with the float form so that Range can call Shown on either kind of value.
std::string Shown(int v) { return std::to_string(v); }

// The whole, unsigned decimal index of a shop item's ModelLocation, or -1.
int DecimalIndex(const std::string& text) {
  int value = -1;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text has to be digits: "12" gives 12, while "12x", "-3", an empty text and a number
  // too large for int all give -1. Callers can thus treat any negative result as "not an index".
  if (text.empty() || text.front() == '-' || ec != std::errc() || end != text.data() + text.size()) return -1;
  return value;
}

class Checker {
 public:
  // Keeps a reference to the caller's vector, which therefore has to outlive the Checker.
  explicit Checker(std::vector<CellProblem>& out) : out_(out) {}

  void Add(std::string_view table, int id, std::string_view column, std::string problem) {
    out_.push_back({std::string(table), id, std::string(column), std::move(problem)});
  }

  /// v within [lo, hi]; floats must also be finite.
  template <class T>
  void Range(std::string_view table, int id, std::string_view column, T v, T lo, T hi) {
    // Both ends are allowed. The value and its limits share one type T, so a float field needs
    // float limits such as 0.0f, or the call will not compile. NaN fails both comparisons.
    bool ok = v >= lo && v <= hi;
    if constexpr (std::is_floating_point_v<T>) ok = ok && std::isfinite(v);
    if (!ok)
      Add(table, id, column,
          fmt::format("\"{}\" is {}; it must be from {} to {}", column, Shown(v), Shown(lo), Shown(hi)));
  }
  template <class E>
  void Enum(std::string_view table, int id, std::string_view column, E v, int count) {
    // A number in the content is stored without a look at the enumeration, so the value may lie
    // outside it. count is the number of valid values: with 3, the numbers 0, 1 and 2 pass.
    const int n = static_cast<int>(v);
    if (n < 0 || n >= count)
      Add(table, id, column, fmt::format("\"{}\" is {}; it must be from 0 to {}", column, n, count - 1));
  }
  void Colour(std::string_view table, int id, std::string_view column, const Color& c) {
    // Written as a negated range so that NaN is caught as well. It stops at the first bad
    // component, giving at most one problem per colour.
    for (int k = 0; k < 4; ++k)
      if (!(c[k] >= 0 && c[k] <= 1)) {
        Add(table, id, column, fmt::format("\"{}\" has a component of {}; each must be from 0 to 1", column, Shown(c[k])));
        return;
      }
  }

 private:
  std::vector<CellProblem>& out_;
};

void CheckGameData(Checker& k, const GameTables& t) {
  // Without this test an empty table would pass, since the loop below would have nothing to look
  // at.
  if (t.gameData.empty()) k.Add("GameData", 0, "", "there is no game data row");
  for (const GameData& g : t.gameData) {
    const int id = g.id;
    // The quoted name is the one shown to the author and stored in the problem, and it can differ
    // from the member, as it does here with moveSpeed.
    k.Range("GameData", id, "NormalSpeed", g.moveSpeed, 0.1f, 100.0f);
    k.Range("GameData", id, "UserStartCoin", g.userStartCoin, 0, 100'000'000);
    k.Range("GameData", id, "ContinuePlayingCoin", g.continuePlayingCoin, 0, 100'000'000);
    k.Range("GameData", id, "GameTime", g.gameTime, 0, 86'400);
    k.Range("GameData", id, "GemLevelTime", g.gemLevelTime, 0, 86'400);
    k.Range("GameData", id, "DBVersion", g.dbVersion, 0, 1'000'000'000);
    k.Range("GameData", id, "RepeatedWinToIncreaseDifficulty", g.repeatedWinToIncreaseDifficulty, 1, 1000);
    k.Range("GameData", id, "CameraDistance", g.cameraDistance, 1, 179);
    k.Range("GameData", id, "TurboModeChance", g.turboModeChance, 0.0f, 1.0f);
    k.Range("GameData", id, "InterstitialType", g.interstitialType, 0, 1);
    k.Range("GameData", id, "JoyStickType", g.joyStickType, 0, 3);
    k.Range("GameData", id, "TimeBetweenAds", g.timeBetweenAds, 0.0f, 86'400.0f);
    k.Range("GameData", id, "LevelToShowInterstitial", g.levelToShowInterstitial, 0, 1'000'000);
    k.Range("GameData", id, "ScalePerLevel", g.scalePerLevel, 0.0f, 2.0f);
    k.Range("GameData", id, "DumbbellPerLevel", g.dumbbellPerLevel, 1, 1000);
    k.Range("GameData", id, "MaxLevel", g.maxLevel, 1, 1000);
    k.Range("GameData", id, "ShopIconIndex", g.shopIconIndex, 0, 100);
    k.Range("GameData", id, "InterstitialDelayAfterRewardAds", g.interstitialDelayAfterRewardAds, 0, 86'400);
  }
}

// mostOpponents has to be the final figure from CheckLevels; a smaller one would let through a
// theme with too few colours.
void CheckThemes(Checker& k, const GameTables& t, size_t mostOpponents) {
  if (t.themes.empty()) k.Add("GameTheme", 0, "", "there are no themes");
  std::set<int> ids;
  for (const GameTheme& th : t.themes) ids.insert(th.id);
  // Generated levels cycle through themes 2 ... the highest and use theme 7 for gem levels.
  const int highest = ids.empty() ? 0 : *ids.rbegin();
  // The Ids in the set are distinct, so a lowest of 1 and a size equal to the highest leave no
  // room for gaps. With 1 to 6 and 8 there are 7 Ids but the highest is 8, which is refused. An
  // empty set stops at the first comparison, before begin() is dereferenced.
  if (highest < ContentLimits::kGeneratedGemTheme || static_cast<int>(ids.size()) != highest || *ids.begin() != 1)
    k.Add("GameTheme", 0, "",
          fmt::format("themes must be numbered 1 to 7 or more without gaps (generated gem levels use theme {})",
                      ContentLimits::kGeneratedGemTheme));
  for (const GameTheme& th : t.themes) {
    // One colour is needed for each opponent and one for the player, so a stage with 4 opponents
    // calls for at least 5.
    if (th.characterColors.size() < mostOpponents + 1)
      k.Add("GameTheme", th.id, "CharacterColors",
            fmt::format("has {} character colours but a stage has {} opponents and the player",
                        th.characterColors.size(), mostOpponents));
    for (const Color& c : th.characterColors) k.Colour("GameTheme", th.id, "CharacterColors", c);
    k.Colour("GameTheme", th.id, "NeutralColor", th.neutralColor);
    k.Colour("GameTheme", th.id, "FloorColor", th.floorColor);
    k.Colour("GameTheme", th.id, "WallColor", th.wallColor);
    k.Colour("GameTheme", th.id, "BuildingColor", th.buildingColor);
  }
}

void CheckProfiles(Checker& k, const GameTables& t) {
  std::set<int> levels;
  for (const AiDifficulty& p : t.profiles) {
    const int id = p.id;
    // Stages refer to a profile by its level and not by its row Id, so two profiles with the same
    // level would make the reference ambiguous.
    if (!levels.insert(p.level).second)
      k.Add("AiDifficulty", id, "Level", fmt::format("profile level {} is defined twice", p.level));
    k.Range("AiDifficulty", id, "StartGameScoreRangeStart", p.startGameScoreRangeStart, 0, 10'000);
    // The end is excluded, so a start of 5 and an end of 6 leave just the score 5, and equal ends
    // would leave none.
    if (p.startGameScoreRangeEnd <= p.startGameScoreRangeStart || p.startGameScoreRangeEnd > 10'000)
      k.Add("AiDifficulty", id, "StartGameScoreRangeEnd",
            "\"StartGameScoreRangeEnd\" (excluded) must be above \"StartGameScoreRangeStart\" and at most 10000");
    k.Range("AiDifficulty", id, "IncreaseScoreInterval", p.increaseScoreInterval, 0.1f, 3600.0f);
    k.Range("AiDifficulty", id, "IncreaseScoreAmount", p.increaseScoreAmount, 0, 10'000);
    const std::pair<const char*, float> chances[] = {
        {"GOAfterAllPlayerChance", p.goAfterAllPlayerChance},     {"GOAfterRealPlayerChance", p.goAfterRealPlayerChance},
        {"GOAfterTargetChance", p.goAfterTargetChance},           {"GOAfterNearestTargetChance", p.goAfterNearestTargetChance},
        {"GOAfterTarget2Chance", p.goAfterTarget2Chance},         {"IdleChance", p.idleChance},
        {"CollectAfterHitChance", p.collectAfterHitChance}};
    for (const auto& [column, v] : chances) k.Range("AiDifficulty", id, column, v, 0.0f, 1.0f);
    // The next task is drawn from consecutive bands of one draw in [0, 1]: chasing a character,
    // a dumbbell, a bridge, standing idle. Bands past 1 could never be drawn.
    const float bands = p.goAfterAllPlayerChance + p.goAfterTargetChance + p.goAfterTarget2Chance + p.idleChance;
    // The small allowance absorbs float rounding, so chances meant to add up to exactly 1 are
    // accepted. The negated form also refuses a sum that is NaN.
    if (!(bands <= 1.0f + 1e-4f))
      k.Add("AiDifficulty", id, "IdleChance",
            fmt::format("\"GOAfterAllPlayerChance\", \"GOAfterTargetChance\", \"GOAfterTarget2Chance\" and "
                        "\"IdleChance\" add up to {}; together they must be at most 1",
                        Shown(bands)));
    k.Range("AiDifficulty", id, "GOAfterPlayerUpdateTime", p.goAfterPlayerUpdateTime, 0.05f, 60.0f);
    k.Range("AiDifficulty", id, "GoAfterPlayerMaxTime", p.goAfterPlayerMaxTime, 0.0f, 600.0f);
  }
}

// Checks one floor on its own, bridges first. A bridge fault ends the check, because the obstacle
// numbers and the fit across the floor are judged from the bridges and would only bring follow-on
// messages.
void CheckFloor(Checker& k, const PlatformDetail& f) {
  const int id = f.id;
  k.Enum("PlatformDetail", id, "PlatformType", f.platformType, 3);
  k.Range("PlatformDetail", id, "Size", f.size, 0.5f, 4.0f);
  k.Range("PlatformDetail", id, "SideMargin", f.sideMargin, 0.0f, 100.0f);
  if (f.bridgeDetails.empty()) {
    // The map spaces the floors and places the finish by each floor's first bridge.
    k.Add("PlatformDetail", id, "BridgeDetails", "a floor needs at least one bridge");
    return;
  }
  if (f.bridgeDetails.size() > 4) {
    k.Add("PlatformDetail", id, "BridgeDetails", fmt::format("{} bridges; a floor has at most 4", f.bridgeDetails.size()));
    return;
  }
  // Minus one means that no bridge has been measured yet; real lengths are at least 10.
  int64_t length = -1;
  for (const BridgeDetail& b : f.bridgeDetails) {
    const int type = static_cast<int>(b.bridgeType);
    if (type != 10 && type != 15 && type != 20 && type != 30) {
      k.Add("PlatformDetail", id, "BridgeDetails", fmt::format("bridge type {} is not 10, 15, 20 or 30", type));
      return;
    }
    if (b.bodyguardsCount < 1 || b.bodyguardsCount > 50) {
      k.Add("PlatformDetail", id, "BridgeDetails",
            fmt::format("a bridge has {} bodyguards; it needs 1 to 50", b.bodyguardsCount));
      return;
    }
    if (b.levelPerBodyGuard < 0 || b.levelPerBodyGuard > 10'000 || b.levelIncreasePerBodyGuard < 0 ||
        b.levelIncreasePerBodyGuard > 10'000) {
      k.Add("PlatformDetail", id, "BridgeDetails",
            "a bodyguard's level and its increase per bodyguard must each be from 0 to 10000");
      return;
    }
    // Floors are spaced by the first bridge's length: the others must match it.
    const int64_t l = int64_t{type} * b.bodyguardsCount;
    if (length >= 0 && l != length) {
      k.Add("PlatformDetail", id, "BridgeDetails", "the bridges of one floor must have the same length (type x cubes)");
      return;
    }
    length = l;
  }
  std::set<int> guarded;
  for (const ObstacleDetail& o : f.obstacleDetails) {
    if (o.bridge < 0 || o.bridge >= static_cast<int>(f.bridgeDetails.size())) {
      k.Add("PlatformDetail", id, "Obstacles",
            fmt::format("an obstacle stands before bridge {}, but the floor's bridges are numbered 0 to {}", o.bridge,
                        f.bridgeDetails.size() - 1));
      // Moves on instead of returning, so the floor's other obstacles are still checked.
      continue;
    }
    if (!guarded.insert(o.bridge).second)
      k.Add("PlatformDetail", id, "Obstacles", fmt::format("bridge {} has more than one obstacle before it", o.bridge));
    // Strength is tested for walls alone; other kinds of obstacle may hold any muscleCount.
    if (o.kind == ObstacleKind::BrickingWall && (o.muscleCount < 1 || o.muscleCount > 10'000))
      k.Add("PlatformDetail", id, "Obstacles",
            fmt::format("a wall's strength is {}; it must be from 1 to 10000", o.muscleCount));
  }
  // A hair of tolerance: bridges that fill the floor exactly leave walls of no width, and fit.
  if (std::isfinite(f.size) && f.size > 0 && FreeFloorWidth(f) < -1e-3f) {
    int widths = 0;
    for (const BridgeDetail& b : f.bridgeDetails) widths += static_cast<int>(b.bridgeType);
    k.Add("PlatformDetail", id, "BridgeDetails",
          fmt::format("the bridges are {} wide together but the floor is {} wide at size {}; they do not fit",
                      widths, Shown(ContentLimits::kFloorWidthAtSize1 * f.size), Shown(f.size)));
  }
}

// Checks levels together with their stages and floors, and raises mostOpponents to the longest
// opponent list it meets. With allLevels false, two rules are left out: that there are levels at
// all, and that the loop pool is large enough.
void CheckLevels(Checker& k, const GameTables& t, const std::set<int>& profileLevels, size_t& mostOpponents,
                 bool allLevels) {
  if (allLevels && t.levels.empty()) k.Add("Level", 0, "", "there are no levels");
  std::set<int> themeIds;
  for (const GameTheme& th : t.themes) themeIds.insert(th.id);
  // The pointers lead into t.stages, which stays unchanged while this runs.
  std::map<int, std::vector<const Stage*>> stagesOf;
  for (const Stage& s : t.stages) stagesOf[s.levelId].push_back(&s);
  std::map<int, int> floorsOf;
  for (const PlatformDetail& f : t.floors) ++floorsOf[f.levelId];

  for (const Level& l : t.levels) {
    const int id = l.id;
    if (!themeIds.contains(l.gameTheme))
      k.Add("Level", id, "GameTheme",
            fmt::format("theme {} does not exist (there are {} themes)", l.gameTheme, t.themes.size()));
    // The lookup creates an empty list for a level without stages, so the tests below need no
    // special case. The reference stays valid because a std::map does not move its elements when
    // others are added.
    const auto& stages = stagesOf[id];
    if (stages.empty()) k.Add("Level", id, "StageCount", "has no stages");
    else if (l.stageCount != static_cast<int>(stages.size()))
      k.Add("Level", id, "StageCount",
            fmt::format("\"StageCount\" is {} but the level has {} stages", l.stageCount, stages.size()));
    if (stages.size() > 20) k.Add("Level", id, "StageCount", fmt::format("has {} stages; at most 20", stages.size()));
    if (floorsOf[id] == 0) k.Add("Level", id, "", "has no floors");
    if (floorsOf[id] > 20) k.Add("Level", id, "", fmt::format("has {} floors; at most 20", floorsOf[id]));
    if (l.sceneName.empty()) k.Add("Level", id, "SceneName", "\"SceneName\" is missing");
    else if (std::find(ContentLimits::kLevelScenes.begin(), ContentLimits::kLevelScenes.end(), l.sceneName) ==
             ContentLimits::kLevelScenes.end())
      k.Add("Level", id, "SceneName", fmt::format("there is no level scene \"{}\"", l.sceneName));
    k.Range("Level", id, "CoinBridgeChance", l.coinBridgeChance2, 0.0f, 1.0f);
    k.Range("Level", id, "FreeCoinBridgeChance", l.freeCoinBridgeChance2, 0.0f, 1.0f);
    k.Range("Level", id, "CoinPackAmount", l.coinPackAmount2, 0, 1'000'000);
    k.Range("Level", id, "CoinPackPerCubeStartRange", l.coinPackPerCubeStartRange2, 0, 1000);
    // The end is excluded here too, so it has to be at least one above the start for there to be
    // an amount to draw.
    if (l.coinPackPerCubeEndRange2 <= l.coinPackPerCubeStartRange2 || l.coinPackPerCubeEndRange2 > 1000)
      k.Add("Level", id, "CoinPackPerCubeEndRange",
            "\"CoinPackPerCubeEndRange\" (excluded) must be above \"CoinPackPerCubeStartRange\" and at most 1000");
  }

  std::set<int> levelIds;
  for (const Level& l : t.levels) levelIds.insert(l.id);
  std::map<int, std::set<int>> numbers;
  for (const Stage& s : t.stages) {
    const int id = s.id;
    if (!levelIds.contains(s.levelId))
      k.Add("Stage", id, "LevelId", fmt::format("level {} does not exist", s.levelId));
    k.Enum("Stage", id, "StageType", s.stageType, 3);
    const int count = static_cast<int>(stagesOf[s.levelId].size());
    // A number is added to the set only once it is known to be in range. As count is the level's
    // own number of stages, passing every time means that 1 to count each occur once. Three stages
    // numbered 1, 2 and 2 get a problem for the last.
    if (s.stageNumber < 1 || s.stageNumber > count || !numbers[s.levelId].insert(s.stageNumber).second)
      k.Add("Stage", id, "StageNumber", fmt::format("stage number {} is not one of 1 to {} once each", s.stageNumber, count));
    const std::pair<const char*, const std::vector<int>*> lists[] = {
        {"AIDifficultyVeryEasy", &s.aiDifficultyVeryEasy}, {"AIDifficultyEasy", &s.aiDifficultyEasy},
        {"AIDifficultyMedium", &s.aiDifficultyMedium},     {"AIDifficultyHard", &s.aiDifficultyHard},
        {"AIDifficultyVeryHard", &s.aiDifficultyVeryHard}};
    for (const auto& [column, list] : lists) {
      // Lists of all five difficulties count towards the maximum, since a theme has to have enough
      // colours for the longest of them.
      mostOpponents = std::max(mostOpponents, list->size());
      for (int p : *list)
        if (!profileLevels.contains(p)) {
          k.Add("Stage", id, column, fmt::format("opponent profile {} does not exist", p));
          // One missing profile per list is enough; the remaining entries of that list are
          // skipped.
          break;
        }
    }
  }

  for (const PlatformDetail& f : t.floors) {
    if (!levelIds.contains(f.levelId))
      k.Add("PlatformDetail", f.id, "LevelId", fmt::format("level {} does not exist", f.levelId));
    CheckFloor(k, f);
  }

  if (!allLevels) return;
  size_t normals = 0, bosses = 0, gems = 0;
  for (const Level& l : t.levels) {
    if (!l.isLoopLevel || stagesOf[l.id].empty()) continue;
    // A loop level counts as the kind of its first stage, the one with the lowest Id, whatever its
    // later stages are. Levels without stages were skipped above, so there is always an element to
    // dereference.
    const Stage* first = *std::min_element(stagesOf[l.id].begin(), stagesOf[l.id].end(),
                                           [](const Stage* a, const Stage* b) { return a->id < b->id; });
    (first->stageType == StageType::NormalLevel ? normals : first->stageType == StageType::BossLevel ? bosses : gems)++;
  }
  // The division drops the remainder: 10 normal levels call for 2 boss and 2 gem levels, and 3
  // call for none. No normal levels at all needs its own test, because 0 / 4 would ask for nothing
  // and pass.
  if (normals == 0 || bosses < normals / 4 || gems < normals / 4)
    k.Add("Level", 0, "IsLoopLevel",
          fmt::format("{} normal, {} boss and {} gem loop levels cannot feed a batch (one boss and one gem level "
                      "are needed per four normal levels)",
                      normals, bosses, gems));
}

// palette is the smallest number of colours in any theme, so an index accepted here exists in all
// of them.
void CheckCharacters(Checker& k, const GameTables& t, size_t palette) {
  // The new player plays character 1.
  if (t.characters.empty()) k.Add("CharacterDetail", 0, "", "there are no characters");
  for (const CharacterDetail& c : t.characters) {
    const int id = c.id;
    if (std::find(std::begin(kCharacterNames), std::end(kCharacterNames), c.name) == std::end(kCharacterNames))
      k.Add("CharacterDetail", id, "Name",
            fmt::format("\"{}\" is not a character name (NinjaBoy, NinjaGirl, Chef, CowHead, CowBoy, Elf, Goblin, "
                        "KarateGirl)",
                        c.name));
    // In the message the palette is cast to int before 1 is taken off; with no themes it is 0, and
    // an unsigned subtraction would wrap round to a huge number.
    if (c.colorIndex < 0 || static_cast<size_t>(c.colorIndex) >= palette)
      k.Add("CharacterDetail", id, "ColorIndex",
            fmt::format("colour index {} is outside the palette (the themes have colours 0 to {})", c.colorIndex,
                        static_cast<int>(palette) - 1));
    k.Enum("CharacterDetail", id, "AchievementType", c.achievementType, 5);
    k.Range("CharacterDetail", id, "AchievementReachPoint", c.achievementReachPoint, 0, 1'000'000);
    k.Range("CharacterDetail", id, "UserLevel", c.userLevel, 0, 1000);
  }
}

void CheckUpgrades(Checker& k, const GameTables& t) {
  // These rows are generated, so a price that grows too high at a late level is found here and led
  // back by Origins to the upgrade type that produced it.
  for (const Upgrade& u : t.upgrades) {
    const int id = u.id;
    k.Enum("Upgrade", id, "UpgradeType", u.upgradeType, 3);
    k.Range("Upgrade", id, "Level", u.level, 1, 100);
    k.Range("Upgrade", id, "CoinNeed", u.coinNeed, 0, 1'000'000'000);
    k.Range("Upgrade", id, "IncreaseUpgrade1", u.increaseUpgrade1, 0.0f, 10'000.0f);
    k.Range("Upgrade", id, "IncreaseUpgrade2", u.increaseUpgrade2, 0.0f, 10'000.0f);
    k.Range("Upgrade", id, "IncreaseUpgrade3", u.increaseUpgrade3, 0.0f, 10'000.0f);
  }
}

void CheckShop(Checker& k, const GameTables& t, size_t palette) {
  std::map<ShopItemType, int> selected;
  std::set<int> heads;
  // Starting at 0 forces the first reward item above 0. The items are compared in row order, which
  // is the order in which they were authored.
  int lastLevelToGive = 0;
  for (const ShopItem& item : t.shopItems) {
    const int id = item.id;
    k.Enum("ShopItem", id, "ShopItemType", item.shopItemType, 3);
    k.Enum("ShopItem", id, "PriceType", item.priceType, 2);
    k.Range("ShopItem", id, "Price", item.price, 0, 1'000'000);
    k.Range("ShopItem", id, "BuyProgress", item.buyProgress, 0, 1'000'000);
    k.Range("ShopItem", id, "RewardOpenPercent", item.rewardOpenPercent, 0.0f, 1.0f);
    k.Range("ShopItem", id, "LevelToGive", item.levelToGive, 0, 1'000'000);
    // Counts the selected items of each type; the totals can only be judged after the loop.
    if (item.isSelected) ++selected[item.shopItemType];
    const std::string& m = item.modelLocation;
    if (m.empty()) k.Add("ShopItem", id, "ModelLocation", "\"ModelLocation\" is missing");
    else if (item.shopItemType == ShopItemType::Color) {
      const int index = DecimalIndex(m);
      if (index < 0) k.Add("ShopItem", id, "ModelLocation", fmt::format("a colour's \"ModelLocation\" must be a colour index, not \"{}\"", m));
      else if (static_cast<size_t>(index) >= palette)
        k.Add("ShopItem", id, "ModelLocation",
              fmt::format("colour index {} is outside the palette (the themes have colours 0 to {})", index,
                          static_cast<int>(palette) - 1));
    } else if (item.shopItemType == ShopItemType::Head) {
      const int head = DecimalIndex(m);
      // Head models count from 1, so the -1 for a text that is not a number is caught by the same
      // lower bound.
      if (head < 1 || head > ContentLimits::kHeadModelCount)
        k.Add("ShopItem", id, "ModelLocation",
              fmt::format("a head's \"ModelLocation\" must be a head model from 1 to {}, not \"{}\"",
                          ContentLimits::kHeadModelCount, m));
      else if (!heads.insert(head).second)
        k.Add("ShopItem", id, "ModelLocation", fmt::format("head model {} is sold twice", head));
    }
    if (item.useInRewardSection) {
      if (item.levelToGive <= lastLevelToGive)
        k.Add("ShopItem", id, "LevelToGive", "reward items must come in ascending \"LevelToGive\", each above 0");
      // Moves on even after a problem, so each item is measured against the reward item before it:
      // with 5, 3, 4 only the 3 is reported.
      lastLevelToGive = item.levelToGive;
    }
  }
  // Looking up Color creates a zero entry when no colour is selected, so that case is reported as
  // well. The other types may have no selected item, and the loop below only limits them to one.
  if (selected[ShopItemType::Color] != 1) k.Add("ShopItem", 0, "IsSelected", "exactly one colour item must be selected");
  for (const auto& [type, count] : selected)
    if (count > 1)
      k.Add("ShopItem", 0, "IsSelected",
            fmt::format("{} items of type {} are selected; at most one may be", count, static_cast<int>(type)));
}

}  // namespace

float FreeFloorWidth(const PlatformDetail& floor) {
  // The number of a bridge type doubles as its width. The result is negative when the bridges are
  // wider than the floor, which is how CheckFloor detects that they do not fit.
  float widths = 0;
  for (const BridgeDetail& b : floor.bridgeDetails) widths += static_cast<float>(b.bridgeType);
  return ContentLimits::kFloorWidthAtSize1 * floor.size - widths;
}

std::vector<CellProblem> CheckGameTables(const GameTables& t, bool allLevels) {
  std::vector<CellProblem> problems;
  Checker k(problems);
  std::set<int> profileLevels;
  for (const AiDifficulty& p : t.profiles) profileLevels.insert(p.level);
  // The starting value is SIZE_MAX so that the first theme replaces it; with no themes it must be
  // 0, or any colour index would pass. Themes with 8, 6 and 9 colours give a palette of 6.
  size_t palette = t.themes.empty() ? 0 : SIZE_MAX;
  for (const GameTheme& th : t.themes) palette = std::min(palette, th.characterColors.size());

  CheckGameData(k, t);
  size_t mostOpponents = 0;
  // Has to run before CheckThemes, as it fills in mostOpponents; until then the figure is 0 and a
  // theme with a single colour would do.
  CheckLevels(k, t, profileLevels, mostOpponents, allLevels);
  CheckThemes(k, t, mostOpponents);
  CheckProfiles(k, t);
  CheckCharacters(k, t, palette);
  CheckUpgrades(k, t);
  CheckShop(k, t, palette);
  return problems;
}

}  // namespace Selvarin::Database
