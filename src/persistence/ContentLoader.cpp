// Reads data/*.json into AuthoredContent and checks what the game relies on, so that a bad
// entry stops the build with its file, entry and problem instead of failing in play.
#include <algorithm>
#include <fstream>
#include <map>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "persistence/AuthoredContent.h"
#include "persistence/ContentRules.h"

namespace Selvarin::Database {

namespace fs = std::filesystem;
using namespace Tables;
using nlohmann::json;

namespace {

// Pairs the word an author may write with the number stored for it. Text swaps the word for the
// number before the column is parsed, so these numbers have to agree with the enumerations in
// Tables.h.
struct EnumName {
  std::string_view name;
  int value;
};

// Stored enumerations may be written by name in the content files.
const std::map<std::string_view, std::vector<EnumName>>& EnumNames() {
  // Keyed by field name rather than by table, so a field is translated the same way whichever
  // record it stands in. A field without an entry here keeps its text unchanged.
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

// Holds one parsed file together with its name, which Fail puts in front of a message. Root and
// Array hand out references into root_, so the Reader has to outlive them; LoadContent keeps both
// in one block per file.
class Reader {
 public:
  Reader(const fs::path& folder, std::string file) : file_(std::move(file)) {
    const fs::path path = folder / file_;
    std::ifstream in(path);
    // This message gives the full path, which shows the folder that was searched; the later ones
    // name just the file.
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
    // Works from the table's own column list: each key is looked up by column name, its value is
    // turned into text and the column parses that text into the record. A field the object leaves
    // out keeps the default of T.
    if (!object.is_object()) Fail(entry, "must be an object");
    T record;
    const auto& columns = TableOf<T>().columns;
    for (const auto& [key, value] : object.items()) {
      // Keys with a leading underscore are notes for the author and are never stored; "_name", for
      // one, is used by Entry to label messages.
      if (key.starts_with("_") || std::find(extra.begin(), extra.end(), key) != extra.end()) continue;
      const auto column = std::find_if(columns.begin(), columns.end(), [&key = key](const auto& c) { return c.name == key; });
      // Unknown keys are refused rather than ignored, so a misspelt field cannot quietly leave its
      // column at the default.
      if (column == columns.end()) Fail(entry, fmt::format("unknown field \"{}\"", key));
      // AsGameTables numbers the rows by their position, so a value written here would be
      // overwritten.
      if (key == "Id" || key == "StageCount" || key == "LevelId" || key == "StageNumber")
        Fail(entry, fmt::format("\"{}\" is assigned by the build from the order of the entries", key));
      try {
        column->parse(record, Text(key, value));
      } catch (const ContentError&) {
        // ContentError is itself a std::exception; without this clause the next one would catch it
        // and wrap a finished message in a second prefix.
        throw;
      } catch (const std::exception& e) {
        Fail(entry, fmt::format("field \"{}\": {}", key, e.what()));
      }
    }
    return record;
  }

 private:
  std::string Text(const std::string& key, const json& value) const {
    // Brings a JSON value into the text form that the column parsers read, so true becomes "1" and
    // 12 becomes "12". Lists, objects and null are refused, which means a field with inner
    // structure has to be authored as a single text.
    if (value.is_boolean()) return value.get<bool>() ? "1" : "0";
    if (value.is_number_integer()) return value.dump();
    if (value.is_number_float()) return fmt::format("{}", value.get<double>());
    if (value.is_string()) {
      const std::string text = value.get<std::string>();
      // Only texts are looked up: "BossLevel" under "StageType" becomes "1", while a plain number
      // has already passed through above and is checked for range later, by CheckGameTables. A
      // number in quotes, such as "1", matches no name and is refused.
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

// Counts from 1, as the assigned Ids do: index 2 with a "_name" of "Harbour" gives level 3
// ("Harbour"). The object test comes first because the entry may turn out not to be an object, and
// it still needs a label for that message.
std::string Entry(std::string_view kind, size_t index, const json& object) {
  if (object.is_object() && object.contains("_name") && object["_name"].is_string())
    return fmt::format("{} {} (\"{}\")", kind, index + 1, object["_name"].get<std::string>());
  return fmt::format("{} {}", kind, index + 1);
}

const json& Member(const Reader& r, const json& object, const char* key, std::string_view entry) {
  // The lookup below is on a const object, where operator[] must not be given an absent key, so
  // this test has to come before it.
  if (!object.contains(key)) r.Fail(entry, fmt::format("\"{}\" is missing", key));
  return object[key];
}

int IntMember(const Reader& r, const json& object, const char* key, std::string_view entry, int lo, int hi) {
  const json& v = Member(r, object, key, entry);
  // A value written as 5.0 is refused too, because the parser stores it as a floating-point
  // number.
  if (!v.is_number_integer()) r.Fail(entry, fmt::format("\"{}\" must be a whole number", key));
  const bool inRange = v.is_number_unsigned() ? v.get<uint64_t>() <= static_cast<uint64_t>(hi)
                                               : v.get<int64_t>() >= lo && v.get<int64_t>() <= hi;
  if (!inRange) r.Fail(entry, fmt::format("\"{}\" is {}; it must be from {} to {}", key, v.dump(), lo, hi));
  return static_cast<int>(v.get<int64_t>());
}

// Where each row that the build makes comes from, for messages: file and entry by table and Id.
class Origins {
 public:
  void Add(std::string_view table, int id, std::string file, std::string entry) {
    // LoadContent must count Ids exactly as AsGameTables does, or a message would point at the
    // wrong entry.
    rows_[{std::string(table), id}] = {std::move(file), std::move(entry)};
  }
  // Turns a problem found in a table row into a message about the authored entry behind it.
  // Problems about a whole table carry row Id 0, which is never registered since Ids start at 1,
  // so they fall through to the name of the file.
  [[noreturn]] void Fail(const CellProblem& p) const {
    static const std::map<std::string_view, std::string_view> files = {
        {"GameData", "game.json"},         {"Level", "levels.json"},       {"Stage", "levels.json"},
        {"PlatformDetail", "levels.json"}, {"GameTheme", "themes.json"},   {"AiDifficulty", "opponents.json"},
        {"CharacterDetail", "characters.json"}, {"Upgrade", "upgrades.json"}, {"ShopItem", "shop.json"}};
    if (auto it = rows_.find({p.table, p.rowId}); it != rows_.end())
      throw ContentError(fmt::format("{}: {}: {}", it->second.first, it->second.second, p.problem));
    const auto file = files.find(p.table);
    const std::string_view whole = p.table == "Level" && p.column == "IsLoopLevel" ? "the loop pool" : "the whole file";
    throw ContentError(fmt::format("{}: {}: {}", file == files.end() ? p.table : file->second, whole, p.problem));
  }

 private:
  std::map<std::pair<std::string, int>, std::pair<std::string, std::string>> rows_;
};

// The rows as the build writes them, numbered as the build numbers them.
GameTables AsGameTables(const AuthoredContent& c) {
  // Works on copies and leaves the authored content as it was, so that CheckGameTables can test
  // the final rows and the references between them before a database exists.
  GameTables t;
  t.gameData.push_back(c.baseGameData);
  t.gameData.back().id = 1;
  int id = 1;
  for (GameTheme theme : c.gameThemes) {
    theme.id = id++;
    t.themes.push_back(std::move(theme));
  }
  id = 1;
  for (AiDifficulty p : c.aiDifficulties) {
    p.id = id++;
    t.profiles.push_back(p);
  }
  id = 1;
  for (CharacterDetail ch : c.characters) {
    ch.id = id++;
    t.characters.push_back(std::move(ch));
  }
  id = 1;
  // Row Ids run on across the types: with 3 rows for the first type and 2 for the second, the
  // second type's rows get Ids 4 and 5.
  for (const AuthoredUpgrade& u : c.upgrades)
    for (const Upgrade& row : UpgradeRows(u)) {
      t.upgrades.push_back(row);
      t.upgrades.back().id = id++;
    }
  id = 1;
  for (ShopItem item : c.shopItems) {
    item.id = id++;
    t.shopItems.push_back(std::move(item));
  }
  // Stage and floor Ids run on through the levels, while stageNumber starts again at 1 in each. If
  // level 1 has 3 stages, the first stage of level 2 has Id 4, levelId 2 and stageNumber 1.
  int levelId = 1, stageId = 1, floorId = 1;
  for (const AuthoredLevel& l : c.levels) {
    Level level = l.level;
    level.id = levelId;
    level.stageCount = static_cast<int>(l.stages.size());
    t.levels.push_back(std::move(level));
    int number = 1;
    for (Stage s : l.stages) {
      s.id = stageId++;
      s.levelId = levelId;
      s.stageNumber = number++;
      t.stages.push_back(std::move(s));
    }
    for (PlatformDetail f : l.floors) {
      f.id = floorId++;
      f.levelId = levelId;
      t.floors.push_back(std::move(f));
    }
    ++levelId;
  }
  return t;
}

// Refuses lists so long that the build would write an absurd database.
void CheckCount(const Reader& r, const json& list, size_t most, std::string_view what) {
  if (list.size() > most) r.Fail("the whole file", fmt::format("{} {}; at most {}", list.size(), what, most));
}

}  // namespace

// Reads the files one by one, throwing at the first bad entry, and records in origins where each
// future row comes from. Rules that span several files, such as a level naming a theme, can only
// be tested at the end, when all the lists are complete.
AuthoredContent LoadContent(const fs::path& folder) {
  AuthoredContent c;
  Origins origins;
  {
    Reader r(folder, "game.json");
    c.baseGameData = r.Record<GameData>(r.Root(), "the game data");
    origins.Add("GameData", 1, "game.json", "the game data");
  }
  {
    Reader r(folder, "themes.json");
    const json& list = r.Array("themes");
    CheckCount(r, list, 100, "themes");
    for (size_t i = 0; i < list.size(); ++i) {
      const std::string entry = Entry("theme", i, list[i]);
      c.gameThemes.push_back(r.Record<GameTheme>(list[i], entry));
      origins.Add("GameTheme", static_cast<int>(i + 1), "themes.json", entry);
    }
  }
  {
    Reader r(folder, "opponents.json");
    const json& list = r.Array("opponent profiles");
    CheckCount(r, list, 100, "opponent profiles");
    for (size_t i = 0; i < list.size(); ++i) {
      const std::string entry = Entry("profile", i, list[i]);
      // Naming "Description" as an extra key makes Record pass over it, so a profile may carry one
      // without it reaching the record.
      AiDifficulty p = r.Record<AiDifficulty>(list[i], entry, {"Description"});
      // Zero stands for "use the default" in this field and the next. The replacement has to
      // happen before the final check, because CheckProfiles refuses intervals below 0.1 and
      // update times below 0.05. Negative values are not replaced and are refused there.
      if (p.increaseScoreInterval == 0) p.increaseScoreInterval = 20;
      if (p.goAfterPlayerUpdateTime == 0) p.goAfterPlayerUpdateTime = 0.3f;
      c.aiDifficulties.push_back(p);
      origins.Add("AiDifficulty", static_cast<int>(i + 1), "opponents.json", entry);
    }
  }
  {
    Reader r(folder, "characters.json");
    const json& list = r.Array("characters");
    CheckCount(r, list, 100, "characters");
    for (size_t i = 0; i < list.size(); ++i) {
      const std::string entry = Entry("character", i, list[i]);
      c.characters.push_back(r.Record<CharacterDetail>(list[i], entry));
      origins.Add("CharacterDetail", static_cast<int>(i + 1), "characters.json", entry);
    }
  }
  {
    Reader r(folder, "upgrades.json");
    const json& list = r.Array("upgrade types");
    CheckCount(r, list, 3, "upgrade types");
    int row = 1;
    for (size_t i = 0; i < list.size(); ++i) {
      const json& o = list[i];
      const std::string entry = Entry("upgrade type", i, o);
      if (!o.is_object()) r.Fail(entry, "must be an object");
      // An upgrade type is not a table row but the recipe for several, so Record cannot read it
      // whole and the unknown keys have to be caught by hand.
      for (const auto& [key, value] : o.items())
        if (!key.starts_with("_") && key != "UpgradeType" && key != "HighestLevel" && key != "BaseCoins" &&
            key != "CoinIncreasePerLevel" && key != "IncreasePerLevel")
          r.Fail(entry, fmt::format("unknown field \"{}\"", key));
      AuthoredUpgrade u;
      // Wraps the one field in a small object so that Record does the work, which lets the type be
      // written by name or by number.
      u.type = r.Record<Upgrade>(json{{"UpgradeType", Member(r, o, "UpgradeType", entry)}}, entry).upgradeType;
      // The type picks the increase column; a number past the three would index past them.
      if (static_cast<int>(u.type) < 0 || static_cast<int>(u.type) > 2)
        r.Fail(entry, fmt::format("\"UpgradeType\" is {}; it must be from 0 to 2", static_cast<int>(u.type)));
      // Bounded so that every generated row's price fits and the table stays small.
      u.highestLevel = IntMember(r, o, "HighestLevel", entry, 1, 100);
      u.baseCoins = IntMember(r, o, "BaseCoins", entry, 0, 10'000'000);
      u.coinIncreasePerLevel = IntMember(r, o, "CoinIncreasePerLevel", entry, 0, 10'000'000);
      const json& inc = Member(r, o, "IncreasePerLevel", entry);
      if (!inc.is_array() || inc.size() != 3 ||
          !std::all_of(inc.begin(), inc.end(), [](const json& v) {
            return v.is_number() && v.get<double>() >= 0 && v.get<double>() <= 1000;
          }))
        r.Fail(entry, "\"IncreasePerLevel\" must list three numbers from 0 to 1000, one per upgrade");
      for (size_t k = 0; k < 3; ++k) u.increasePerLevel[k] = inc[k].get<float>();
      // Registers one origin for each row this type will produce, so a problem in any of them
      // names the type. With highest levels of 3 and 2, rows 1 to 3 lead to the first entry and
      // rows 4 and 5 to the second.
      for (int k = 0; k < u.highestLevel; ++k) origins.Add("Upgrade", row++, "upgrades.json", entry);
      c.upgrades.push_back(u);
    }
  }
  {
    Reader r(folder, "shop.json");
    const json& list = r.Array("shop items");
    CheckCount(r, list, 1000, "shop items");
    for (size_t i = 0; i < list.size(); ++i) {
      const std::string entry = Entry("item", i, list[i]);
      c.shopItems.push_back(r.Record<ShopItem>(list[i], entry));
      origins.Add("ShopItem", static_cast<int>(i + 1), "shop.json", entry);
    }
  }
  {
    Reader r(folder, "levels.json");
    const json& list = r.Array("levels");
    CheckCount(r, list, 1000, "levels");
    int stageId = 1, floorId = 1;
    for (size_t i = 0; i < list.size(); ++i) {
      const json& o = list[i];
      const std::string entry = Entry("level", i, o);
      AuthoredLevel l;
      // The two lists are declared as extra because they are not columns of Level; they are read
      // below into rows of their own.
      l.level = r.Record<Level>(o, entry, {"stages", "floors"});
      origins.Add("Level", static_cast<int>(i + 1), "levels.json", entry);
      const json& stages = Member(r, o, "stages", entry);
      const json& floors = Member(r, o, "floors", entry);
      // The shape is settled before the sizes are compared and the elements are reached by index,
      // which only makes sense for lists.
      if (!stages.is_array() || !floors.is_array()) r.Fail(entry, "\"stages\" and \"floors\" must be lists");
      if (stages.size() > 20 || floors.size() > 20) r.Fail(entry, "a level has at most 20 stages and 20 floors");
      for (size_t s = 0; s < stages.size(); ++s) {
        const std::string stageEntry = fmt::format("{}, stage {}", entry, s + 1);
        l.stages.push_back(r.Record<Stage>(stages[s], stageEntry));
        // stageId and floorId are declared outside the level loop and never reset, matching the
        // numbering in AsGameTables.
        origins.Add("Stage", stageId++, "levels.json", stageEntry);
      }
      for (size_t f = 0; f < floors.size(); ++f) {
        const std::string floorEntry = fmt::format("{}, floor {}", entry, f + 1);
        l.floors.push_back(r.Record<PlatformDetail>(floors[f], floorEntry));
        origins.Add("PlatformDetail", floorId++, "levels.json", floorEntry);
      }
      c.levels.push_back(std::move(l));
    }
  }
  const std::vector<CellProblem> problems = CheckGameTables(AsGameTables(c));
  // Only the first problem is thrown, so what an author sees first depends on the order of the
  // checks in CheckGameTables.
  if (!problems.empty()) origins.Fail(problems.front());
  return c;
}

}  // namespace Selvarin::Database
