#pragma once
// What a frame shows a player, read back for layout checks: the texts it drew and the buttons a
// finger can reach, in picture pixels from the top-left corner. Listing texts costs a little per
// text drawn, so it is off unless the screen tour asks for it.
#include <string>
#include <vector>

#include "platform/ui/RectTransform.h"

namespace Platform::Ui {

class Text;

struct ShownText {
  std::string text;
  Rect rect;          // the ink's bounds
  float glyphHeight;  // one em of its font, as drawn
  bool world;         // a label in the 3D world (head, box and guard numbers)
  bool keepOutOwner;  // a world label of the figure kept clear of the others' labels
  Rect label;         // a world label's whole drawing (plate and bar too); the ink for others
};

struct ShownButton {
  std::string name;
  Rect rect;
};

/// Switches the listing of drawn texts on or off.
void ListShownTexts(bool on);
/// True while drawn texts are listed.
bool ListingShownTexts();
/// The texts of the last frame drawn while listing was on.
const std::vector<ShownText>& ShownTexts();
/// Buttons a finger can reach now: interactable, shown, and the topmost thing at their centre.
std::vector<ShownButton> ReachableButtons();
/// `screen` (screen units, y up from the bottom) in picture pixels from the top-left corner.
Rect ToPicture(const Rect& screen);

/// The renderer's side: a frame begins, and `text` was drawn with `mvp` (draw units to clip
/// space) inside `clip`; `world` for world-space canvases, whose whole label covers `label`.
void BeginShownTexts();
void NoteShownText(const Text& text, const Mat4& mvp, const Rect& clip, bool world, const Rect& label);

}  // namespace Platform::Ui
