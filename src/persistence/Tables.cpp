/*
 * Maps each record type to its database table and converts members to and from their stored form.
 * TableOf returns one static column list per record, and Col builds an entry from a member
 * pointer, so the member's C++ type alone picks the declared type and the codec. Values leave
 * through Encode, come back from a statement through Decode, and enter from authored text through
 * Parse, which is the stricter of the two readers. The list codecs in Tables serve all three paths
 * and throw std::invalid_argument on malformed text, so a bad cell surfaces as an exception and
 * not as a shortened list.
 */
#include "persistence/Tables.h"

#include <charconv>
#include <stdexcept>
#include <type_traits>

#include <fmt/format.h>

#include "platform/core/NumberText.h"
#include "util/LanguageUtility.h"

namespace Selvarin::Database {

using namespace Tables;
using Sqlite::Statement;

namespace {

// Cuts at every separator and keeps empty pieces: "1,,2" gives "1", "" and "2", and an empty input
// gives one empty piece. The decoders rely on this, since an empty piece then fails their number
// or field-count checks. The pieces are views into s, so the text behind s must outlive them.
std::vector<std::string_view> Split(std::string_view s, char separator) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  while (true) {
    const size_t at = s.find(separator, start);
    pieces.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return pieces;
    start = at + 1;
  }
}

using SelvarinKit::Utility::LanguageUtility::Excerpt;

// Accepts a piece only when from_chars consumes all of it, so "12a", " 12", "+12" and "" are
// refused while "-12" passes. The whole text is used just for the message, to show where the bad
// piece sits.
int ParseInt(std::string_view piece, std::string_view whole) {
  int value = 0;
  const auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
  const bool complete = !piece.empty() && end == piece.data() + piece.size();
  // from_chars reports out of range even when other characters follow the digits, so completeness
  // is tested too: "99999999999" is called too large, while "99999999999x" falls through to the
  // next error.
  if (ec == std::errc::result_out_of_range && complete)
    throw std::invalid_argument(fmt::format("\"{}\" in \"{}\" is too large for a whole-number field",
                                            Excerpt(piece), Excerpt(whole)));
  if (ec != std::errc() || !complete)
    throw std::invalid_argument(
        fmt::format("\"{}\" in \"{}\" is not a whole number", Excerpt(piece), Excerpt(whole)));
  return value;
}

// Runs before any splitting, so an oversized text costs no piece vectors. The limit is inclusive:
// a text of exactly kMaxListTextLength bytes passes.
void CheckListLength(std::string_view text, std::string_view what) {
  if (text.size() > kMaxListTextLength)
    throw std::invalid_argument(
        fmt::format("{} text of {} characters is longer than the {} allowed", what, text.size(), kMaxListTextLength));
}

// Stored forms of each member type.
template <class T>
constexpr std::string_view DeclaredType() {
  // Must agree with Encode: whatever is declared integer here has to be encoded as an int64_t, and
  // whatever falls to varchar has to be encoded as text. A new member type needs a matching branch
  // in Encode, Decode and Parse as well.
  if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) return "float";
  else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) return "integer";
  else return "varchar";
}

// The shortest decimal that reads back as the same float, so 0.35f is stored as 0.35 and not
// as 0.349999994.
double ToDouble(float v) {
  // The detour through text is needed because a direct widening keeps the float's binary error and
  // exposes it as extra decimals in the double.
  const std::string text = Platform::NumberText::Shortest(v);
  double d = v;
  Platform::NumberText::Parse(text.data(), text.data() + text.size(), d);
  return d;
}

