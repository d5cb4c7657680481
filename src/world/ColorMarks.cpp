/*
 * Reads the setting that switches colour marks on and turns a colour id into its mark.
 */
#include "world/ColorMarks.h"

#include "platform/core/Settings.h"

namespace Selvarin::Game::World {

bool ColorMarksEnabled() { return Platform::Settings::GetInt("colour_marks", 0) == 1; }

// Ids past the last shape start over: with 8 shapes, id 9 gives 9 % 8 = 1, Triangle.
MarkShape MarkShapeOf(int colorId) { return static_cast<MarkShape>(colorId % kMarkShapeCount); }

}  // namespace Selvarin::Game::World
