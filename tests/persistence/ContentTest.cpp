/*
 * Checks the authored JSON content from both sides. The shipped files must build a database that
 * can be played far beyond the designed levels, and a damaged copy must be refused with a message
 * that names the file, the entry and the problem. The first test loads and packages the real
 * content and then plays it through the data services. The second works through a table of single
 * edits, each applied to a fresh copy in a temporary directory, and expects a ContentError and an
 * empty output directory.
 */
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "PersistenceFixture.h"
#include "persistence/LevelDataService.h"
#include "persistence/PlayerDataService.h"
#include "persistence/ShopDataService.h"

namespace Testing {
namespace {

namespace fs = std::filesystem;

class ContentTest : public PersistenceTest {};

// The counts are pinned to the shipped files, so adding or removing a level, theme, character or
// difficulty profile means changing them here too.
TEST_F(ContentTest, TheShippedContentBuildsAPlayableDatabase) {
  const AuthoredContent content = LoadContent(DD_CONTENT_DIR);
  EXPECT_EQ(content.levels.size(), 34u);
  EXPECT_EQ(content.gameThemes.size(), 8u);
  EXPECT_EQ(content.characters.size(), 8u);
  EXPECT_EQ(content.aiDifficulties.size(), 6u);
  for (const auto& theme : content.gameThemes) EXPECT_GE(theme.characterColors.size(), 6u);

  // Packaging comes before the first GetInstance call, so the services below work on this content.
  Package(content);
  auto& db = MainDataService::GetInstance(0);
  EXPECT_EQ(PlayerDataService::GetInstance().GetPlayerCoin(), content.baseGameData.userStartCoin);
  // Throws unless a colour item is selected, so the shipped shop must come with one.
  EXPECT_NO_THROW(ShopDataService::GetInstance().GetPlayerColor());
  // A set drops duplicates. 26 different whole numbers with a lowest of 1 and a highest of 26 can
  // only be 1 to 26 without a gap, so each head model is on sale.
  std::set<int> heads;
  for (const auto& item : ShopDataService::GetInstance().GetAllShopItems(ShopItemType::Head))
    heads.insert(std::stoi(item.modelLocation));
  EXPECT_EQ(heads.size(), 26u);
  EXPECT_EQ(*heads.begin(), 1);
  EXPECT_EQ(*heads.rbegin(), 26);

  // Play far past the designed levels: every level reached has stages, floors and its theme.
  auto& levels = LevelDataService::GetInstance();
  // One round plays one stage, not one level. 120 rounds are enough to pass the 34 designed
  // levels, which the last check of the test confirms, so the later rounds run on generated ones.
  for (int played = 0; played < 120; ++played) {
    // Comes first in each round, so the checks below follow a refresh made after the last
    // IncreaseStage.
    db.RefreshCache();
    EXPECT_FALSE(levels.GetPlatformDetails().empty());
    const Stage stage = levels.GetLastStage();
    // Each opponent profile a stage lists must exist, because the lookup throws for an unknown
    // one.
    for (int profile : PlayerDataService::GetInstance().GetAiDifficulties())
      EXPECT_NO_THROW(PlayerDataService::GetInstance().GetAiDifficultyDetail(profile));
    EXPECT_GE(stage.stageNumber, 1);
    levels.IncreaseStage();
  }
  EXPECT_GT(PlayerDataService::GetInstance().GetPlayer().level, 34);
}

// Each case makes one edit, so the error can come from that edit alone. Failures do not stop the
// loop, and the trace shows which case they belong to.
TEST_F(ContentTest, BadContentNamesFileEntryAndProblemAndBuildsNothing) {
  // The damage function edits the parsed file in place. The expected text is only a part of the
  // message, enough to show the place or the problem.
  struct Case {
    const char* file;
    std::function<void(nlohmann::json&)> damage;
    const char* expected;
  };
  // JSON indexes count from 0 and messages from 1, so j[3] is level 4 and j[13] in the shop is
  // item 14. A bridge entry begins with its width and then its bodyguards, and # ends it:
  // "30_1_3_1#15_2_2_1#" is 30 + 15 = 45 wide, too much for a floor of 40. Many cases sit just
  // outside a limit, such as colour index 8 in a palette of 0 to 7, or bridge 2 on a floor whose
  // bridges are 0 and 1.
  const Case cases[] = {
      {"levels.json", [](auto& j) { j[3]["GameTheme"] = 12; }, "levels.json: level 4"},
      {"levels.json", [](auto& j) { j[0]["stages"][1]["AIDifficultyEasy"] = "1,9"; }, "opponent profile 9"},
      {"levels.json", [](auto& j) { j[1]["floors"][0]["BridgeDetails"] = "15_2_x_1#"; }, "level 2 (\"Level 2\"), floor 1"},
      {"levels.json", [](auto& j) { j[0]["Id"] = 5; }, "assigned by the build"},
      {"themes.json", [](auto& j) { j[2]["WallColor"] = "RGBA(1, 0.5)"; }, "themes.json: theme 3"},
      {"shop.json", [](auto& j) { j[13]["IsSelected"] = true; }, "exactly one colour item must be selected"},
      {"shop.json", [](auto& j) { j[0]["Prize"] = 3; }, "unknown field \"Prize\""},
      {"opponents.json", [](auto& j) { j[0]["IdleChance"] = "often"; }, "opponents.json: profile 1"},
      {"game.json", [](auto& j) { j["DBVersion"] = -1; }, "DBVersion"},
      // Values that used to crash the build or write a database the game cannot play.
      {"upgrades.json", [](auto& j) { j[0]["UpgradeType"] = 7; }, "upgrades.json: upgrade type 1 (\"Speed\"): \"UpgradeType\" is 7"},
      {"upgrades.json", [](auto& j) { j[1]["CoinIncreasePerLevel"] = 2000000000; }, "upgrade type 2 (\"Starting strength\"): \"CoinIncreasePerLevel\" is 2000000000"},
      {"upgrades.json", [](auto& j) { j[0]["HighestLevel"] = 20000000; }, "\"HighestLevel\" is 20000000; it must be from 1 to 100"},
      {"upgrades.json", [](auto& j) { j[0]["BaseCoins"] = 9223372036854775807u + 10u; }, "\"BaseCoins\" is"},
      {"levels.json", [](auto& j) { j[0]["floors"][0]["BridgeDetails"] = "10_2147483647_1_1#"; }, "level 1 (\"Level 1\"), floor 1: a bridge has 2147483647 bodyguards"},
      {"levels.json", [](auto& j) { j[0]["floors"][0]["BridgeDetails"] = "10_-1_1_1#"; }, "a bridge has -1 bodyguards"},
      {"levels.json", [](auto& j) { j[0]["floors"][0]["BridgeDetails"] = "10_99999999999_1_1#"; }, "too large for a whole-number field"},
      {"levels.json", [](auto& j) { j[0]["floors"][0]["BridgeDetails"] = ""; }, "level 1 (\"Level 1\"), floor 1: a floor needs at least one bridge"},
      {"levels.json", [](auto& j) { j[2]["floors"] = nlohmann::json::array(); }, "level 3 (\"Level 3\"): has no floors"},
      {"levels.json", [](auto& j) { j[0]["floors"][1]["BridgeDetails"] = "30_1_3_1#15_2_2_1#"; }, "floor 2: the bridges are 45 wide together but the floor is 40 wide"},
      {"levels.json", [](auto& j) { j[1]["floors"][1]["Obstacles"] = "Wall_2_10#"; }, "level 2 (\"Level 2\"), floor 2: an obstacle stands before bridge 2, but the floor's bridges are numbered 0 to 1"},
      {"levels.json", [](auto& j) { j[1]["floors"][1]["Obstacles"] = "Trap_-1#"; }, "an obstacle stands before bridge -1"},
      {"levels.json", [](auto& j) { j[1]["floors"][1]["Obstacles"] = "Wall_0_0#"; }, "floor 2: a wall's strength is 0; it must be from 1 to 10000"},
      {"levels.json", [](auto& j) { j[1]["floors"][1]["Obstacles"] = "Trap_0#Wall_0_5#"; }, "bridge 0 has more than one obstacle before it"},
      {"levels.json", [](auto& j) { j[1]["floors"][1]["Obstacles"] = "Spikes_0#"; }, "floor 2: field \"Obstacles\": Obstacle \"Spikes_0\" in \"Spikes_0#\" is neither"},
      {"levels.json", [](auto& j) { j[0]["floors"][0]["Size"] = "nan"; }, "floor 1: field \"Size\": \"nan\" is not a finite number"},
      {"levels.json", [](auto& j) { j[0]["floors"][0]["Size"] = "inf"; }, "\"inf\" is not a finite number"},
      {"levels.json", [](auto& j) { j[0]["floors"][0]["Size"] = 1e30; }, "floor 1: \"Size\" is 1e+30; it must be from 0.5 to 4"},
      {"levels.json", [](auto& j) { j[0]["floors"][0]["Size"] = 1e-30; }, "\"Size\" is 1e-30"},
      {"levels.json", [](auto& j) { j[1]["SceneName"] = "Nowhere"; }, "level 2 (\"Level 2\"): there is no level scene \"Nowhere\""},
      {"levels.json", [](auto& j) { j[0]["stages"][0]["StageType"] = 5; }, "stage 1: \"StageType\" is 5; it must be from 0 to 2"},
      {"levels.json", [](auto& j) { j[0]["CoinBridgeChance"] = 1.5; }, "\"CoinBridgeChance\" is 1.5; it must be from 0 to 1"},
      {"game.json", [](auto& j) { j["NormalSpeed"] = -9; }, "game.json: the game data: \"NormalSpeed\" is -9"},
      {"game.json", [](auto& j) { j["TimeBetweenAds"] = -1; }, "\"TimeBetweenAds\" is -1"},
      {"game.json", [](auto& j) { j["TurboModeChance"] = 2; }, "\"TurboModeChance\" is 2"},
      {"game.json", [](auto& j) { j["JoyStickType"] = 9; }, "\"JoyStickType\" is 9"},
      {"themes.json", [](auto& j) { j[1]["FloorColor"] = "RGBA(2.000, 0.000, 0.000, 1.000)"; }, "theme 2 (\"Ocean deck\"): \"FloorColor\" has a component of 2"},
      {"themes.json", [](auto& j) { j[0]["NeutralColor"] = "RGBA(" + std::string(300000, ' ') + "1, 1, 1, 1)"; }, "longer than the 256 allowed"},
      {"opponents.json", [](auto& j) { j[1]["IdleChance"] = 0.9; }, "profile 2: \"GOAfterAllPlayerChance\", \"GOAfterTargetChance\", \"GOAfterTarget2Chance\" and \"IdleChance\" add up to"},
      {"opponents.json", [](auto& j) { j[0]["IncreaseScoreInterval"] = -2; }, "\"IncreaseScoreInterval\" is -2"},
      {"shop.json", [](auto& j) { j[20]["ModelLocation"] = "abc"; }, "item 21 (\"Head Cap\"): a head's \"ModelLocation\" must be a head model from 1 to 26, not \"abc\""},
      {"shop.json", [](auto& j) { j[13]["ModelLocation"] = "99"; }, "item 14 (\"Colour Blue\"): colour index 99 is outside the palette (the themes have colours 0 to 7)"},
      {"characters.json", [](auto& j) { j[7]["ColorIndex"] = 8; }, "character 8: colour index 8 is outside the palette"},
      {"characters.json", [](auto& j) { j = nlohmann::json::array(); }, "characters.json: the whole file: there are no characters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    // A new copy for each case, so the damage neither adds up nor reaches the shipped files. The
    // directory is declared inside the loop and removed at the end of each round.
    TempDir content;
    for (const auto& entry : fs::directory_iterator(DD_CONTENT_DIR)) fs::copy(entry.path(), content.Path() / entry.path().filename());
    nlohmann::json j = nlohmann::json::parse(std::ifstream(content.Path() / c.file));
    c.damage(j);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the build reads it.
    std::ofstream(content.Path() / c.file) << j.dump(2);

    // Output goes to a directory of its own, apart from the content, so that a check for emptiness
    // is possible afterwards.
    TempDir out;
    const fs::path file = out.Path() / "database_release.db";
    // Only ContentError is caught. Another exception type leaves the test body and fails it, so
    // bad content must be reported as a content problem and not as, say, a parser's own exception.
    try {
      BuildPackagedDatabase(content.Path(), file);
      ADD_FAILURE() << "bad content built a database";
    } catch (const ContentError& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
    }
    // Not just the database must be missing: a temporary or half-written file left beside it would
    // fail here as well.
    EXPECT_TRUE(fs::is_empty(out.Path()));
  }
}

}  // namespace
}  // namespace Testing
