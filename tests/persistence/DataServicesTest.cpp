/*
 * Runs the level, player, analytics, achievement and shop services against a real SQLite database
 * built from small authored content. A test packages its levels, opens the database and then calls
 * the services, checking both their answers and the rows they leave. Much of it concerns loop
 * levels, which are generated in batches from a pool once the designed levels run out. Tests often
 * change rows directly with SQL; the player record is cached, so after such a change to it the
 * cache must be dropped before the services are asked again.
 */
#include <numeric>

#include <gtest/gtest.h>

#include "PersistenceFixture.h"
#include "persistence/AnalyticsDataService.h"
#include "persistence/DatabaseFunctions.h"
#include "persistence/LevelDataService.h"
#include "persistence/PlayerDataService.h"
#include "persistence/ShopDataService.h"
#include "persistence/Sqlite.h"

namespace Testing {
namespace {

class DataServicesTest : public PersistenceTest {
 protected:
  // Packages the levels first and opens the database second, so that the instance works on them.
  // Called again in one test, it needs the old instance reset and the player's file removed
  // beforehand.
  void Start(std::vector<AuthoredLevel> levels) {
    Package(SmallContent(1, std::move(levels)));
    MainDataService::GetInstance(0);
  }
  PlayerDataService& Players() { return PlayerDataService::GetInstance(); }
  LevelDataService& Levels() { return LevelDataService::GetInstance(); }