// Gives the one stored form that both encode and bind use. Enums are written as their numbers, so
// renumbering an enumerator changes the meaning of rows already stored; a bool takes the integral
// branch and becomes 0 or 1.
template <class T>
Sqlite::Value Encode(const T& v) {
  if constexpr (std::is_same_v<T, float>) return ToDouble(v);
  else if constexpr (std::is_enum_v<T>) return static_cast<int64_t>(v);
  else if constexpr (std::is_integral_v<T>) return static_cast<int64_t>(v);
  else if constexpr (std::is_same_v<T, std::string>) return v;
  else if constexpr (std::is_same_v<T, std::vector<int>>) return EncodeIntList(v);
  else if constexpr (std::is_same_v<T, std::vector<BridgeDetail>>) return EncodeBridgeList(v);
  else if constexpr (std::is_same_v<T, std::vector<ObstacleDetail>>) return EncodeObstacleList(v);
  else if constexpr (std::is_same_v<T, Color>) return SelvarinKit::Utility::GameUtility::GetStringFromColor(v);
  else return SelvarinKit::Utility::GameUtility::GetStringFromColorArray(v);
}

// Reads a result column back into a member, the reverse of Encode. The bool and enum branches
// stand before the integral one because bool is itself an integral type and would otherwise be
// cast as a number. An enum takes the stored number as it is; no check here ties it to a named
// enumerator.
template <class T>
void Decode(const Statement& s, int c, T& out) {
  if constexpr (std::is_same_v<T, float>) out = static_cast<float>(s.Real(c));
  else if constexpr (std::is_same_v<T, bool>) out = s.Int(c) != 0;
  else if constexpr (std::is_enum_v<T>) out = static_cast<T>(s.Int(c));
  else if constexpr (std::is_integral_v<T>) out = static_cast<T>(s.Int(c));
  else if constexpr (std::is_same_v<T, std::string>) out = s.Text(c);
  else if constexpr (std::is_same_v<T, std::vector<int>>) out = DecodeIntList(s.Text(c));
  else if constexpr (std::is_same_v<T, std::vector<BridgeDetail>>) out = DecodeBridgeList(s.Text(c));
  else if constexpr (std::is_same_v<T, std::vector<ObstacleDetail>>) out = DecodeObstacleList(s.IsNull(c) ? std::string() : s.Text(c));
  else if constexpr (std::is_same_v<T, Color>) out = SelvarinKit::Utility::GameUtility::GetColorFromString(s.Text(c));
  else {
    // An empty cell means an empty colour array and is answered here, without calling the colour
    // parser. Parse keeps the same rule, so both ways in agree.
    const std::string text = s.Text(c);
    out = text.empty() ? T{} : SelvarinKit::Utility::GameUtility::GetColorArrayFromString(text);
  }
}

// Reads authored text and not a typed cell, so each branch has to validate the text itself. The
// branch order matters as in Decode: bool, enum and int64_t are picked out before the general
// integral case, which goes through the int-sized ParseInt.
template <class T>
void Parse(std::string_view text, T& out) {
  if constexpr (std::is_same_v<T, float>) out = SelvarinKit::Utility::LanguageUtility::LangIndependentParseFloat(text);
  else if constexpr (std::is_same_v<T, bool>) {
    // Stricter than Decode, which takes any non-zero number as true: here "2", "true" and an empty
    // text are all refused.
    if (text != "0" && text != "1") throw std::invalid_argument(fmt::format("\"{}\" is not 0 or 1", Excerpt(text)));
    out = text == "1";
  } else if constexpr (std::is_enum_v<T>) out = static_cast<T>(ParseInt(text, text));
  else if constexpr (std::is_same_v<T, int64_t>) {
    // Parsed separately because ParseInt stops at the range of int; 3000000000 is valid for an
    // int64_t member but would be refused there.
    int64_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
      throw std::invalid_argument(fmt::format("\"{}\" is not a whole number", Excerpt(text)));
    out = v;
  } else if constexpr (std::is_integral_v<T>) out = ParseInt(text, text);
  else if constexpr (std::is_same_v<T, std::string>) {
    // Plain strings share the size limit of the list texts. Decode does not apply it to strings,
    // so the limit concerns authored text and not cells that are already stored.
    if (text.size() > kMaxListTextLength)
      throw std::invalid_argument(fmt::format("a text of {} characters is longer than the {} allowed", text.size(),
                                              kMaxListTextLength));
    out = std::string(text);
  }
  else if constexpr (std::is_same_v<T, std::vector<int>>) out = DecodeIntList(text);
  else if constexpr (std::is_same_v<T, std::vector<BridgeDetail>>) out = DecodeBridgeList(text);
  else if constexpr (std::is_same_v<T, std::vector<ObstacleDetail>>) out = DecodeObstacleList(text);
  else if constexpr (std::is_same_v<T, Color>) out = SelvarinKit::Utility::GameUtility::GetColorFromString(text);
  else out = text.empty() ? T{} : SelvarinKit::Utility::GameUtility::GetColorArrayFromString(text);
}

