/*
 * Builds small game databases for the persistence tests and turns a database into comparable text.
 * Levels from LevelsWithPool go into SmallContent, a test may edit the result, and BuildDatabase
 * writes it out through the data service. The fixture points the packaged folder at its own
 * temporary directory, so what a test packages there is what the first opening of instance 0
 * copies to the player's file. Data service instances outlive a single test object, so the fixture
 * resets them before and after each test.
 */
#include "PersistenceFixture.h"

#include "persistence/Sqlite.h"
#include "platform/core/Settings.h"

namespace Testing {

AuthoredLevel MakeLevel(StageType type, bool loop, int stages, int floors) {
  AuthoredLevel l;
  l.level = {.gameTheme = type == StageType::GemLevel ? 7 : 1, .isLoopLevel = loop, .sceneName = "Level"};
  for (int s = 0; s < stages; ++s)
    l.stages.push_back({.stageType = type, .aiDifficultyVeryEasy = {1}, .aiDifficultyEasy = {1, 2},
                        .aiDifficultyMedium = {2, 2}, .aiDifficultyHard = {2, 2, 2}, .aiDifficultyVeryHard = {2, 2, 2, 2}});
  // Floors differ in size and in one bridge value: three floors get sizes 1.0, 1.1 and 1.2 with
  // bridge values 1, 2 and 3.
  for (int f = 0; f < floors; ++f)
    l.floors.push_back({.platformType = PlatformType::InRange, .size = 1.0f + 0.1f * static_cast<float>(f),
                        .bridgeDetails = {{BridgeType::Medium, 4, 1 + f, 2}}});
  return l;
}

std::vector<AuthoredLevel> LevelsWithPool(int designed, int normals, int bosses, int gems) {
  std::vector<AuthoredLevel> levels;
  for (int i = 0; i < designed; ++i) levels.push_back(MakeLevel(StageType::NormalLevel, false, 2));
  // Looped normals alternate between 2 and 3 floors. With (2, 4, 1, 1) the list holds 8 levels:
  // designed at 1 and 2, normals at 3 to 6, the boss at 7 and the gem level at 8.
  for (int i = 0; i < normals; ++i) levels.push_back(MakeLevel(StageType::NormalLevel, true, 2, 2 + i % 2));
  for (int i = 0; i < bosses; ++i) levels.push_back(MakeLevel(StageType::BossLevel, true, 1, 3));
  for (int i = 0; i < gems; ++i) levels.push_back(MakeLevel(StageType::GemLevel, true, 1, 1));
  return levels;
}

AuthoredContent SmallContent(int dbVersion, std::vector<AuthoredLevel> levels) {
  AuthoredContent c;
  c.baseGameData = {.moveSpeed = 9, .userStartCoin = 120, .dbVersion = dbVersion};
  // Eight themes cover the numbers MakeLevel uses, 1 and 7. The value v runs from 0.1 to 0.8, so
  // no two themes share all their colours.
  for (int t = 1; t <= 8; ++t) {
    const float v = static_cast<float>(t) / 10.0f;
    c.gameThemes.push_back({.characterColors = {{1, v, 0, 1}, {0, v, 1, 1}, {v, 1, 0, 1}},
                            .neutralColor = {0.5f, 0.5f, 0.5f, 1}, .floorColor = {v, v, v, 1},
                            .wallColor = {1, 1, v, 1}, .buildingColor = {v, 0, 0, 1}});
  }
  c.aiDifficulties = {{.level = 1, .startGameScoreRangeEnd = 2, .increaseScoreInterval = 6},
                      {.level = 2, .startGameScoreRangeEnd = 4, .increaseScoreInterval = 4}};
  c.levels = std::move(levels);
  c.characters = {{.name = "NinjaBoy", .achievementType = AchievementType::Open},
                  {.name = "Chef", .colorIndex = 2, .achievementType = AchievementType::WinStreak, .achievementReachPoint = 3}};
  c.upgrades = {{.type = UpgradeType::UpgradeType2, .highestLevel = 3, .baseCoins = 100, .coinIncreasePerLevel = 50,
                 .increasePerLevel = {0, 1, 0}}};
  // Order and count matter: tests find index 3 as the row with Id 4, and expect an item they
  // append to get Id 8.
  c.shopItems = {
      {.shopItemType = ShopItemType::Sticker, .shopImageLocation = "Star", .modelLocation = "Star", .price = 100},
      {.shopItemType = ShopItemType::Color, .shopImageLocation = "Red", .modelLocation = "0", .buyProgress = 1, .isSelected = true},
      {.shopItemType = ShopItemType::Color, .shopImageLocation = "Blue", .modelLocation = "1", .price = 200},
      {.shopItemType = ShopItemType::Head, .shopImageLocation = "Cap", .modelLocation = "1", .priceType = PriceType::Video, .price = 3},
      {.shopItemType = ShopItemType::Head, .shopImageLocation = "Crown", .modelLocation = "2", .price = 300},
      {.shopItemType = ShopItemType::Head, .shopImageLocation = "Halo", .modelLocation = "3", .priceType = PriceType::Video, .price = 1, .useInRewardSection = true, .levelToGive = 6},
      {.shopItemType = ShopItemType::Head, .shopImageLocation = "Horns", .modelLocation = "4", .priceType = PriceType::Video, .price = 1, .useInRewardSection = true, .levelToGive = 3},
  };
  return c;
}

void BuildDatabase(const AuthoredContent& content, const std::filesystem::path& file) {
  // A second build at the same path must start from an empty file, not from the earlier database.
  std::filesystem::remove(file);
  Platform::SettingsStore scratch;
  const int id = MainDataService::OpenDataService(file);
  CreateDataFromEditor(MainDataService::GetInstance(id), content, scratch);
  // Passing false keeps the file, which is the result here; true is for temporary copies that
  // should be deleted.
  MainDataService::GetInstance(id).CloseDataService(false);
}

std::map<std::string, std::string> DumpDatabase(const std::filesystem::path& file) {
  Sqlite::Database db(file);
  std::vector<std::string> tables;
  std::map<std::string, std::string> dump;
  {
    // Indexes count by their definition; tables by their rows as well.
    Sqlite::Statement s(db, "SELECT name, sql, type = 'table' FROM sqlite_master ORDER BY name");
    while (s.Step()) {
      if (s.Int(2)) tables.push_back(s.Text(0) + "\n" + s.Text(1));
      else dump[s.Text(0)] = s.Text(1);
    }
  }
  for (const std::string& entry : tables) {
    // The name ends at the first newline; the SQL after it may hold more of them.
    const std::string name = entry.substr(0, entry.find('\n'));
    std::string text = entry + "\n";
    Sqlite::Statement s(db, "SELECT * FROM " + Sqlite::QuoteIdentifier(name));
    while (s.Step()) {
      // A Trophy row with Id 1, 3 points and title ok becomes "1|3|ok|".
      for (int c = 0; c < s.ColumnCount(); ++c) text += (s.IsNull(c) ? "NULL" : s.Text(c)) + "|";
      text += "\n";
    }
    dump[name] = text;
  }
  return dump;
}

PersistenceTest::PersistenceTest() {
  MainDataService::ResetInstances();
  Platform::Paths::SetPackagedDir(packaged_.Path());
  RecordingUserProperties().Clear();
}

// The body runs before packaged_ and the base are destroyed, so the instances go while their
// folders still exist.
PersistenceTest::~PersistenceTest() { MainDataService::ResetInstances(); }

// Opens the player's database if it is not open yet, so a packaged file must exist by then.
// COUNT(*) yields exactly one row even for an empty table, hence the single Step.
int64_t PersistenceTest::Count(const std::string& table) {
  Sqlite::Statement s(MainDataService::GetInstance(0).GetConnection(), "SELECT COUNT(*) FROM " + Sqlite::QuoteIdentifier(table));
  s.Step();
  return s.Int(0);
}

}  // namespace Testing
