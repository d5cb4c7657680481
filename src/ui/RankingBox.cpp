/*
 * Turns two scores into ranks, builds a short stretch of the ranking around the new one and
 * animates the way there. Init stores the scores, replaces the rows and starts ListSequence, which
 * waits a frame for the layout before it measures anything. From then on the fixed row and
 * _playerRow stand for the same player: the first is shown during the count and the flight, the
 * second takes over at the end. _settled stays false from Init until that handover, or until the
 * list has simply jumped to its place.
 */
#include "ui/RankingBox.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/core/Sequence.h"
#include "platform/core/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/Text.h"
#include "util/GameUtility.h"
#include "platform/core/Texts.h"

namespace SelvarinKit::Menu {

using Platform::Vec2;
using Platform::Vec3;
using Platform::Vec4;
using Platform::Ui::RectTransform;

namespace {
// Seconds for the fixed row to fly into its place: it covers the way at six times a second.
constexpr double kFlightRate = 6;
// How strongly the player's empty place shows while the fixed row counts.
constexpr float kEmptyPlaceAlpha = 0.25f;

void SetLabel(const Platform::Ref<Platform::Ui::Text>& label, std::string text) {
  if (auto* t = label.Get()) t->SetText(std::move(text));
}

RectTransform* RectOf(const Platform::Component* c) { return c ? c->GetObject().GetComponent<RectTransform>() : nullptr; }

float PixelsPerUnit(const RectTransform& rect) {
  const Platform::Ui::Canvas* canvas = rect.OwningCanvas();
  return canvas ? canvas->ScaleFactor() : 1;
}
}  // namespace

void RankingItemController::SetRanking(int rank) {
  _rank = rank;
  SetLabel(rankText, Platform::TrF(Platform::TextId::RankNumber, rank));
}

void RankingItemController::SetScore(int score) {
  _score = score;
  SetLabel(scoreText, isScoreDistance ? Utility::GameUtility::GetHeightString(score) : std::to_string(score));
}

void RankingItemController::SetUserName(const std::string& text) { SetLabel(userNameText, text); }

void RankingItemController::SetFlagImage(std::shared_ptr<Platform::Ui::Picture> picture) {
  if (auto* image = flagImage.Get()) {
    image->SetPicture(std::move(picture));
    image->GetObject().SetActive(true);
  }
}

void RankingItemController::HideFlagImage() {
  if (auto* image = flagImage.Get()) image->GetObject().SetActive(false);
}

void RankingItemController::MarkAsPlayer() {
  HideFlagImage();
  if (auto* image = background.Get()) image->SetColor(playerColor);
}

// ---------------------------------------------------------------------------------------------

int RankingBoxController::RankOf(int score) const {
  // Floor lets a started step count as a full place: with the default values a score of 850 gives
  // 4,999,991.5 and so rank 4,999,991, while exactly 800 gives 4,999,992.
  const double rank = std::floor(static_cast<double>(userCount) - static_cast<double>(score) / scorePerRank);
  return static_cast<int>(std::max(1.0, rank));
}

int RankingBoxController::ScoreOf(int rank) const {
  // Computed in double and capped at 2e9, so the result fits an int. Rank 4,999,991 gives 900, the
  // highest score of that place, so a player there with 850 still stands above the 800 of the next
  // row.
  const double score = std::floor(static_cast<double>(scorePerRank) * (static_cast<double>(userCount) - rank));
  return static_cast<int>(std::clamp(score, 0.0, 2e9));
}

RankingItemController& RankingBoxController::CreateRow(int rank, int score, bool isRealUser) {
  Platform::Object& o = Platform::Templates::Instantiate(rankingItemTemplate, &contentParent->GetTransform());
  auto& row = *o.GetComponent<RankingItemController>();
  row.SetUserName(isRealUser ? Platform::Tr(Platform::TextId::You) : Utility::GameUtility::GetRandomName());
  row.SetScore(std::max(0, score));
  row.SetRanking(rank);
  if (!flags.empty()) row.SetFlagImage(flags[static_cast<size_t>(Platform::Random::Range(0, static_cast<int>(flags.size())))]);
  if (isRealUser) {
    // Must follow SetFlagImage, which would show the flag again.
    row.MarkAsPlayer();
    o.SetName("You");
  }
  return row;
}

void RankingBoxController::Init(int previousScore, int highScore) {
  _previousScore = previousScore;
  _highScore = highScore;
  _settled = false;
  const int oldRank = RankOf(previousScore), newRank = RankOf(highScore);
  if (auto* fixed = realPlayerRankingItem.Get()) {
    fixed->SetRanking(oldRank);
    fixed->SetScore(previousScore);
    fixed->MarkAsPlayer();
    fixed->GetObject().SetActive(true);
  }
  if (contentParent)
    for (Platform::Transform* child : contentParent->GetTransform().Children()) child->GetObject().Destroy();

  const int above = newRank <= 10 ? 20 : 3;
  int below = above;
  // After an improvement the list reaches down to the old place, within the limit: 40 places
  // gained give 40 rows below, 1,000 give 50, and 2 still give the usual 3 outside the top ten.
  if (newRank < oldRank) below = std::max(above, std::min(maxScrollableItemToCreate, oldRank - newRank));
  for (int rank = std::max(1, newRank - above); rank < newRank; ++rank) CreateRow(rank, ScoreOf(rank), false);
  _playerRow = CreateRow(newRank, highScore, true);
  // No rows past the last player: the bottom of the ranking has nobody below it.
  for (int rank = newRank + 1; rank <= std::min(userCount, newRank + below); ++rank) CreateRow(rank, ScoreOf(rank), false);
  if (auto* list = scrollRect.Get()) list->Rebuild();
  // A repeated Init ends the running count first, or two sequences would move the same list and
  // fixed row.
  StopAllSequences();
  StartSequence(ListSequence(oldRank, newRank));
}

std::vector<RankingItemController*> RankingBoxController::Rows() const {
  std::vector<RankingItemController*> rows;
  if (const Platform::Object* parent = contentParent.Get())
    for (Platform::Transform* child : parent->GetTransform().Children())
      if (auto* row = child->GetObject().GetComponent<RankingItemController>(); row && !child->GetObject().IsDestroyed())
        rows.push_back(row);
  return rows;
}

float RankingBoxController::PlayerRowPosition() const {
  const Platform::Ui::ScrollList* list = scrollRect.Get();
  const RectTransform* row = RectOf(_playerRow.Get());
  const RectTransform* box = RectOf(list);
  if (!list || !row || !box || list->MaxScroll() <= 0) return 1;
  // Rows hang from the top of the content: the row's bottom, measured from the content's top.
  const float rowBottom = -row->AnchoredPosition().y + row->SizeDelta().y;
  const float viewport = box->ScreenRect().height / PixelsPerUnit(*box);
  // Position 1 is the top of the list and 0 its bottom. With a row bottom at 520, a viewport of
  // 400 and a MaxScroll of 600, the offset is 120 and the position 0.8, which puts the row at the
  // viewport's lower edge.
  const float offset = std::max(0.0f, rowBottom - viewport);
  return std::clamp(1 - offset / list->MaxScroll(), 0.0f, 1.0f);
}

float RankingBoxController::WholeRows(float position) const {
  const Platform::Ui::ScrollList* list = scrollRect.Get();
  const std::vector<RankingItemController*> rows = Rows();
  if (!list || rows.size() < 2 || list->MaxScroll() <= 0) return position;
  const RectTransform* first = RectOf(rows[0]);
  const RectTransform* second = RectOf(rows[1]);
  const float step = first && second ? std::abs(first->AnchoredPosition().y - second->AnchoredPosition().y) : 0;
  if (step <= 0) return position;
  // The distance between two rows includes their spacing. At position 0.7 with a MaxScroll of 600
  // and a step of 50, the offset 180 is 3.6 rows and becomes 200. Rounding can pass the end, hence
  // the clamp.
  const float offset = std::round((1 - position) * list->MaxScroll() / step) * step;
  return std::clamp(1 - offset / list->MaxScroll(), 0.0f, 1.0f);
}

Platform::Sequence RankingBoxController::ListSequence(int oldRank, int newRank) {
  co_await Platform::NextFrame();  // the new rows are stacked
  Platform::Ui::ScrollList* list = scrollRect.Get();
  if (list) list->Rebuild();
  const float top = PlayerRowPosition();
  RankingItemController* fixed = realPlayerRankingItem.Get();
  // A better score that stays within the same place also ends here, without a count.
  if (newRank >= oldRank || !fixed) {
    if (fixed) fixed->GetObject().SetActive(false);
    if (list) list->SetVerticalNormalizedPosition(top);
    _settled = true;
    co_return;
  }
  // The player's row stays a faint empty place until the fixed row lands in it.
  auto showPlayerRow = [this](bool visible) {
    RankingItemController* row = _playerRow.Get();
    if (!row) return;
    for (Platform::Transform* child : row->GetTransform().Children()) child->GetObject().SetActive(visible);
    // The loop above activates all children, so a flag among them has to be hidden again.
    if (visible) row->HideFlagImage();
    if (auto* image = row->background.Get())
      image->SetColor(visible ? row->playerColor : Vec4(Vec3(row->playerColor), row->playerColor.a * kEmptyPlaceAlpha));
  };
  showPlayerRow(false);
  if (list) list->SetVerticalNormalizedPosition(0);
  // The defaults give 0.03 per step, so the count takes about five seconds. autoScrollSpeed must
  // be above 0, or y would never pass 1 and the loop would not end.
  const double step = kScrollStep * autoScrollSpeed;
  for (double y = step;; y += step) {
    co_await Platform::Seconds(kScrollStep);
    if (y > 1) break;
    if (list) list->SetVerticalNormalizedPosition(WholeRows(static_cast<float>(y) * top));
    if ((fixed = realPlayerRankingItem.Get())) {
      // Cut toward the old values: the count never runs ahead of the scroll (a rounding error
      // in y would otherwise round a rising place one too far).
      fixed->SetRanking(oldRank + static_cast<int>(std::trunc(y * (newRank - oldRank))));
      // From 850 to 4900, y = 0.51 adds 2065 of the 4050 points and shows 2915.
      fixed->SetScore(_previousScore + static_cast<int>(std::trunc(y * (_highScore - _previousScore))));
    }
  }
  if (list) list->SetVerticalNormalizedPosition(top);
  fixed = realPlayerRankingItem.Get();
  RectTransform* from = RectOf(fixed);
  RectTransform* to = RectOf(_playerRow.Get());
  if (fixed) {
    // The last step usually falls short of 1 (0.99 with the defaults), so the exact end values are
    // set here.
    fixed->SetRanking(newRank);
    fixed->SetScore(_highScore);
  }
  if (from && to) {
    const Vec2 start = from->AnchoredPosition();
    // The two rows may have different parents, so their centres are compared on screen and the
    // difference is turned into canvas units: 300 pixels at a scale of 2 are 150 units. The list
    // must already be at its final position, since its row moves with it.
    const Vec2 end = start + (to->ScreenRect().Center() - from->ScreenRect().Center()) / PixelsPerUnit(*from);
    const float startScale = from->GetTransform().LocalScale().x, endScale = to->GetTransform().LocalScale().x;
    const double t0 = Platform::Time::Now();
    for (double t = 0; t < 1; t = std::min(1.0, kFlightRate * (Platform::Time::Now() - t0))) {
      from->SetAnchoredPosition(start + (end - start) * static_cast<float>(t));
      const float s = startScale + (endScale - startScale) * static_cast<float>(t);
      from->GetTransform().SetLocalScale(Vec3(s, s, 1));
      co_await Platform::NextFrame();
    }
    // Back to its own place and size before it is hidden, so that the next Init shows it there
    // again.
    from->SetAnchoredPosition(start);
    from->GetTransform().SetLocalScale(Vec3(startScale, startScale, 1));
  }
  // Landed: the list's own row takes over, so the list can be dragged afterwards.
  if (fixed) fixed->GetObject().SetActive(false);
  showPlayerRow(true);
  _settled = true;
}

}  // namespace SelvarinKit::Menu