// Left undefined on purpose of the match below: only a pointer to member fits the specialisation,
// so passing anything else to Col stops the build. The specialisation splits the pointer's type
// into its record and its member type.
template <class M>
struct MemberOf;
template <class R, class T>
struct MemberOf<T R::*> {
  using Record = R;
  using Type = T;
};

// Builds one column entry from a member pointer given as a template argument. Because M is known
// at compile time the four lambdas capture nothing, which is what lets them convert to the plain
// function pointers that Column holds. Changing a member's type therefore changes its declared
// type and its codecs together, and existing databases must still suit the new form.
template <auto M>
Column<typename MemberOf<decltype(M)>::Record> Col(std::string_view name) {
  using R = typename MemberOf<decltype(M)>::Record;
  using T = typename MemberOf<decltype(M)>::Type;
  // The lambdas follow the field order of Column: encode, bind, read, parse. bind goes through
  // Encode too, so a bound value cannot differ from the encoded one.
  return {name, DeclaredType<T>(), [](const R& r) { return Encode(r.*M); },
          [](const R& r, Statement& s, int i) { s.Bind(i, Encode(r.*M)); },
          [](R& r, const Statement& s, int c) { Decode(s, c, r.*M); },
          [](R& r, std::string_view text) { Parse(text, r.*M); }};
}

}  // namespace

