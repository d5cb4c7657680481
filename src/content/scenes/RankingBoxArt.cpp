// The world ranking box of the end dialogs: a dark panel with a title, a list of rows (rank,
// flag, name, height) and the player's fixed row along its bottom edge; and the flags, plain
// stripes drawn at start.
#include <memory>
#include <vector>

#include "content/scenes/EndDialogScenes.h"
#include "platform/core/Object.h"
#include "platform/core/Templates.h"
#include "platform/ui/Picture.h"
#include "platform/ui/UiBuilder.h"
#include "ui/RankingBox.h"
#include "platform/core/Texts.h"

namespace Content {

namespace {

using namespace Platform;
using namespace Platform::Ui;
using SelvarinKit::Menu::RankingBoxController;
using SelvarinKit::Menu::RankingItemController;

// The box height, the list's place and the fixed row's frame are all computed from these sizes, so
// a change here moves them together.
constexpr float kRowHeight = 100;
constexpr float kRowGap = 10;
// The title above the list and the margin below it.
constexpr float kListTop = 72;
// Must stay at least kRowGap: the fixed row's frame starts at kListBottom - kRowGap, now 10 above
// the box's lower edge.
constexpr float kListBottom = 20;
const Vec4 kRow{0.2f, 0.23f, 0.36f, 1};
const Vec4 kWhite{1, 1, 1, 1};
const Vec4 kGold{1.0f, 0.8f, 0.22f, 1};

// One template serves every box; it stays invalid until the first box registers it.
TemplateId g_rowTemplate;

// A column as tall as its parent less 16, with its left edge x units from the parent's left edge.
RectDef FromLeft(float x, float width) {
  return {.anchorMin = {0, 0}, .anchorMax = {0, 1}, .pivot = {0, 0.5f}, .position = {x, 0}, .size = {width, -16}};
}

const Vec4 kBox{0.1f, 0.12f, 0.22f, 1};

// A row's labels and flag on `root`, which already has its rectangle and background.
RankingItemController& BuildRowParts(Object& root, Image& background) {
  Transform& t = root.GetTransform();
  Text& rank = CreateText(t, "RankText", FromLeft(26, 250),
                          {.text = "#1", .fontSize = 48, .color = kGold, .alignment = TextAnchor::MiddleLeft, .wrap = false,
                           .bestFit = true, .minFontSize = 28});
  Image& flag = CreateImage(t, "FlagImage", {.anchorMin = {0, 0.5f}, .anchorMax = {0, 0.5f}, .pivot = {0, 0.5f}, .position = {290, 0}, .size = {72, 48}},
                            {.cornerRadius = 8, .raycastTarget = false});
  Text& name = CreateText(t, "UserNameText", FromLeft(384, 250),
                          {.text = "", .fontSize = 46, .color = kWhite, .alignment = TextAnchor::MiddleLeft, .wrap = false,
                           .bestFit = true, .minFontSize = 28});
  // The name column ends at 384 + 250 = 634 and the score takes 230 + 28 = 258 from the right
  // edge, so in a row narrower than 892 the two overlap.
  Text& score = CreateText(t, "ScoreText", {.anchorMin = {1, 0}, .anchorMax = {1, 1}, .pivot = {1, 0.5f}, .position = {-28, 0}, .size = {230, -16}},
                           {.text = TrF(TextId::Metres, 0), .fontSize = 48, .color = kWhite, .alignment = TextAnchor::MiddleRight, .wrap = false,
                            .bestFit = true, .minFontSize = 28});
  auto& row = root.AddComponent<RankingItemController>();
  row.rankText = rank;
  row.userNameText = name;
  row.scoreText = score;
  row.flagImage = flag;
  // Passed in because its place differs: a list row has the image on its root, the fixed row on a
  // child inset from the frame.
  row.background = background;
  return row;
}

// The rectangle and the background come first because BuildRowParts relies on both. The height
// must be kRowHeight, which RankingBoxHeight counts with.
void BuildRow(Object& root) {
  root.AddComponent<RectTransform>(RectDef{.size = {0, kRowHeight}});
  BuildRowParts(root, root.AddComponent<Image>(ImageDef{.color = kRow, .cornerRadius = 30, .raycastTarget = false}));
}

// Two or three bands, across or down.
std::shared_ptr<Picture> Stripes(std::vector<Vec4> bands, bool vertical) {
  constexpr int kW = 48, kH = 32;
  auto p = std::make_shared<Picture>(kW, kH);
  const int n = static_cast<int>(bands.size());
  // Integer division picks the band. Three bands across 48 pixels take 16 columns each; three over
  // 32 rows take 11, 11 and 10. The index stays below n, but the list must hold at least one band.
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) p->SetPixel(x, y, bands[static_cast<size_t>(vertical ? x * n / kW : y * n / kH)]);
  p->MarkChanged();
  return p;
}

// The pictures are drawn on the first call and kept, so later boxes share the same ones.
const std::vector<std::shared_ptr<Picture>>& Flags() {
  static const std::vector<std::shared_ptr<Picture>> flags = [] {
    const Vec4 red{0.86f, 0.16f, 0.2f, 1}, white{0.97f, 0.97f, 0.97f, 1}, blue{0.12f, 0.3f, 0.7f, 1};
    const Vec4 green{0.1f, 0.6f, 0.3f, 1}, yellow{0.98f, 0.8f, 0.1f, 1}, black{0.1f, 0.1f, 0.12f, 1};
    const Vec4 orange{0.97f, 0.55f, 0.15f, 1}, sky{0.45f, 0.7f, 0.95f, 1};
    return std::vector<std::shared_ptr<Picture>>{
        Stripes({blue, white, red}, true),    Stripes({green, white, red}, true),   Stripes({black, red, yellow}, false),
        Stripes({white, red}, false),         Stripes({red, white, red}, false),    Stripes({green, white, orange}, true),
        Stripes({sky, white, sky}, false),    Stripes({red, yellow, red}, false),   Stripes({blue, yellow}, false),
        Stripes({white, blue, red}, false),   Stripes({green, yellow, red}, true),  Stripes({black, yellow, red}, true)};
  }();
  return flags;
}

}  // namespace