  /// Levels after `firstId` as "N"/"B"/"G" letters and their themes.
  std::pair<std::string, std::vector<int>> Generated(int firstId) {
    // The letters and the themes share an index, so position 0 of both is the level after firstId.
    // Along the way each level must be marked as a loop level and own as many stage rows as its
    // StageCount says.
    auto& db = MainDataService::GetInstance(0);
    std::string kinds;
    std::vector<int> themes;
    for (const Level& l : db.ExecuteRawQuery<Level>("SELECT * FROM Level WHERE Id > ? ORDER BY Id", {int64_t{firstId}})) {
      const auto stages = db.ExecuteRawQuery<Stage>("SELECT * FROM Stage WHERE LevelId = ?", {int64_t{l.id}});
      EXPECT_EQ(static_cast<int>(stages.size()), l.stageCount) << "level " << l.id;
      EXPECT_TRUE(l.isLoopLevel);
      // The first stage decides the kind of the whole level. at() throws for a level without
      // stages.
      const StageType t = stages.at(0).stageType;
      kinds += t == StageType::GemLevel ? 'G' : t == StageType::BossLevel ? 'B' : 'N';
      themes.push_back(l.gameTheme);
    }
    return {kinds, themes};
  }
};

// A block is four normal levels, a boss and a gem level. The first block takes theme 2 and the
// next one theme 3, while gem levels have theme 7 throughout. With 10 normal, 3 boss and 3 gem
// levels the batch is two full blocks and two normal levels: 14 levels, with one boss and one gem
// level left unused.
TEST_F(DataServicesTest, LoopBatchesFollowTheBlockOrderAndThemes) {
  struct Case {
    int normals, bosses, gems;
    std::string kinds;
    std::vector<int> themes;
  };
  const Case cases[] = {
      {8, 2, 2, "NNNNBGNNNNBG", {2, 2, 2, 2, 2, 7, 3, 3, 3, 3, 3, 7}},
      {5, 1, 1, "NNNNBGN", {2, 2, 2, 2, 2, 7, 3}},
      {10, 3, 3, "NNNNBGNNNNBGNN", {2, 2, 2, 2, 2, 7, 3, 3, 3, 3, 3, 7, 4, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kinds);
    // The instance is dropped before its file is removed. A file left in place would bring the
    // previous case's levels into this one.
    MainDataService::ResetInstances();
    std::filesystem::remove(PlayerFile());
    Start(LevelsWithPool(1, c.normals, c.bosses, c.gems));
    // Ids run from 1, so this count is also the id of the last designed level. The 1 is the level
    // outside the pool.
    const int designed = 1 + c.normals + c.bosses + c.gems;
    Levels().AddLoopLevels();
    const auto [kinds, themes] = Generated(designed);
    EXPECT_EQ(kinds, c.kinds);
    EXPECT_EQ(themes, c.themes);
  }
}

TEST_F(DataServicesTest, TheBlockRhythmRunsOnFromTheNormalLevelsTheTableEndsWith) {
  // Two normal levels close the designed list: the batch owes them two more before a boss.
  std::vector<AuthoredLevel> levels = LevelsWithPool(0, 4, 1, 1);
  // These two are not loop levels, so they count for the rhythm but are not in the pool.
  for (int i = 0; i < 2; ++i) levels.push_back(MakeLevel(StageType::NormalLevel, false, 2));
  Start(levels);
  Levels().AddLoopLevels();
  // Six pool levels and these two make 8, so generated ids start at 9. Two normal levels complete
  // the open block, then come its boss and gem level, and the pool's other two normal levels open
  // the next block with theme 3.
  auto [kinds, themes] = Generated(8);
  EXPECT_EQ(kinds, "NNBGNN");
  EXPECT_EQ(themes, (std::vector<int>{2, 2, 2, 7, 3, 3}));
  Levels().AddLoopLevels();
  // The first batch of 6 ends at id 14, again with two normal levels, so the second batch also
  // starts in the middle of a block.
  EXPECT_EQ(Generated(14).first, "NNBGNNNNBGNN");
}

TEST_F(DataServicesTest, GeneratedLevelsCopyStagesAndFloorsAndFeedTheNextBatch) {
  Start(LevelsWithPool(1, 4, 1, 1));
  auto& db = MainDataService::GetInstance(0);
  Levels().AddLoopLevels();
  // Designed: 1 outside the pool and 4 + 1 + 1 in it, 7 in all. The batch copies the six pool
  // levels to ids 8 to 13.
  EXPECT_EQ(Count("Level"), 7 + 6);
  for (int id = 8; id <= 13; ++id) {
    const auto floors = db.ExecuteRawQuery<PlatformDetail>("SELECT * FROM PlatformDetail WHERE LevelId = ?", {int64_t{id}});
    ASSERT_FALSE(floors.empty()) << id;
    EXPECT_EQ(floors[0].bridgeDetails.at(0).bridgeType, BridgeType::Medium);
  }
  // The pool is now the designed loop levels and the batch: twice as many.
  Levels().AddLoopLevels();
  // Twelve pool levels, six designed and six generated, add twelve more.
  EXPECT_EQ(Count("Level"), 13 + 12);
  // Four normal levels each contribute two stages per generated copy.
  EXPECT_EQ(db.ExecuteRawQuery<Stage>("SELECT * FROM Stage WHERE LevelId > 13").size(), 8u * 2 + 2 + 2);
}

// Blocks one to seven take themes 2 to 8. The eighth would need 9 and begins again at 2, not at 1.
TEST_F(DataServicesTest, ThemesStartAgainPastTheLastThemeInsteadOfRunningOut) {
  Start(LevelsWithPool(1, 32, 8, 8));  // eight blocks would hand out themes up to 9; there are 8
  Levels().AddLoopLevels();
  // 1 + 32 + 8 + 8 = 49 designed levels, so the batch starts at id 50.
  const auto [kinds, themes] = Generated(49);
  ASSERT_EQ(themes.size(), 48u);
  for (int t : themes) EXPECT_TRUE(t >= 2 && t <= 8) << t;
  // Index 46 of 48. The last entry is the block's gem level, which keeps its fixed theme and would
  // not show the restart.
  EXPECT_EQ(themes[themes.size() - 2], 2);  // the eighth block's boss level
}

TEST_F(DataServicesTest, APoolThatCannotFeedABatchStopsWithAClearError) {
  struct Case {
    std::vector<AuthoredLevel> levels;
    const char* expected;
  };
  // A loop level with no stages: it is in the pool but gives a copy nothing to hold.
  AuthoredLevel stageless = MakeLevel(StageType::NormalLevel, true);
  stageless.stages.clear();
  // Four normal levels make a full block, which needs one boss and one gem level. The second case
  // has no boss at all, and the third has two blocks but only one gem level. Levels outside the
  // pool, the 2 in the first case, do not count as normal levels to copy.
  Case cases[] = {
      {LevelsWithPool(2, 0, 0, 0), "no normal levels"},
      {LevelsWithPool(2, 4, 0, 1), "cannot feed a batch"},
      {LevelsWithPool(2, 8, 2, 1), "cannot feed a batch"},
      {{MakeLevel(StageType::NormalLevel, false), stageless}, "has no stages"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.expected);
    MainDataService::ResetInstances();
    std::filesystem::remove(PlayerFile());
    Start(c.levels);
    const int64_t before = Count("Level");
    try {
      Levels().AddLoopLevels();
      ADD_FAILURE() << "generated from a pool that cannot feed a batch";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
    }
    // A failed batch must not leave some of its levels behind.
    EXPECT_EQ(Count("Level"), before);
    // Past the last level the lookup fails instead of trying for ever.
    Sql("UPDATE PlayerDetail SET Level = 99");
    // The SQL above went past the service, which would otherwise go on answering from its cached
    // player record.
    PlayerDataService::DropCache();
    EXPECT_THROW(Levels().GetLastLevel(), std::runtime_error);
  }
}

TEST_F(DataServicesTest, FinishingTheLastDesignedLevelMovesOnIntoGeneratedLevels) {
  Start(LevelsWithPool(1, 4, 1, 1));
  Sql("UPDATE PlayerDetail SET Level = 7, Stage = 1");  // the last designed level, a one-stage gem level
  PlayerDataService::DropCache();
  // The gem level has a single stage, so this step goes on to level 8, which does not exist yet.
  // It has to be generated on the way, taking the table from 7 levels to 13.
  Levels().IncreaseStage();
  EXPECT_EQ(Players().GetPlayer().level, 8);
  EXPECT_EQ(Players().GetPlayer().stage, 1);
  const Level next = Levels().GetLastLevel();
  EXPECT_EQ(next.id, 8);
  EXPECT_TRUE(next.isLoopLevel);
  EXPECT_EQ(Count("Level"), 13);
  EXPECT_EQ(Levels().GetPlatformDetails().size(), static_cast<size_t>(
      MainDataService::GetInstance(0).ExecuteRawQuery<PlatformDetail>("SELECT * FROM PlatformDetail WHERE LevelId = 8").size()));

  // Two-stage level: stage 1 -> 2 on the same level, then on to the next level.
  Levels().IncreaseStage();
  // Level 8 is a normal level with two stages, so the first step changes only the stage and the
  // second goes to level 9 and back to stage 1.
  EXPECT_EQ(Players().GetPlayer().stage, 2);
  Levels().IncreaseStage();
  EXPECT_EQ(Players().GetPlayer().level, 9);
  EXPECT_EQ(Players().GetPlayer().stage, 1);
}

TEST_F(DataServicesTest, AMissingStageGeneratesABatchAndAnswersWithThePlayersStage) {
  Start(LevelsWithPool(1, 4, 1, 1));
  // Level 50 is missing, so one batch is added, 7 + 6 = 13. That still does not reach 50, and the
  // answer is the stage where the player stands, level 1, stage 1.
  const Stage s = Levels().GetStage(50, 1);
  EXPECT_EQ(Count("Level"), 13);
  EXPECT_EQ(s.levelId, 1);
  EXPECT_EQ(s.stageNumber, 1);

  // A level that exists never gains the stage it lacks from more levels: no batch, an error.
  EXPECT_THROW(Levels().GetStage(2, 3), std::runtime_error);
  // The same rule through the player's own position: level 2 exists but has no stage 3.
  Sql("UPDATE PlayerDetail SET Level = 2, Stage = 3");
  PlayerDataService::DropCache();
  EXPECT_THROW(Levels().GetLastStage(), std::runtime_error);
  EXPECT_EQ(Count("Level"), 13);
}

TEST_F(DataServicesTest, APlayerFarPastTheLastLevelGetsLevelsUpToTheNextOneAndNoFurther) {
  Start(LevelsWithPool(1, 4, 1, 1));
  Sql("UPDATE PlayerDetail SET Level = 200, Stage = 1");
  PlayerDataService::DropCache();
  EXPECT_EQ(Levels().GetLastLevel().id, 200);
  // Whole batches would take the 7 levels to 13, 25, 49, 97, 193 and then 385. A count of 201
  // means that the last batch is cut short, one level past the player's 200.
  EXPECT_EQ(Count("Level"), 201);

  // The last reachable level is played again rather than left for one that may not exist.
  Sql("INSERT INTO Level (Id, GameTheme, StageCount, IsLoopLevel, SceneName) VALUES (" +
      std::to_string(LevelDataService::kMaxLevel) + ", 2, 2, 1, 'Level');"
      "INSERT INTO Stage (StageNumber, StageType, LevelId) VALUES (1, 2, last_insert_rowid()), (2, 2, last_insert_rowid())");
  // Stage 2 is the last of this level's StageCount of 2, so the next step would normally go on to
  // another level. Here it returns to stage 1 of the same one.
  Sql("UPDATE PlayerDetail SET Level = " + std::to_string(LevelDataService::kMaxLevel) + ", Stage = 2");
  PlayerDataService::DropCache();
  Levels().IncreaseStage();
  EXPECT_EQ(Players().GetPlayer().level, LevelDataService::kMaxLevel);
  EXPECT_EQ(Players().GetPlayer().stage, 1);
  // Takes the extra level out again, so that the count of 201 holds in the loop below.
  Sql("DELETE FROM Level WHERE Id = " + std::to_string(LevelDataService::kMaxLevel));

  // Beyond the last reachable level nothing is generated: the lookup fails at once.
  for (int level : {LevelDataService::kMaxLevel + 1, 2147483647}) {
    Sql("UPDATE PlayerDetail SET Level = " + std::to_string(level));
    PlayerDataService::DropCache();
    EXPECT_THROW(Levels().GetLastLevel(), std::runtime_error) << level;
    EXPECT_EQ(Count("Level"), 201);
  }
}

// The shipped levels: designed blocks of four normal levels, a boss and a gem level, getting
// harder; the generated levels after them must keep both.
TEST_F(DataServicesTest, GeneratedLevelsCarryOnTheShippedRhythmAndDifficulty) {
  // Uses the shipped content instead of the small fixture levels, so a change to those files can
  // make this test fail.
  BuildPackagedDatabase(DD_CONTENT_DIR, PackagedFile());
  MainDataService::GetInstance(0);
  auto& db = MainDataService::GetInstance(0);
  const int designed = Levels().LastLevelId();
  Sql("UPDATE PlayerDetail SET Level = 150");
  PlayerDataService::DropCache();
  // Called for its effect: it generates levels until the player's level 150 exists.
  Levels().GetLastLevel();

  std::string kinds;
  // Starts with one empty entry, so that a level's id is its index here. The kinds string has no
  // such entry, and its index is the id minus 1.
  std::vector<std::vector<Stage>> stagesOf(1);
  for (const Level& l : db.ExecuteRawQuery<Level>("SELECT * FROM Level ORDER BY Id")) {
    stagesOf.push_back(db.ExecuteRawQuery<Stage>("SELECT * FROM Stage WHERE LevelId = ? ORDER BY Id", {int64_t{l.id}}));
    const StageType t = stagesOf.back().at(0).stageType;
    kinds += t == StageType::GemLevel ? 'G' : t == StageType::BossLevel ? 'B' : 'N';
  }
  ASSERT_GE(kinds.size(), 150u);
  // Compares whole blocks of six only; an incomplete block at the end is not checked.
  for (size_t at = 0; at + 6 <= kinds.size(); at += 6) EXPECT_EQ(kinds.substr(at, 6), "NNNNBG") << "level " << at + 1;

  // Opponents, stage by stage and band by band, never weaker than in the latest designed level of
  // the same type.
  const auto total = [](const std::vector<int>& list) { return std::accumulate(list.begin(), list.end(), 0); };
  const auto bands = [](const Stage& s) {
    return std::vector<std::vector<int>>{s.aiDifficultyVeryEasy, s.aiDifficultyEasy, s.aiDifficultyMedium,
                                         s.aiDifficultyHard, s.aiDifficultyVeryHard};
  };
  for (int id = designed + 1; id < static_cast<int>(stagesOf.size()); ++id) {
    const char kind = kinds[static_cast<size_t>(id - 1)];
    if (kind == 'G') continue;
    // Searches backwards from the last designed level for the same kind. With 34 designed levels
    // in this rhythm, a generated boss is compared with level 29 and a normal level with level 34.
    // The + 1 turns the index into an id.
    const int reference = static_cast<int>(kinds.find_last_of(kind, static_cast<size_t>(designed - 1))) + 1;
    const std::vector<Stage>& floors = stagesOf[static_cast<size_t>(reference)];
    const std::vector<Stage>& stages = stagesOf[static_cast<size_t>(id)];
    for (size_t k = 0; k < stages.size(); ++k)
      for (size_t b = 0; b < 5; ++b) {
        const Stage& s = stages[k];
        // A level with more stages than its reference has the extra ones measured against the
        // reference's last stage.
        const Stage& hardest = floors[std::min(k, floors.size() - 1)];
        // Both the length and the sum of each list are compared, since a list as long as the
        // reference could still hold lower numbers.
        EXPECT_GE(bands(s)[b].size(), bands(hardest)[b].size()) << "level " << id << " band " << b;
        EXPECT_GE(total(bands(s)[b]), total(bands(hardest)[b])) << "level " << id << " band " << b;
      }
  }
}

TEST_F(DataServicesTest, ThePlayerRecordIsSharedUntilSavedAndEverySaveIsReported) {
  Start(LevelsWithPool(1, 4, 1, 1));
  // A reference to the shared record itself: the coin set through it is visible to the service at
  // once, before anything is saved.
  PlayerDetail& first = Players().GetPlayer();
  first.coin = 30;
  EXPECT_EQ(&Players().GetPlayer(), &first);
  EXPECT_EQ(Players().GetPlayerCoin(), 30);

  PlayerDetail copy = first;
  // A save under a different id must still update the single player row and not add a second one.
  copy.id = 9;
  Players().UpdatePlayer(copy);
  EXPECT_EQ(MainDataService::GetInstance(0).GetAllRows<PlayerDetail>().size(), 1u);
  const auto& recorded = RecordingUserProperties().Recorded();
  // Guards the size() - 2 below, which would wrap round on a shorter list.
  ASSERT_GE(recorded.size(), 2u);
  EXPECT_EQ(recorded[recorded.size() - 2], std::make_pair(std::string("level"), std::string("1")));
  EXPECT_EQ(recorded.back(), std::make_pair(std::string("coin"), std::string("30")));

  EXPECT_FALSE(Players().HaveEnoughCoin(50));
  // Takes a change, not a new balance, and does not stop at zero: 30 - 50 = -20. The bound
  // function below adds 120 to that and gives 100.
  Players().UpdatePlayerCoin(-50);
  EXPECT_EQ(Players().GetPlayerCoin(), -20);

  BindDatabaseFunctions();
  SelvarinKit::DatabaseFunctions::UpdatePlayerCoin(120);
  EXPECT_EQ(SelvarinKit::DatabaseFunctions::GETPlayerCoin(), 100);
  // Writes to the table and not to the cached record, so the new value shows only after the cache
  // is dropped.
  SelvarinKit::DatabaseFunctions::UpdateDb("PlayerDetail", "Coin", "7", "id = 1");
  PlayerDataService::DropCache();
  EXPECT_EQ(Players().GetPlayerCoin(), 7);
}

// The fixture's lists differ in length, so the number of opponents tells which band was picked.
// 3.99 and 4.0 give different lists, which puts a band edge between them.
TEST_F(DataServicesTest, TheDifficultyBandPicksTheStagesOpponentList) {
  Start(LevelsWithPool(1, 4, 1, 1));
  struct Case {
    float difficulty;
    size_t opponents;
  };
  for (const Case c : {Case{0.0f, 1}, Case{1.5f, 2}, Case{3.99f, 3}, Case{4.0f, 4}}) {
    Sql("UPDATE PlayerAnalytics SET LevelDifficulty = " + std::to_string(c.difficulty));
    EXPECT_EQ(Players().GetAiDifficulties().size(), c.opponents) << c.difficulty;
  }
  EXPECT_EQ(Players().GetAiDifficultyDetail(2).startGameScoreRangeEnd, 4);
  EXPECT_THROW(Players().GetAiDifficultyDetail(9), std::runtime_error);
}

TEST_F(DataServicesTest, CountersStreaksAndDifficultyBounds) {
  Start(LevelsWithPool(1, 4, 1, 1));
  auto& analytics = AnalyticsDataService::GetInstance();
  // Three wins raise the streak to 3. The loss sets it to 0 instead of taking it down to 2, and
  // the maximum stays at 3. Hits simply add up: 4 calls of 2 give 8.
  for (int won : {1, 1, 1, -1}) analytics.UpdatePlayerAnalytics({.winStreak = won, .hitOtherCount = 2});
  PlayerAnalytics a = analytics.GetPlayerAnalytics();
  EXPECT_EQ(a.winStreak, 0);
  EXPECT_EQ(a.maxWinStreak, 3);
  EXPECT_EQ(a.hitOtherCount, 8);

  // The difficulty is a change as well, held between 0 and 4: 3.9 + 0.5 stops at 4.0, and 4.0 -
  // 5.0 stops at 0.
  analytics.UpdatePlayerAnalytics({.levelDifficulty = 3.9f});
  analytics.UpdatePlayerAnalytics({.levelDifficulty = 0.5f});
  EXPECT_FLOAT_EQ(analytics.GetPlayerAnalytics().levelDifficulty, 4.0f);
  analytics.UpdatePlayerAnalytics({.levelDifficulty = -5.0f});
  EXPECT_FLOAT_EQ(analytics.GetPlayerAnalytics().levelDifficulty, 0.0f);

  // Forgets what the updates above reported, so the twelve records counted below come from the two
  // calls that follow.
  RecordingUserProperties().Clear();
  analytics.IncreasePlayerTotalGamesCount();
  analytics.IncreasePlayerStageCount();
  a = analytics.GetPlayerAnalytics();
  EXPECT_EQ(a.totalGamesCount, 1);
  EXPECT_EQ(a.totalStagesCount, 1);
  const auto& sent = RecordingUserProperties().Recorded();
  ASSERT_EQ(sent.size(), 12u);
  EXPECT_EQ(sent[0].first, "win_streak");
  EXPECT_EQ(sent[5], std::make_pair(std::string("total_games_count"), std::string("1")));

  EXPECT_EQ(analytics.GetLevelAnalytics(1).id, 1);
  EXPECT_EQ(analytics.GetLevelAnalytics(3).id, 3);
  // Asking for level 3 also leaves a row for level 2, which was never asked for: rows are filled
  // in up to the level wanted.
  EXPECT_EQ(Count("LevelAnalytics"), 3);
  // Play time is the difference of the two times, 42.5 - 10 = 32.5.
  analytics.UpdateLevelAnalytics(3, {.startTime = 10, .endTime = 42.5, .eatCount = 12});
  const LevelAnalytics l = analytics.GetLevelAnalytics(3);
  EXPECT_FLOAT_EQ(l.playTimeSoFar, 32.5f);
  EXPECT_EQ(l.startCount, 1);
  EXPECT_EQ(l.eatCount, 12);
}

TEST_F(DataServicesTest, AchievementValuesUnlockCharacters) {
  Start(LevelsWithPool(1, 4, 1, 1));
  auto& achievements = AchievementDataService::GetInstance();
  EXPECT_EQ(achievements.GetAchievementValue(AchievementType::ConsecutiveLogin), 0);
  // Taken as seconds, 90000 lies past the first day's 86400 and 0 at its start, so the two logins
  // fall on neighbouring days and count as 2.
  Sql("INSERT INTO LoginTime (Time) VALUES (90000), (0)");
  EXPECT_EQ(achievements.GetAchievementValue(AchievementType::ConsecutiveLogin), 2);
  // Being on level 6 means that five levels are complete, so a target of 5 is met and one of 6 is
  // not.
  Sql("UPDATE PlayerDetail SET Level = 6");
  PlayerDataService::DropCache();
  EXPECT_EQ(achievements.GetAchievementValue(AchievementType::CompleteALevel), 5);
  // A target of 0 must still give a finite number and not a division by zero.
  EXPECT_FLOAT_EQ(achievements.GetAchievementPercent(AchievementType::CompleteALevel, 0), 5.0f);
  EXPECT_TRUE(achievements.IsCharacterOpen(AchievementType::CompleteALevel, 5));
  EXPECT_FALSE(achievements.IsCharacterOpen(AchievementType::CompleteALevel, 6));
  const auto characters = Players().GetAllCharacterDetails();
  ASSERT_EQ(characters.size(), 2u);
  EXPECT_TRUE(characters[0].unlocked && characters[0].seen);
  // Checks that neither flag is set; either one would make the expression true.
  EXPECT_FALSE(characters[1].unlocked || characters[1].seen);
}

TEST_F(DataServicesTest, ShopSelectionOwnershipAndRewards) {
  Start(LevelsWithPool(1, 4, 1, 1));
  auto& shop = ShopDataService::GetInstance();
  EXPECT_EQ(shop.GetPlayerColor(), 0);
  // Selecting head 5 takes the selection away from head 4, so one head remains. The selected
  // colour is of another type and is not touched.
  shop.ToggleShopItemSelectStatus(4, true);
  shop.ToggleShopItemSelectStatus(5, true);
  auto heads = shop.GetSelectedShopItems(ShopItemType::Head);
  ASSERT_EQ(heads.size(), 1u);
  EXPECT_EQ(heads[0].id, 5);
  EXPECT_EQ(shop.GetSelectedShopItems(ShopItemType::Color).size(), 1u);
  shop.ToggleShopItemSelectStatus(3, true);
  EXPECT_EQ(shop.GetPlayerColor(), 1);
  // Deselecting puts no other colour in its place, so the colour lookup has nothing to return and
  // throws.
  shop.ToggleShopItemSelectStatus(3, false);
  EXPECT_THROW(shop.GetPlayerColor(), std::runtime_error);

  // Progress does not run past its limit: steps of 2 and 1 end at 1, not at 3.
  shop.IncreaseShopItemBuyProgress(4, 2);
  shop.IncreaseShopItemBuyProgress(4, 1);
  EXPECT_EQ(shop.GetShopItem(4)->buyProgress, 1);
  EXPECT_THROW(shop.IncreaseShopItemBuyProgress(99, 1), std::runtime_error);

  const auto rewards = shop.GetRewards();
  ASSERT_EQ(rewards.size(), 2u);
  EXPECT_EQ(rewards[0].levelToGive, 3);
  EXPECT_EQ(rewards[1].levelToGive, 6);

  // 120 coins: the 100-coin sticker can be bought; once owned, nothing is affordable.
  EXPECT_TRUE(shop.IsPlayerHaveEnoughCoinForShop());
  // Ownership alone changes the answer here, as the coins stay at 120.
  shop.IncreaseShopItemBuyProgress(1, 1);
  EXPECT_FALSE(shop.IsPlayerHaveEnoughCoinForShop());
}

TEST_F(DataServicesTest, CoinsEqualToThePriceAreEnoughToBuy) {
  Start(LevelsWithPool(1, 4, 1, 1));
  auto& shop = ShopDataService::GetInstance();
  const int price = shop.GetShopItem(1)->price;  // the fixture's cheapest coin item, a sticker
  // UpdatePlayerCoin adds a change, so the helper passes the distance to the wanted balance: from
  // 120 to 100 it sends -20.
  auto setCoins = [&](int coins) { Players().UpdatePlayerCoin(coins - Players().GetPlayerCoin()); };
  for (const auto& [coins, enough] :
       {std::pair{price, true}, std::pair{price - 1, false}, std::pair{price + 1, true}}) {
    setCoins(coins);
    // The shop and the player service each make their own comparison with the price, and both must
    // count an equal balance as enough.
    EXPECT_EQ(shop.IsPlayerHaveEnoughCoinForShop(), enough) << coins << " coins";
    EXPECT_EQ(Players().HaveEnoughCoin(price), enough) << coins << " coins";
  }
  // Buying with exactly the price leaves nothing, and nothing below nothing.
  setCoins(price);
  ASSERT_TRUE(Players().HaveEnoughCoin(price));
  // Paying and taking ownership are two separate calls; neither service does the other's part.
  Players().UpdatePlayerCoin(-price);
  shop.IncreaseShopItemBuyProgress(1, 1);
  EXPECT_EQ(Players().GetPlayerCoin(), 0);
  EXPECT_FALSE(shop.IsPlayerHaveEnoughCoinForShop());
}

}  // namespace
}  // namespace Testing