namespace Tables {

// Compares names exactly, including case, and returns nullptr when none matches. The pointer
// refers into Columns and is good only while that vector is unchanged.
const TableColumns* TableDetails::FindColumn(std::string_view name) const {
  for (const auto& c : Columns)
    if (c.Name == name) return &c;
  return nullptr;
}

// Joins with commas and puts none at the end, so {3,5} becomes "3,5" and an empty list becomes an
// empty text, as DecodeIntList expects.
std::string EncodeIntList(const std::vector<int>& list) {
  std::string out;
  for (size_t i = 0; i < list.size(); ++i) out += (i ? "," : "") + std::to_string(list[i]);
  return out;
}

// An empty text is an empty list and must be caught first, because Split would return one empty
// piece and ParseInt would refuse it. A trailing comma, as in "3,5,", is refused for that same
// reason.
std::vector<int> DecodeIntList(std::string_view text) {
  std::vector<int> list;
  if (text.empty()) return list;
  CheckListLength(text, "Integer list");
  for (std::string_view piece : Split(text, ',')) list.push_back(ParseInt(piece, text));
  return list;
}

// Ends every entry with "#", the last one included: numbers 1, 2, 3 and 4 become "1_2_3_4#".
// DecodeBridgeList demands that final mark.
std::string EncodeBridgeList(const std::vector<BridgeDetail>& list) {
  std::string out;
  for (const auto& b : list)
    out += fmt::format("{}_{}_{}_{}#", static_cast<int>(b.bridgeType), b.bodyguardsCount, b.levelPerBodyGuard,
                       b.levelIncreasePerBodyGuard);
  return out;
}

std::vector<BridgeDetail> DecodeBridgeList(std::string_view text) {
  std::vector<BridgeDetail> list;
  if (text.empty()) return list;
  CheckListLength(text, "Bridge list");
  // The closing "#" shows that the last entry is complete: a text cut off at "1_2_3_4#1_2" is
  // refused here and does not lose its tail unnoticed. back() needs the empty check above.
  if (text.back() != '#')
    throw std::invalid_argument(fmt::format("Bridge list \"{}\" does not end with \"#\"", Excerpt(text)));
  // The last "#" is dropped before splitting, or it would yield an empty piece after the final
  // entry. An entry that is really empty, as in "#" or "1_2_3_4##", still arrives as an empty
  // piece and fails the count of four.
  for (std::string_view piece : Split(text.substr(0, text.size() - 1), '#')) {
    const auto numbers = Split(piece, '_');
    if (numbers.size() != 4)
      throw std::invalid_argument(
          fmt::format("Bridge \"{}\" in \"{}\" does not have four numbers", Excerpt(piece), Excerpt(text)));
    list.push_back({static_cast<BridgeType>(ParseInt(numbers[0], text)), ParseInt(numbers[1], text),
                    ParseInt(numbers[2], text), ParseInt(numbers[3], text)});
  }
  return list;
}

// Tags each entry with its kind, since the two kinds differ in length: a wall gives "Wall_0_5#"
// and a trap "Trap_0#". A trap's muscleCount is not written and comes back as 0.
std::string EncodeObstacleList(const std::vector<ObstacleDetail>& list) {
  std::string out;
  for (const auto& o : list)
    out += o.kind == ObstacleKind::BrickingWall ? fmt::format("Wall_{}_{}#", o.bridge, o.muscleCount)
                                                : fmt::format("Trap_{}#", o.bridge);
  return out;
}

// Follows the framing of the bridge list, then tells the kinds apart by tag and field count
// together. Tags are case-sensitive, and "Trap_1_2#" or "Wall_1#" is refused even though its tag
// is known.
std::vector<ObstacleDetail> DecodeObstacleList(std::string_view text) {
  std::vector<ObstacleDetail> list;
  if (text.empty()) return list;
  CheckListLength(text, "Obstacle list");
  if (text.back() != '#')
    throw std::invalid_argument(fmt::format("Obstacle list \"{}\" does not end with \"#\"", Excerpt(text)));
  for (std::string_view piece : Split(text.substr(0, text.size() - 1), '#')) {
    const auto parts = Split(piece, '_');
    if (parts.size() == 2 && parts[0] == "Trap") {
      list.push_back({ObstacleKind::PunchTrap, ParseInt(parts[1], text), 0});
    } else if (parts.size() == 3 && parts[0] == "Wall") {
      list.push_back({ObstacleKind::BrickingWall, ParseInt(parts[1], text), ParseInt(parts[2], text)});
    } else {
      throw std::invalid_argument(fmt::format(
          "Obstacle \"{}\" in \"{}\" is neither \"Trap_<bridge>\" nor \"Wall_<bridge>_<strength>\"", Excerpt(piece),
          Excerpt(text)));
    }
  }
  return list;
}

}  // namespace Tables

template <>
const TableInfo<GameData>& TableOf<GameData>() {
  // Built on the first call and kept for the rest of the program, so callers may hold the
  // reference; the language makes this first initialisation thread-safe. The entries give the
  // column order, and Id has to stay first. The other tables below work in the same way.
  static const TableInfo<GameData> t{
      "GameData",
      {Col<&GameData::id>("Id"), Col<&GameData::moveSpeed>("NormalSpeed"),
       Col<&GameData::userStartCoin>("UserStartCoin"), Col<&GameData::continuePlayingCoin>("ContinuePlayingCoin"),
       Col<&GameData::gameTime>("GameTime"), Col<&GameData::gemLevelTime>("GemLevelTime"),
       Col<&GameData::dbVersion>("DBVersion"),
       Col<&GameData::repeatedWinToIncreaseDifficulty>("RepeatedWinToIncreaseDifficulty"),
       Col<&GameData::cameraDistance>("CameraDistance"), Col<&GameData::turboModeChance>("TurboModeChance"),
       Col<&GameData::interstitialType>("InterstitialType"), Col<&GameData::joyStickType>("JoyStickType"),
       Col<&GameData::timeBetweenAds>("TimeBetweenAds"),
       Col<&GameData::levelToShowInterstitial>("LevelToShowInterstitial"),
       Col<&GameData::scalePerLevel>("ScalePerLevel"), Col<&GameData::dumbbellPerLevel>("DumbbellPerLevel"),
       Col<&GameData::maxLevel>("MaxLevel"), Col<&GameData::shopIconIndex>("ShopIconIndex"),
       Col<&GameData::interstitialDelayAfterRewardAds>("InterstitialDelayAfterRewardAds")}};
  return t;
}

