/*
 * Declares plain structs that each carry one row between the game and its database, and the text
 * codecs for members that hold lists and so need packing into a single text column. The structs
 * have no behaviour of their own; generic code finds the table description for a type through the
 * TableOf specializations at the end. Rows refer to one another by plain integer ids, never by
 * pointer, so a record can be copied or stored on its own. In-class initialisers give a freshly
 * made record definite scalar values before any column is read into it.
 */
#pragma once
// The record types of the game's database: one table per type, one column per stored member.
#include <cstdint>
#include <string>
#include <vector>

#include "persistence/TableSchema.h"
#include "util/GameUtility.h"

namespace Selvarin::Database::Tables {

using Color = SelvarinKit::Utility::Color;

// The explicit numbers in these enums pin each name to its integer. Adding a name with a new
// number leaves existing values alone, whereas renumbering changes the meaning of any value
// already kept as an integer.
enum class StageType { GemLevel = 0, BossLevel = 1, NormalLevel = 2 };
enum class ShopItemType { Sticker = 0, Color = 1, Head = 2 };
enum class PriceType { Coin = 0, Video = 1 };
enum class AchievementType { Open = 0, CompleteALevel = 1, WinStreak = 2, ConsecutiveLogin = 3, PlayerHit = 4 };
enum class CharacterName { NinjaBoy = 0, NinjaGirl = 1, Chef = 2, CowHead = 3, CowBoy = 4, Elf = 5, Goblin = 6, KarateGirl = 7 };
enum class UpgradeType { UpgradeType1 = 0, UpgradeType2 = 1, UpgradeType3 = 2 };
enum class PlatformType { InRange = 0, Messy = 1, GemLevel = 2 };
/// A bridge's width and cube length in world units.
enum class BridgeType { Small = 10, Medium = 15, Large = 20, VeryLarge = 30 };

/// One bridge from a floor to the next (stored inside PlatformDetail.BridgeDetails).
struct BridgeDetail {
  // The enumerator's number is the measurement itself, so converting the default Small to int
  // gives 10 units and VeryLarge gives 30.
  BridgeType bridgeType = BridgeType::Small;
  int bodyguardsCount = 6;
  int levelPerBodyGuard = 1;
  int levelIncreasePerBodyGuard = 3;
  // Memberwise equality also makes whole vectors of bridges comparable with ==, element by element
  // and in order.
  bool operator==(const BridgeDetail&) const = default;
};

/// A hazard in front of one of a floor's bridge entrances (stored inside PlatformDetail.Obstacles).
enum class ObstacleKind { PunchTrap = 0, BrickingWall = 1 };
// Only a wall's text entry has room for muscleCount. A wall of strength 5 at bridge 2 is written
// "Wall_2_5#", while a trap there is just "Trap_2#", so a strength set on a trap is not carried by
// the text.
struct ObstacleDetail {
  ObstacleKind kind = ObstacleKind::PunchTrap;
  int bridge = 0;         // index of the bridge in the floor's list
  int muscleCount = 0;    // a wall's strength
  bool operator==(const ObstacleDetail&) const = default;
};

struct GameData {
  int id = 0;
  float moveSpeed = 0;
  int userStartCoin = 0;
  int continuePlayingCoin = 0;
  int gameTime = 0;
  int gemLevelTime = 0;
  // Starts at -1, which keeps an unfilled record distinct from any version numbered from zero
  // upwards.
  int dbVersion = -1;
  int repeatedWinToIncreaseDifficulty = 5;
  int cameraDistance = 0;
  float turboModeChance = 0.5f;
  int interstitialType = 0;
  int joyStickType = 0;
  float timeBetweenAds = 0;
  int levelToShowInterstitial = 0;
  float scalePerLevel = 0.15f;
  int dumbbellPerLevel = 7;
  int maxLevel = 11;
  int shopIconIndex = 0;
  int interstitialDelayAfterRewardAds = 0;
};

struct Level {
  int id = 0;
  int gameTheme = 0;
  int stageCount = 0;
  bool isLoopLevel = false;
  std::string sceneName;
  float coinBridgeChance2 = 0.5f;
  float freeCoinBridgeChance2 = 0;
  int coinPackAmount2 = 50;
  // This and the next member are the two ends of one range, 1 to 3 by default, so change them
  // together.
  int coinPackPerCubeStartRange2 = 1;
  int coinPackPerCubeEndRange2 = 3;
};

struct Stage {
  int id = 0;
  int stageNumber = 0;
  StageType stageType = StageType::GemLevel;
  int levelId = 0;
  // Five independent lists, one per difficulty step. They start empty and nothing in the struct
  // ties their lengths together, so check each list's size before indexing it.
  std::vector<int> aiDifficultyVeryEasy;
  std::vector<int> aiDifficultyEasy;
  std::vector<int> aiDifficultyMedium;
  std::vector<int> aiDifficultyHard;
  std::vector<int> aiDifficultyVeryHard;
};

struct PlatformDetail {
  int id = 0;
  int levelId = 0;
  PlatformType platformType = PlatformType::InRange;
  float size = 0;
  float sideMargin = 2;
  // Obstacles name their bridge by its index in this list, so removing or reordering bridges means
  // updating obstacleDetails too. With three bridges, dropping the first leaves an obstacle whose
  // bridge is 2 pointing past the end.
  std::vector<BridgeDetail> bridgeDetails;
  std::vector<ObstacleDetail> obstacleDetails;
};

struct GameTheme {
  int id = 0;
  // Has no fixed length and starts empty, so an index into it has to be checked against its size.
  std::vector<Color> characterColors;
  Color neutralColor{0};
  Color floorColor{0};
  Color wallColor{0};
  Color buildingColor{0};
};

struct AiDifficulty {
  int id = 0;
  int level = 0;
  // The two ends of one range; both default to 0, which leaves zero as the only value in it.
  int startGameScoreRangeStart = 0;
  int startGameScoreRangeEnd = 0;
  float increaseScoreInterval = 0;
  int increaseScoreAmount = 0;
  // The chances are separate numbers; the struct neither normalises them nor ties their sum to 1.
  float goAfterAllPlayerChance = 0;
  float goAfterRealPlayerChance = 0;
  float goAfterTargetChance = 0;
  float goAfterNearestTargetChance = 0;
  float goAfterPlayerUpdateTime = 0;
  float goAfterTarget2Chance = 0;
  float idleChance = 0;
  float collectAfterHitChance = 0;
  float goAfterPlayerMaxTime = 0;
};

struct CharacterDetail {
  int id = 0;
  bool seen = false;
  int userLevel = 0;
  bool unlocked = false;
  std::string name;
  int colorIndex = 0;
  AchievementType achievementType = AchievementType::Open;
  int achievementReachPoint = 0;
  std::string unlockMessage;
};

struct Upgrade {
  int id = 0;
  float increaseUpgrade1 = 0;
  float increaseUpgrade2 = 0;
  float increaseUpgrade3 = 0;
  int level = 0;
  int coinNeed = 0;
  UpgradeType upgradeType = UpgradeType::UpgradeType1;
};

struct PlayerDetail {
  int id = 0;
  std::string name;
  int level = 0;
  int stage = 0;
  int coin = 0;
  int highScore = 0;
  int selectedCharacterId = 0;
  int upgradeType1Level = 0;
  int upgradeType2Level = 0;
  int upgradeType3Level = 0;
};

struct PlayerAnalytics {
  int id = 0;
  int winStreak = 0;
  float levelDifficulty = 0;
  int maxWinStreak = 0;
  int totalPlayTime = 0;
  int hitOtherCount = 0;
  int hitByOtherCount = 0;
  int hitByTrapCount = 0;
  int eatCount = 0;
  int totalGamesCount = 0;
  int totalStagesCount = 0;
};

struct LevelAnalytics {
  int id = 0;
  float playTimeSoFar = 0;
  int startCount = 0;
  int hitOtherCount = 0;
  int hitByOtherCount = 0;
  int eatCount = 0;
  int hitByTrapCount = 0;
};

struct LoginTime {
  int id = 0;
  // Held in 64 bits so that large tick counts fit without overflow. The type does not fix the
  // unit, so writers and readers have to agree on it.
  int64_t time = 0;
};

struct ShopItem {
  int id = 0;
  ShopItemType shopItemType = ShopItemType::Sticker;
  std::string shopImageLocation;
  std::string modelLocation;
  PriceType priceType = PriceType::Coin;
  int price = 0;
  int buyProgress = 0;
  bool isSelected = false;
  float rewardOpenPercent = 0;
  bool useInRewardSection = false;
  int levelToGive = 0;
};

struct GameRecording {
  int id = 0;
  int objectId = 0;
  std::string name;
  std::string value;
  int recordNumber = 0;
  float time = 0;
};

/// Results of the schema queries; never tables.
struct TableColumns {
  std::string Name;
  std::string Type;
};
// FindColumn hands out a pointer to an element of Columns, so the result is good only until that
// vector changes or this object is destroyed.
struct TableDetails {
  std::string Name;
  std::vector<TableColumns> Columns;  // in the database's order
  /// The column named exactly `name`, or null.
  const TableColumns* FindColumn(std::string_view name) const;
};

/// Longest integer-list, bridge-list or plain text a column accepts from outside.
inline constexpr size_t kMaxListTextLength = 4096;

// Integer list, bridge list, colour and colour-list texts of the composite columns; decoding is
// linear in the text's length and refuses texts longer than the limits.
std::string EncodeIntList(const std::vector<int>& list);
// Takes a view, so a slice of a longer string will do, and the returned vector owns its numbers
// independently of the text.
std::vector<int> DecodeIntList(std::string_view text);
std::string EncodeBridgeList(const std::vector<BridgeDetail>& list);
std::vector<BridgeDetail> DecodeBridgeList(std::string_view text);
/// "Trap_<bridge>#" and "Wall_<bridge>_<strength>#" entries.
std::string EncodeObstacleList(const std::vector<ObstacleDetail>& list);
// Each entry ends with '#', so entries simply follow one another: "Trap_1#Wall_0_3#" describes a
// trap at bridge 1 and then a wall of strength 3 at bridge 0.
std::vector<ObstacleDetail> DecodeObstacleList(std::string_view text);

}  // namespace Selvarin::Database::Tables