// Counts gaps only between rows, so rows must be at least 1. Five rows give 72 + 20 + 500 + 40 =
// 632.
float RankingBoxHeight(int rows) { return kListTop + kListBottom + rows * kRowHeight + (rows - 1) * kRowGap; }

RankingBoxController& CreateRankingBox(Transform& parent, const RectDef& rect) {
  // The check keeps a second box from registering the template again.
  if (!g_rowTemplate.IsValid()) g_rowTemplate = Templates::Register("RankingItem", BuildRow);
  Image& box = CreateImage(parent, "Ranking Box", rect, {.color = kBox, .cornerRadius = 40, .raycastTarget = false});
  Transform& b = box.GetTransform();
  CreateText(b, "Title", {.anchorMin = {0, 1}, .anchorMax = {1, 1}, .pivot = {0.5f, 1}, .position = {0, -8}, .size = {-60, 60}},
             {.text = Tr(TextId::WorldRanking), .fontSize = 48, .color = {0.8f, 0.84f, 0.95f, 1}, .wrap = false, .bestFit = true, .minFontSize = 28});
  // Hangs kListTop below the box's top and loses both margins in height. In a box 632 high that
  // leaves 540, exactly five rows of 100 and four gaps of 10.
  ScrollList& list = CreateScrollList(b, "Ranking List", {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .pivot = {0.5f, 1}, .position = {0, -kListTop}, .size = {-40, -kListTop - kListBottom}},
                                      kRowGap);
  // The fixed row lies over the list's bottom row, in a frame of the box's colour as tall as a
  // row and its gaps, so the rows scrolling under it never peek out.
  Image& frame = CreateImage(b, "Real Player Ranking Item",
                             {.anchorMin = {0, 0}, .anchorMax = {1, 0}, .pivot = {0.5f, 0}, .position = {0, kListBottom - kRowGap},
                              .size = {-40 + 2 * kRowGap, kRowHeight + 2 * kRowGap}},
                             {.color = kBox, .cornerRadius = 36, .raycastTarget = false});
  // Inset by one gap on each side, the pill is a row's height and as wide as the list. Its lower
  // edge is at 10 + 10 = 20, level with the list's.
  Image& pill = CreateImage(frame.GetTransform(), "Background", {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .size = {-2 * kRowGap, -2 * kRowGap}},
                            {.color = {0.24f, 0.74f, 0.42f, 1}, .cornerRadius = 30, .raycastTarget = false});
  // The parts hang on the frame, not on the pill, so their offsets count from the frame's edges.
  RankingItemController& fixed = BuildRowParts(frame.GetObject(), pill);
  fixed.SetUserName(Tr(TextId::You));
  auto& controller = box.GetObject().AddComponent<RankingBoxController>();
  controller.realPlayerRankingItem = fixed;
  controller.rankingItemTemplate = g_rowTemplate;
  controller.contentParent = list.Content()->GetObject();
  controller.scrollRect = list;
  controller.flags = Flags();
  return controller;
}

}  // namespace Content