// Five members end in 2 while their columns do not. The string is the name in the database, so a
// member can be renamed freely, but a changed string no longer matches existing tables.
template <>
const TableInfo<Level>& TableOf<Level>() {
  static const TableInfo<Level> t{
      "Level",
      {Col<&Level::id>("Id"), Col<&Level::gameTheme>("GameTheme"), Col<&Level::stageCount>("StageCount"),
       Col<&Level::isLoopLevel>("IsLoopLevel"), Col<&Level::sceneName>("SceneName"),
       Col<&Level::coinBridgeChance2>("CoinBridgeChance"), Col<&Level::freeCoinBridgeChance2>("FreeCoinBridgeChance"),
       Col<&Level::coinPackAmount2>("CoinPackAmount"),
       Col<&Level::coinPackPerCubeStartRange2>("CoinPackPerCubeStartRange"),
       Col<&Level::coinPackPerCubeEndRange2>("CoinPackPerCubeEndRange")}};
  return t;
}

template <>
const TableInfo<Stage>& TableOf<Stage>() {
  static const TableInfo<Stage> t{
      "Stage",
      {Col<&Stage::id>("Id"), Col<&Stage::stageNumber>("StageNumber"), Col<&Stage::stageType>("StageType"),
       Col<&Stage::levelId>("LevelId"), Col<&Stage::aiDifficultyVeryEasy>("AIDifficultyVeryEasy"),
       Col<&Stage::aiDifficultyEasy>("AIDifficultyEasy"), Col<&Stage::aiDifficultyMedium>("AIDifficultyMedium"),
       Col<&Stage::aiDifficultyHard>("AIDifficultyHard"), Col<&Stage::aiDifficultyVeryHard>("AIDifficultyVeryHard")}};
  return t;
}

// BridgeDetails and Obstacles each hold a whole list in one varchar cell, through the list codecs
// above. Obstacles may also be NULL, which Decode reads as no obstacles.
template <>
const TableInfo<PlatformDetail>& TableOf<PlatformDetail>() {
  static const TableInfo<PlatformDetail> t{
      "PlatformDetail",
      {Col<&PlatformDetail::id>("Id"), Col<&PlatformDetail::levelId>("LevelId"),
       Col<&PlatformDetail::platformType>("PlatformType"), Col<&PlatformDetail::size>("Size"),
       Col<&PlatformDetail::sideMargin>("SideMargin"), Col<&PlatformDetail::bridgeDetails>("BridgeDetails"),
       Col<&PlatformDetail::obstacleDetails>("Obstacles")}};
  return t;
}

template <>
const TableInfo<GameTheme>& TableOf<GameTheme>() {
  static const TableInfo<GameTheme> t{
      "GameTheme",
      {Col<&GameTheme::id>("Id"), Col<&GameTheme::characterColors>("CharacterColors"),
       Col<&GameTheme::neutralColor>("NeutralColor"), Col<&GameTheme::floorColor>("FloorColor"),
       Col<&GameTheme::wallColor>("WallColor"), Col<&GameTheme::buildingColor>("BuildingColor")}};
  return t;
}