namespace Selvarin::Database {
// An explicit specialization has to be declared before its first use, hence this list in the
// header. A new record type needs its own line here and one matching definition in a source file,
// or its users will not link.
template <> const TableInfo<Tables::GameData>& TableOf<Tables::GameData>();
template <> const TableInfo<Tables::Level>& TableOf<Tables::Level>();
template <> const TableInfo<Tables::Stage>& TableOf<Tables::Stage>();
template <> const TableInfo<Tables::PlatformDetail>& TableOf<Tables::PlatformDetail>();
template <> const TableInfo<Tables::GameTheme>& TableOf<Tables::GameTheme>();
template <> const TableInfo<Tables::AiDifficulty>& TableOf<Tables::AiDifficulty>();
template <> const TableInfo<Tables::CharacterDetail>& TableOf<Tables::CharacterDetail>();
template <> const TableInfo<Tables::Upgrade>& TableOf<Tables::Upgrade>();
template <> const TableInfo<Tables::PlayerDetail>& TableOf<Tables::PlayerDetail>();
template <> const TableInfo<Tables::PlayerAnalytics>& TableOf<Tables::PlayerAnalytics>();
template <> const TableInfo<Tables::LevelAnalytics>& TableOf<Tables::LevelAnalytics>();
template <> const TableInfo<Tables::LoginTime>& TableOf<Tables::LoginTime>();
template <> const TableInfo<Tables::ShopItem>& TableOf<Tables::ShopItem>();
template <> const TableInfo<Tables::GameRecording>& TableOf<Tables::GameRecording>();
}  // namespace Selvarin::Database
