// Reads data/*.json into AuthoredContent and checks what the game relies on, so that a bad
// entry stops the build with its file, entry and problem instead of failing in play.
#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "persistence/AuthoredContent.h"

namespace Selvarin::Database {

namespace fs = std::filesystem;
using namespace Tables;
using nlohmann::json;

namespace {

struct EnumName {
  std::string_view name;
  int value;
};

// Stored enumerations may be written by name in the content files.
const std::map<std::string_view, std::vector<EnumName>>& EnumNames() {
  static const std::map<std::string_view, std::vector<EnumName>> names = {
      {"StageType", {{"GemLevel", 0}, {"BossLevel", 1}, {"NormalLevel", 2}}},
      {"ShopItemType", {{"Sticker", 0}, {"Color", 1}, {"Head", 2}}},
      {"PriceType", {{"Coin", 0}, {"Video", 1}}},
      {"AchievementType",
       {{"Open", 0}, {"CompleteALevel", 1}, {"WinStreak", 2}, {"ConsecutiveLogin", 3}, {"PlayerHit", 4}}},
      {"PlatformType", {{"InRange", 0}, {"Messy", 1}, {"GemLevel", 2}}},
      {"UpgradeType", {{"UpgradeType1", 0}, {"UpgradeType2", 1}, {"UpgradeType3", 2}}},
      {"InterstitialType", {{"EveryWhere", 0}, {"TriggerInMenu", 1}}},
      {"JoyStickType", {{"None", 0}, {"FollowTouch", 1}, {"FollowTouchWhenFar", 2}, {"StaticPosition", 3}}},
  };
  return names;
}

class Reader {
 public:
  Reader(const fs::path& folder, std::string file) : file_(std::move(file)) {
    const fs::path path = folder / file_;
    std::ifstream in(path);
    if (!in) throw ContentError(fmt::format("{}: the file is missing or cannot be read", path.string()));
    try {
      root_ = json::parse(in);
    } catch (const json::parse_error& e) {
      throw ContentError(fmt::format("{}: not valid JSON: {}", file_, e.what()));
    }
  }
  const json& Root() const { return root_; }
  [[noreturn]] void Fail(std::string_view entry, std::string_view problem) const {
    throw ContentError(fmt::format("{}: {}: {}", file_, entry, problem));
  }
  const json& Array(std::string_view what) const {
    if (!root_.is_array()) Fail("the whole file", fmt::format("must be a list of {}", what));
    return root_;
  }

  /// Fills a record from an object; `extra` names the keys the caller reads itself.
  template <class T>
  T Record(const json& object, std::string_view entry, std::initializer_list<std::string_view> extra = {}) const {
    if (!object.is_object()) Fail(entry, "must be an object");
    T record;
    const auto& columns = TableOf<T>().columns;
    for (const auto& [key, value] : object.items()) {
      if (key.starts_with("_") || std::find(extra.begin(), extra.end(), key) != extra.end()) continue;
      const auto column = std::find_if(columns.begin(), columns.end(), [&](const auto& c) { return c.name == key; });
      if (column == columns.end()) Fail(entry, fmt::format("unknown field \"{}\"", key));
      if (key == "Id" || key == "StageCount" || key == "LevelId" || key == "StageNumber")
        Fail(entry, fmt::format("\"{}\" is assigned by the build from the order of the entries", key));
      try {
        column->parse(record, Text(key, value));
      } catch (const ContentError&) {
        throw;
      } catch (const std::exception& e) {
        Fail(entry, fmt::format("field \"{}\": {}", key, e.what()));
      }
    }
    return record;
  }