// Keep the spelling as it stands: the last column begins with "Go" while its siblings begin with
// "GO", and an exact comparison tells them apart.
template <>
const TableInfo<AiDifficulty>& TableOf<AiDifficulty>() {
  static const TableInfo<AiDifficulty> t{
      "AiDifficulty",
      {Col<&AiDifficulty::id>("Id"), Col<&AiDifficulty::level>("Level"),
       Col<&AiDifficulty::startGameScoreRangeStart>("StartGameScoreRangeStart"),
       Col<&AiDifficulty::startGameScoreRangeEnd>("StartGameScoreRangeEnd"),
       Col<&AiDifficulty::increaseScoreInterval>("IncreaseScoreInterval"),
       Col<&AiDifficulty::increaseScoreAmount>("IncreaseScoreAmount"),
       Col<&AiDifficulty::goAfterAllPlayerChance>("GOAfterAllPlayerChance"),
       Col<&AiDifficulty::goAfterRealPlayerChance>("GOAfterRealPlayerChance"),
       Col<&AiDifficulty::goAfterTargetChance>("GOAfterTargetChance"),
       Col<&AiDifficulty::goAfterNearestTargetChance>("GOAfterNearestTargetChance"),
       Col<&AiDifficulty::goAfterPlayerUpdateTime>("GOAfterPlayerUpdateTime"),
       Col<&AiDifficulty::goAfterTarget2Chance>("GOAfterTarget2Chance"),
       Col<&AiDifficulty::idleChance>("IdleChance"),
       Col<&AiDifficulty::collectAfterHitChance>("CollectAfterHitChance"),
       Col<&AiDifficulty::goAfterPlayerMaxTime>("GoAfterPlayerMaxTime")}};
  return t;
}

template <>
const TableInfo<CharacterDetail>& TableOf<CharacterDetail>() {
  static const TableInfo<CharacterDetail> t{
      "CharacterDetail",
      {Col<&CharacterDetail::id>("Id"), Col<&CharacterDetail::seen>("Seen"),
       Col<&CharacterDetail::userLevel>("UserLevel"), Col<&CharacterDetail::unlocked>("Unlocked"),
       Col<&CharacterDetail::name>("Name"), Col<&CharacterDetail::colorIndex>("ColorIndex"),
       Col<&CharacterDetail::achievementType>("AchievementType"),
       Col<&CharacterDetail::achievementReachPoint>("AchievementReachPoint"),
       Col<&CharacterDetail::unlockMessage>("UnlockMessage")}};
  return t;
}

template <>
const TableInfo<Upgrade>& TableOf<Upgrade>() {
  static const TableInfo<Upgrade> t{
      "Upgrade",
      {Col<&Upgrade::id>("Id"), Col<&Upgrade::increaseUpgrade1>("IncreaseUpgrade1"),
       Col<&Upgrade::increaseUpgrade2>("IncreaseUpgrade2"), Col<&Upgrade::increaseUpgrade3>("IncreaseUpgrade3"),
       Col<&Upgrade::level>("Level"), Col<&Upgrade::coinNeed>("CoinNeed"),
       Col<&Upgrade::upgradeType>("UpgradeType")}};
  return t;
}

template <>
const TableInfo<PlayerDetail>& TableOf<PlayerDetail>() {
  static const TableInfo<PlayerDetail> t{
      "PlayerDetail",
      {Col<&PlayerDetail::id>("Id"), Col<&PlayerDetail::name>("Name"), Col<&PlayerDetail::level>("Level"),
       Col<&PlayerDetail::stage>("Stage"), Col<&PlayerDetail::coin>("Coin"),
       Col<&PlayerDetail::highScore>("HighScore"), Col<&PlayerDetail::selectedCharacterId>("SelectedCharacterId"),
       Col<&PlayerDetail::upgradeType1Level>("UpgradeType1Level"),
       Col<&PlayerDetail::upgradeType2Level>("UpgradeType2Level"),
       Col<&PlayerDetail::upgradeType3Level>("UpgradeType3Level")}};
  return t;
}

