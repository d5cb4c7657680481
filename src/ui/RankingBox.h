#pragma once
// The world ranking: the player's place among a fixed number of imaginary players, ranks and
// scores from a straight-line rule, the other rows with random names and flags. When the
// player's best score has improved, the list scrolls up while the player's fixed row counts
// from the old rank and score to the new ones, then the row flies into its place in the list.
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Templates.h"

namespace Platform {
class Object;
namespace Ui {
class Image;
class Picture;
class ScrollList;
class Text;
}  // namespace Ui
}  // namespace Platform

namespace SelvarinKit::Menu {

/// One row: rank, flag, name and score.
class RankingItemController final : public Platform::Component {
 public:
  Platform::Ref<Platform::Ui::Text> rankText, scoreText, userNameText;
  Platform::Ref<Platform::Ui::Image> flagImage;
  Platform::Ref<Platform::Ui::Image> background;
  Platform::Vec4 playerColor{0.24f, 0.74f, 0.42f, 1};  // the background of the player's own row
  bool isScoreDistance = true;  // the score is a height in metres

  /// "#" and the rank.
  void SetRanking(int rank);
  /// The height text of the score ("850 m", "12 km"), or the plain number.
  void SetScore(int score);
  void SetUserName(const std::string& text);
  void SetFlagImage(std::shared_ptr<Platform::Ui::Picture> picture);
  void HideFlagImage();
  /// The player's row: no flag, and the player's colour behind it.
  void MarkAsPlayer();
  /// The rank and the score last shown.
  int Rank() const { return _rank; }
  int Score() const { return _score; }

 private:
  int _rank = 0;
  int _score = 0;
};

class RankingBoxController final : public Platform::Component {
 public:
  int scorePerRank = 100;
  int userCount = 5'000'000;
  int maxScrollableItemToCreate = 50;
  float autoScrollSpeed = 0.2f;  // fraction of the list per second
  Platform::Ref<RankingItemController> realPlayerRankingItem;
  Platform::TemplateId rankingItemTemplate;
  Platform::Ref<Platform::Object> contentParent;
  Platform::Ref<Platform::Ui::ScrollList> scrollRect;
  std::vector<std::shared_ptr<Platform::Ui::Picture>> flags;

  /// Seconds between two steps of the scroll.
  static constexpr double kScrollStep = 0.15;

  /// The place of a score: max(1, ⌊userCount − score / scorePerRank⌋).
  int RankOf(int score) const;
  /// The score of a place: max(0, scorePerRank × (userCount − rank)).
  int ScoreOf(int rank) const;
  /// Shows the previous score's rank on the fixed row, fills the list and, when the best score
  /// has improved, scrolls and counts up to the new place.
  void Init(int previousScore, int highScore);

  /// The list's rows, top to bottom.
  std::vector<RankingItemController*> Rows() const;
  /// The player's row in the list.
  RankingItemController* PlayerRow() const { return _playerRow.Get(); }
  /// The count and the flight into the list have ended (at once without an improvement).
  bool IsSettled() const { return _settled; }

 private:
  RankingItemController& CreateRow(int rank, int score, bool isRealUser);
  Platform::Sequence ListSequence(int oldRank, int newRank);
  /// The list position at which the player's row is in view when the list is scrolled up.
  float PlayerRowPosition() const;
  /// The nearest list position that shows whole rows (none cut at the top edge).
  float WholeRows(float position) const;

  int _previousScore = 0, _highScore = 0;
  Platform::Ref<RankingItemController> _playerRow;
  bool _settled = false;
};

}  // namespace SelvarinKit::Menu
