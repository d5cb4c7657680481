// The world ranking box as the end dialogs build it: ranks and scores from the rule and its
// defaults, the rows around the player, and the count up to a better place.
#include <cmath>

#include <gtest/gtest.h>

#include "content/scenes/EndDialogScenes.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiBuilder.h"
#include "support/TestEngine.h"
#include "ui/RankingBox.h"

namespace {

using SelvarinKit::Menu::RankingBoxController;
using SelvarinKit::Menu::RankingItemController;

// The fixture builds the box on a canvas in an empty scene and leaves Init to the tests that need
// rows, because the two scores given to Init decide which rows exist and whether a count runs.
class RankingBoxTest : public Testing::EngineTest {
 protected:
  RankingBoxTest() {
    auto& canvas = Platform::Ui::CreateCanvas(EmptyScene(), "Canvas");
    box = &Content::CreateRankingBox(canvas.GetTransform(), {.size = {940, Content::RankingBoxHeight(3)}});
  }
  // The fixed row is separate from PlayerRow, the player's place within the list. Its values can
  // be read while its object is inactive, which the cases without a count rely on.
  const RankingItemController& Fixed() const { return *box->realPlayerRankingItem.Get(); }
  bool FixedShows() const { return box->realPlayerRankingItem->GetObject().ActiveSelf(); }
  RankingBoxController* box = nullptr;
};

TEST_F(RankingBoxTest, RanksAndScoresFollowTheRuleWithItsDefaults) {
  EXPECT_EQ(box->userCount, 5'000'000);
  EXPECT_EQ(box->scorePerRank, 100);
  // The rank is userCount less score / scorePerRank, with a fraction of a place rounded up, and
  // never below 1. A score of 150 is 1.5 places, so 2, which gives 4,999,998; 499,999,999 would
  // come out at 0 and is held at 1.
  const std::pair<int, int> ranks[] = {{0, 5'000'000},        {99, 4'999'999},       {100, 4'999'999},
                                       {150, 4'999'998},      {499'999'900, 1},      {499'999'999, 1},
                                       {500'000'000, 1},      {900'000'000, 1},      {499'999'800, 2}};
  for (const auto& [score, rank] : ranks) EXPECT_EQ(box->RankOf(score), rank) << "score " << score;
  // The way back is (userCount - rank) x scorePerRank: rank 4,999,999 gives 1 x 100. A rank past
  // the last place gives 0 rather than a negative score.
  const std::pair<int, int> scores[] = {{5'000'000, 0}, {4'999'999, 100}, {1, 499'999'900}, {6'000'000, 0}};
  for (const auto& [rank, score] : scores) EXPECT_EQ(box->ScoreOf(rank), score) << "rank " << rank;
}

TEST_F(RankingBoxTest, TheRowsAboveAndBelowThePlayer) {
  struct Case {
    const char* what;
    int previousRank, newRank;
    // The expected ends of the list. Going from 1,000 to 900 lists three places above the new one
    // and fifty below it, while a worse result lists three on either side; no list goes above
    // place 1 or below place 5,000,000.
    int firstRank, lastRank;
    bool counts;  // the fixed row counts up and lands
  };
  const Case cases[] = {
      {"new rank 5, unchanged", 5, 5, 1, 25, false},
      {"from 1,000 to 900", 1000, 900, 897, 950, true},
      {"worse: from 900 to 1,000", 900, 1000, 997, 1003, false},
      {"from the bottom up ten places", 5'000'000, 4'999'990, 4'999'987, 5'000'000, true},
      {"at the bottom, unchanged", 5'000'000, 5'000'000, 4'999'997, 5'000'000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Init takes scores, so each rank makes a round trip: 900 becomes 499,910,000, which the box
    // turns back into 900.
    box->Init(box->ScoreOf(c.previousRank), box->ScoreOf(c.newRank));
    RunFrames(2);
    EXPECT_EQ(Fixed().Rank(), c.previousRank);
    const auto rows = box->Rows();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front()->Rank(), c.firstRank);
    EXPECT_EQ(rows.back()->Rank(), c.lastRank);
    for (size_t i = 1; i < rows.size(); ++i) ASSERT_EQ(rows[i]->Rank(), rows[i - 1]->Rank() + 1) << "one row per place";
    ASSERT_NE(box->PlayerRow(), nullptr);
    EXPECT_EQ(box->PlayerRow()->Rank(), c.newRank);
    EXPECT_EQ(box->PlayerRow()->GetObject().Name(), "You");
    EXPECT_FALSE(box->PlayerRow()->flagImage->GetObject().ActiveSelf()) << "the player has no flag";
    EXPECT_TRUE(rows.front() == box->PlayerRow() || rows.front()->flagImage->GetObject().ActiveSelf());
    for (const auto* row : rows) EXPECT_EQ(row->Score(), row == box->PlayerRow() ? box->ScoreOf(c.newRank) : box->ScoreOf(row->Rank()));
    EXPECT_EQ(FixedShows(), c.counts) << "without a better place there is no fixed row";
    EXPECT_EQ(box->IsSettled(), !c.counts) << "and nothing to wait for";
    // 420 frames are 7 s at 60 frames a second, enough for the 5.1 s of a full count; the cases
    // without a count are settled before the first of them.
    ASSERT_TRUE(RunUntil([&] { return box->IsSettled(); }, 60 * 7));
    EXPECT_FALSE(FixedShows());
  }
}

TEST_F(RankingBoxTest, TheFixedRowCountsFromTheOldPlaceToTheNewInAboutFiveSeconds) {
  box->Init(box->ScoreOf(1000), box->ScoreOf(900));
  const double start = Platform::Time::Now();
  std::vector<int> ranks{Fixed().Rank()};
  std::vector<std::string> scores{Fixed().scoreText->GetText()};
  // These three start at values that fail the checks below, so a count that never steps or never
  // reaches 900 cannot pass unnoticed.
  double reached = -1;
  float listAtFirstStep = -1;
  float placeAlpha = 1;
  // The limit of 8 s ends the loop for a box that never settles, and the assertion after it then
  // reports the failure.
  while (!box->IsSettled() && Platform::Time::Now() - start < 8) {
    RunFrames(1);
    if (Fixed().Rank() != ranks.back()) {
      ranks.push_back(Fixed().Rank());
      scores.push_back(Fixed().scoreText->GetText());
      // Two entries mean the start value and the first change, so the list and the empty slot are
      // sampled on the very frame of the first step.
      if (ranks.size() == 2) {
        listAtFirstStep = box->scrollRect->VerticalNormalizedPosition();
        placeAlpha = box->PlayerRow()->background->Color().a;
      }
      if (Fixed().Rank() == 900) reached = Platform::Time::Now() - start;
    }
  }
  ASSERT_TRUE(box->IsSettled());
  EXPECT_EQ(ranks.front(), 1000);
  // 0.15 x 0.2 is 0.03, and 0.03 of the 100 places is 3, so the first step goes from 1,000 to 997.
  EXPECT_EQ(ranks[1], 997) << "a step of 0.15 x 0.2 of the way";
  EXPECT_EQ(scores.front(), "499900 km");
  EXPECT_EQ(scores.back(), "499910 km");
  EXPECT_EQ(ranks.back(), 900);
  for (size_t i = 1; i < ranks.size(); ++i) EXPECT_LT(ranks[i], ranks[i - 1]);
  // At 3% a step the way takes 33.3 steps, so 34, and the start value makes 35 entries; 34 is
  // accepted too.
  EXPECT_GE(ranks.size(), 34u);
  EXPECT_LE(ranks.size(), 35u);
  EXPECT_NEAR(reached, 34 * RankingBoxController::kScrollStep, 0.05) << "34 steps of 0.15 s";
  // The list starts at the bottom and scrolls up by whole rows, so no row is cut at its top edge.
  const auto rows = box->Rows();
  ASSERT_GE(rows.size(), 2u);
  const float rowStep = std::abs(rows[0]->GetObject().GetComponent<Platform::Ui::RectTransform>()->AnchoredPosition().y -
                                 rows[1]->GetObject().GetComponent<Platform::Ui::RectTransform>()->AnchoredPosition().y);
  // Position 1 is the top of the list, so 1 minus the position, times the scroll range, is the
  // distance down from the top.
  const float firstOffset = (1 - listAtFirstStep) * box->scrollRect->MaxScroll();
  // Moving by whole rows can put the list up to half a row away from the exact 0.03, hence the
  // tolerance of half a row and a little more.
  EXPECT_NEAR(listAtFirstStep, 0.03f, rowStep / box->scrollRect->MaxScroll() / 2 + 0.005f);
  const float rowsDown = firstOffset / rowStep;
  EXPECT_NEAR(rowsDown, std::round(rowsDown), 0.01f) << firstOffset << " units down";
  const auto view = box->scrollRect->GetObject().GetComponent<Platform::Ui::RectTransform>()->ScreenRect();
  const auto row = box->PlayerRow()->GetObject().GetComponent<Platform::Ui::RectTransform>()->ScreenRect();
  EXPECT_GE(row.y, view.y - 0.5f) << "the list stops with the player's row in view";
  EXPECT_LE(row.YMax(), view.YMax() + 0.5f);
  EXPECT_GT(box->scrollRect->VerticalNormalizedPosition(), 0.9f) << "near the top: three rows above the player";
  EXPECT_TRUE(box->PlayerRow()->rankText->GetObject().ActiveSelf()) << "the landed row takes over";
  EXPECT_LT(placeAlpha, 0.5f) << "while counting, the player's place in the list is a faint empty slot, not a green bar";
  EXPECT_EQ(box->PlayerRow()->background->Color(), box->PlayerRow()->playerColor);
}

}  // namespace