 private:
  std::string Text(const std::string& key, const json& value) const {
    if (value.is_boolean()) return value.get<bool>() ? "1" : "0";
    if (value.is_number_integer()) return std::to_string(value.get<int64_t>());
    if (value.is_number_float()) return fmt::format("{}", value.get<double>());
    if (value.is_string()) {
      const std::string text = value.get<std::string>();
      if (auto names = EnumNames().find(key); names != EnumNames().end()) {
        for (const auto& n : names->second)
          if (n.name == text) return std::to_string(n.value);
        std::string known;
        for (const auto& n : names->second) known += (known.empty() ? "" : ", ") + std::string(n.name);
        throw std::invalid_argument(fmt::format("\"{}\" is not one of {}", text, known));
      }
      return text;
    }
    throw std::invalid_argument("must be a number, a text or true/false");
  }

  std::string file_;
  json root_;
};

std::string Entry(std::string_view kind, size_t index, const json& object) {
  if (object.is_object() && object.contains("_name") && object["_name"].is_string())
    return fmt::format("{} {} (\"{}\")", kind, index + 1, object["_name"].get<std::string>());
  return fmt::format("{} {}", kind, index + 1);
}

const json& Member(const Reader& r, const json& object, const char* key, std::string_view entry) {
  if (!object.contains(key)) r.Fail(entry, fmt::format("\"{}\" is missing", key));
  return object[key];
}

int IntMember(const Reader& r, const json& object, const char* key, std::string_view entry) {
  const json& v = Member(r, object, key, entry);
  if (!v.is_number_integer()) r.Fail(entry, fmt::format("\"{}\" must be a whole number", key));
  return v.get<int>();
}

void CheckLevels(const Reader& r, const AuthoredContent& c) {
  std::set<int> profiles;
  for (const auto& p : c.aiDifficulties) profiles.insert(p.level);
  const int themes = static_cast<int>(c.gameThemes.size());
  size_t mostOpponents = 0;

  for (size_t i = 0; i < c.levels.size(); ++i) {
    const AuthoredLevel& l = c.levels[i];
    const std::string entry = fmt::format("level {}", i + 1);
    if (l.level.gameTheme < 1 || l.level.gameTheme > themes)
      r.Fail(entry, fmt::format("theme {} does not exist (there are {} themes)", l.level.gameTheme, themes));
    if (l.level.sceneName.empty()) r.Fail(entry, "\"SceneName\" is missing");
    if (l.stages.empty()) r.Fail(entry, "has no stages");
    if (l.floors.empty()) r.Fail(entry, "has no floors");
    if (l.level.coinPackPerCubeEndRange2 <= l.level.coinPackPerCubeStartRange2)
      r.Fail(entry, "\"CoinPackPerCubeEndRange\" (excluded) must be above \"CoinPackPerCubeStartRange\"");
    for (size_t s = 0; s < l.stages.size(); ++s) {
      const Stage& st = l.stages[s];
      for (const auto* list : {&st.aiDifficultyVeryEasy, &st.aiDifficultyEasy, &st.aiDifficultyMedium,
                               &st.aiDifficultyHard, &st.aiDifficultyVeryHard}) {
        mostOpponents = std::max(mostOpponents, list->size());
        for (int p : *list)
          if (!profiles.contains(p))
            r.Fail(fmt::format("{}, stage {}", entry, s + 1), fmt::format("opponent profile {} does not exist", p));
      }
    }
    for (size_t f = 0; f < l.floors.size(); ++f) {
      const PlatformDetail& floor = l.floors[f];
      const std::string floorEntry = fmt::format("{}, floor {}", entry, f + 1);
      if (floor.size <= 0) r.Fail(floorEntry, "\"Size\" must be above 0");
      int length = -1;
      for (const BridgeDetail& b : floor.bridgeDetails) {
        const int type = static_cast<int>(b.bridgeType);
        if (type != 10 && type != 15 && type != 20 && type != 30)
          r.Fail(floorEntry, fmt::format("bridge type {} is not 10, 15, 20 or 30", type));
        if (b.bodyguardsCount < 1) r.Fail(floorEntry, "a bridge needs at least one cube");
        // Floors are spaced by the first bridge's length: the others must match it.
        if (length >= 0 && type * b.bodyguardsCount != length)
          r.Fail(floorEntry, "the bridges of one floor must have the same length (type x cubes)");
        length = type * b.bodyguardsCount;
      }
      // The map spaces the floors and places the finish by each floor's first bridge.
      if (floor.bridgeDetails.empty()) r.Fail(floorEntry, "a floor needs at least one bridge");
    }
  }

  for (size_t t = 0; t < c.gameThemes.size(); ++t)
    if (c.gameThemes[t].characterColors.size() < mostOpponents + 1)
      r.Fail(fmt::format("theme {}", t + 1),
             fmt::format("has {} character colours but a stage has {} opponents and the player",
                         c.gameThemes[t].characterColors.size(), mostOpponents));

  size_t normals = 0, bosses = 0, gems = 0;
  for (const auto& l : c.levels) {
    if (!l.level.isLoopLevel) continue;
    const StageType t = l.stages.front().stageType;
    (t == StageType::NormalLevel ? normals : t == StageType::BossLevel ? bosses : gems)++;
  }
  if (normals == 0 || bosses < normals / 4 || gems < normals / 4)
    r.Fail("the loop pool", fmt::format("{} normal, {} boss and {} gem loop levels cannot feed a batch (one boss "
                                        "and one gem level are needed per four normal levels)",
                                        normals, bosses, gems));
  if (themes < 7) r.Fail("the themes", "generated gem levels use theme 7, so at least 7 themes are needed");
}

void CheckShop(const Reader& r, const AuthoredContent& c) {
  std::map<ShopItemType, int> selected;
  int lastLevelToGive = 0;
  for (size_t i = 0; i < c.shopItems.size(); ++i) {
    const ShopItem& item = c.shopItems[i];
    const std::string entry = fmt::format("item {}", i + 1);
    if (item.isSelected) ++selected[item.shopItemType];
    if (item.price < 0) r.Fail(entry, "the price is below 0");
    if (item.modelLocation.empty()) r.Fail(entry, "\"ModelLocation\" is missing");
    if (item.shopItemType == ShopItemType::Color) {
      const std::string& m = item.modelLocation;
      if (!std::all_of(m.begin(), m.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
        r.Fail(entry, fmt::format("a colour's \"ModelLocation\" must be a colour index, not \"{}\"", m));
    }
    if (item.useInRewardSection) {
      if (item.levelToGive <= lastLevelToGive)
        r.Fail(entry, "reward items must come in ascending \"LevelToGive\", each above 0");
      lastLevelToGive = item.levelToGive;
    }
  }
  if (selected[ShopItemType::Color] != 1) r.Fail("the colour items", "exactly one must be selected");
  for (const auto& [type, count] : selected)
    if (count > 1) r.Fail("the items", fmt::format("{} items of type {} are selected; at most one may be", count,
                                                   static_cast<int>(type)));
}

}  // namespace

AuthoredContent LoadContent(const fs::path& folder) {
  AuthoredContent c;
  {
    Reader r(folder, "game.json");
    c.baseGameData = r.Record<GameData>(r.Root(), "the game data");
    if (c.baseGameData.dbVersion < 0) r.Fail("the game data", "\"DBVersion\" must be 0 or more");
    if (c.baseGameData.dumbbellPerLevel < 1) r.Fail("the game data", "\"DumbbellPerLevel\" must be 1 or more");
  }
  {
    Reader r(folder, "themes.json");
    const json& list = r.Array("themes");
    for (size_t i = 0; i < list.size(); ++i) c.gameThemes.push_back(r.Record<GameTheme>(list[i], Entry("theme", i, list[i])));
  }
  {
    Reader r(folder, "opponents.json");
    const json& list = r.Array("opponent profiles");
    std::set<int> seen;
    for (size_t i = 0; i < list.size(); ++i) {
      const std::string entry = Entry("profile", i, list[i]);
      AiDifficulty p = r.Record<AiDifficulty>(list[i], entry, {"Description"});
      if (p.increaseScoreInterval == 0) p.increaseScoreInterval = 20;
      if (p.goAfterPlayerUpdateTime == 0) p.goAfterPlayerUpdateTime = 0.3f;
      if (p.startGameScoreRangeEnd <= p.startGameScoreRangeStart)
        r.Fail(entry, "\"StartGameScoreRangeEnd\" (excluded) must be above \"StartGameScoreRangeStart\"");
      if (!seen.insert(p.level).second) r.Fail(entry, fmt::format("profile level {} is defined twice", p.level));
      c.aiDifficulties.push_back(p);
    }
  }
  {
    Reader r(folder, "characters.json");
    const json& list = r.Array("characters");
    for (size_t i = 0; i < list.size(); ++i) {
      const std::string entry = Entry("character", i, list[i]);
      c.characters.push_back(r.Record<CharacterDetail>(list[i], entry));
      if (c.characters.back().name.empty()) r.Fail(entry, "\"Name\" is missing");
    }
  }
  {
    Reader r(folder, "upgrades.json");
    const json& list = r.Array("upgrade types");
    for (size_t i = 0; i < list.size(); ++i) {
      const json& o = list[i];
      const std::string entry = Entry("upgrade type", i, o);
      if (!o.is_object()) r.Fail(entry, "must be an object");
      AuthoredUpgrade u;
      u.type = r.Record<Upgrade>(json{{"UpgradeType", Member(r, o, "UpgradeType", entry)}}, entry).upgradeType;
      u.highestLevel = IntMember(r, o, "HighestLevel", entry);
      u.baseCoins = IntMember(r, o, "BaseCoins", entry);
      u.coinIncreasePerLevel = IntMember(r, o, "CoinIncreasePerLevel", entry);
      const json& inc = Member(r, o, "IncreasePerLevel", entry);
      if (!inc.is_array() || inc.size() != 3 || !std::all_of(inc.begin(), inc.end(), [](const json& v) { return v.is_number(); }))
        r.Fail(entry, "\"IncreasePerLevel\" must list three numbers, one per upgrade");
      for (size_t k = 0; k < 3; ++k) u.increasePerLevel[k] = inc[k].get<float>();
      if (u.highestLevel < 1) r.Fail(entry, "\"HighestLevel\" must be 1 or more");
      for (const auto& [key, value] : o.items())
        if (!key.starts_with("_") && key != "UpgradeType" && key != "HighestLevel" && key != "BaseCoins" &&
            key != "CoinIncreasePerLevel" && key != "IncreasePerLevel")
          r.Fail(entry, fmt::format("unknown field \"{}\"", key));
      c.upgrades.push_back(u);
    }
  }
  {
    Reader r(folder, "shop.json");
    const json& list = r.Array("shop items");
    for (size_t i = 0; i < list.size(); ++i) c.shopItems.push_back(r.Record<ShopItem>(list[i], Entry("item", i, list[i])));
    CheckShop(r, c);
  }
  {
    Reader r(folder, "levels.json");
    const json& list = r.Array("levels");
    for (size_t i = 0; i < list.size(); ++i) {
      const json& o = list[i];
      const std::string entry = Entry("level", i, o);
      AuthoredLevel l;
      l.level = r.Record<Level>(o, entry, {"stages", "floors"});
      const json& stages = Member(r, o, "stages", entry);
      const json& floors = Member(r, o, "floors", entry);
      if (!stages.is_array() || !floors.is_array()) r.Fail(entry, "\"stages\" and \"floors\" must be lists");
      for (size_t s = 0; s < stages.size(); ++s)
        l.stages.push_back(r.Record<Stage>(stages[s], fmt::format("{}, stage {}", entry, s + 1)));
      for (size_t f = 0; f < floors.size(); ++f)
        l.floors.push_back(r.Record<PlatformDetail>(floors[f], fmt::format("{}, floor {}", entry, f + 1)));
      c.levels.push_back(std::move(l));
    }
    if (c.levels.empty()) r.Fail("the whole file", "there are no levels");
    CheckLevels(r, c);
  }
  return c;
}

}  // namespace Selvarin::Database
