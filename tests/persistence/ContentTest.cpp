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

TEST_F(ContentTest, TheShippedContentBuildsAPlayableDatabase) {
  const AuthoredContent content = LoadContent(DD_CONTENT_DIR);
  EXPECT_EQ(content.levels.size(), 34u);
  EXPECT_EQ(content.gameThemes.size(), 8u);
  EXPECT_EQ(content.characters.size(), 8u);
  EXPECT_EQ(content.aiDifficulties.size(), 6u);
  for (const auto& theme : content.gameThemes) EXPECT_GE(theme.characterColors.size(), 6u);

  Package(content);
  auto& db = MainDataService::GetInstance(0);
  EXPECT_EQ(PlayerDataService::GetInstance().GetPlayerCoin(), content.baseGameData.userStartCoin);
  EXPECT_NO_THROW(ShopDataService::GetInstance().GetPlayerColor());
  std::set<int> heads;
  for (const auto& item : ShopDataService::GetInstance().GetAllShopItems(ShopItemType::Head))
    heads.insert(std::stoi(item.modelLocation));
  EXPECT_EQ(heads.size(), 26u);
  EXPECT_EQ(*heads.begin(), 1);
  EXPECT_EQ(*heads.rbegin(), 26);

  // Play far past the designed levels: every level reached has stages, floors and its theme.
  auto& levels = LevelDataService::GetInstance();
  for (int played = 0; played < 120; ++played) {
    db.RefreshCache();
    EXPECT_FALSE(levels.GetPlatformDetails().empty());
    const Stage stage = levels.GetLastStage();
    for (int profile : PlayerDataService::GetInstance().GetAiDifficulties())
      EXPECT_NO_THROW(PlayerDataService::GetInstance().GetAiDifficultyDetail(profile));
    EXPECT_GE(stage.stageNumber, 1);
    levels.IncreaseStage();
  }
  EXPECT_GT(PlayerDataService::GetInstance().GetPlayer().level, 34);
}

TEST_F(ContentTest, BadContentNamesFileEntryAndProblemAndBuildsNothing) {
  struct Case {
    const char* file;
    std::function<void(nlohmann::json&)> damage;
    const char* expected;
  };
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    TempDir content;
    for (const auto& entry : fs::directory_iterator(DD_CONTENT_DIR)) fs::copy(entry.path(), content.Path() / entry.path().filename());
    nlohmann::json j = nlohmann::json::parse(std::ifstream(content.Path() / c.file));
    c.damage(j);
    std::ofstream(content.Path() / c.file) << j.dump(2);

    TempDir out;
    const fs::path file = out.Path() / "database_release.db";
    try {
      BuildPackagedDatabase(content.Path(), file);
      ADD_FAILURE() << "bad content built a database";
    } catch (const ContentError& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
    }
    EXPECT_TRUE(fs::is_empty(out.Path()));
  }
}

}  // namespace
}  // namespace Testing