template <>
const TableInfo<PlayerAnalytics>& TableOf<PlayerAnalytics>() {
  static const TableInfo<PlayerAnalytics> t{
      "PlayerAnalytics",
      {Col<&PlayerAnalytics::id>("Id"), Col<&PlayerAnalytics::winStreak>("WinStreak"),
       Col<&PlayerAnalytics::levelDifficulty>("LevelDifficulty"),
       Col<&PlayerAnalytics::maxWinStreak>("MaxWinStreak"), Col<&PlayerAnalytics::totalPlayTime>("TotalPlayTime"),
       Col<&PlayerAnalytics::hitOtherCount>("HitOtherCount"),
       Col<&PlayerAnalytics::hitByOtherCount>("HitByOtherCount"),
       Col<&PlayerAnalytics::hitByTrapCount>("HitByTrapCount"), Col<&PlayerAnalytics::eatCount>("EatCount"),
       Col<&PlayerAnalytics::totalGamesCount>("TotalGamesCount"),
       Col<&PlayerAnalytics::totalStagesCount>("TotalStagesCount")}};
  return t;
}

// EatCount comes before HitByTrapCount here but after it in PlayerAnalytics, so a column position
// taken from one table must not be used on the other.
template <>
const TableInfo<LevelAnalytics>& TableOf<LevelAnalytics>() {
  static const TableInfo<LevelAnalytics> t{
      "LevelAnalytics",
      {Col<&LevelAnalytics::id>("Id"), Col<&LevelAnalytics::playTimeSoFar>("PlayTimeSoFar"),
       Col<&LevelAnalytics::startCount>("StartCount"), Col<&LevelAnalytics::hitOtherCount>("HitOtherCount"),
       Col<&LevelAnalytics::hitByOtherCount>("HitByOtherCount"), Col<&LevelAnalytics::eatCount>("EatCount"),
       Col<&LevelAnalytics::hitByTrapCount>("HitByTrapCount")}};
  return t;
}

template <>
const TableInfo<LoginTime>& TableOf<LoginTime>() {
  static const TableInfo<LoginTime> t{"LoginTime", {Col<&LoginTime::id>("Id"), Col<&LoginTime::time>("Time")}};
  return t;
}

template <>
const TableInfo<ShopItem>& TableOf<ShopItem>() {
  static const TableInfo<ShopItem> t{
      "ShopItem",
      {Col<&ShopItem::id>("Id"), Col<&ShopItem::shopItemType>("ShopItemType"),
       Col<&ShopItem::shopImageLocation>("ShopImageLocation"), Col<&ShopItem::modelLocation>("ModelLocation"),
       Col<&ShopItem::priceType>("PriceType"), Col<&ShopItem::price>("Price"),
       Col<&ShopItem::buyProgress>("BuyProgress"), Col<&ShopItem::isSelected>("IsSelected"),
       Col<&ShopItem::rewardOpenPercent>("RewardOpenPercent"),
       Col<&ShopItem::useInRewardSection>("UseInRewardSection"), Col<&ShopItem::levelToGive>("LevelToGive")}};
  return t;
}

// As with every table here, a member takes part in the generic record operations only through its
// Col entry; a field added to the record alone would be neither written nor read.
template <>
const TableInfo<GameRecording>& TableOf<GameRecording>() {
  static const TableInfo<GameRecording> t{
      "GameRecording",
      {Col<&GameRecording::id>("Id"), Col<&GameRecording::objectId>("ObjectId"),
       Col<&GameRecording::name>("Name"), Col<&GameRecording::value>("Value"),
       Col<&GameRecording::recordNumber>("RecordNumber"), Col<&GameRecording::time>("Time")}};
  return t;
}

}  // namespace Selvarin::Database
