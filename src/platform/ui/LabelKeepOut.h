#pragma once
// One area of the screen kept clear of world labels (head, box and guard numbers): the figure of
// the racer the camera follows, so the labels of racers nearer the camera never cover it. The
// area's own object keeps its labels.
#include "platform/ui/RectTransform.h"

namespace Platform {
class Object;
}

namespace Platform::Ui {

/// The tag of an overlay element that world labels keep clear of, as they do of the overlays'
/// texts and buttons (a plate or a bar a player reads).
inline constexpr const char* kKeepLabelsOffTag = "KeepLabelsOff";

/// Keeps world labels off `area` (screen units, y up from the bottom), except those under `owner`.
void KeepWorldLabelsOff(const Rect& area, const Object& owner);
/// Lets world labels anywhere again.
void ClearWorldLabelKeepOut();
/// The area kept clear; zero-sized when there is none.
Rect WorldLabelKeepOut();
/// True when `o` is the area's owner or lies under it.
bool OwnsWorldLabelKeepOut(const Object& o);

}  // namespace Platform::Ui
