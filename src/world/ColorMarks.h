#pragma once
// Shapes that tell the character colours apart for players who cannot tell some of them by hue:
// with the "colour_marks" setting on, each colour's dumbbells, back and head label carry the
// colour's shape. Neutral dumbbells carry none.
#include <array>

namespace Selvarin::Game::World {

enum class MarkShape { Circle = 0, Triangle, Square, Star, Diamond, Cross, Heart, Hexagon };
inline constexpr int kMarkShapeCount = 8;

/// True when the player switched colour marks on ("colour_marks" = 1 in the settings).
bool ColorMarksEnabled();
/// The shape of a colour id (the palette's colours in turn); only for ids of 0 and more.
MarkShape MarkShapeOf(int colorId);

}  // namespace Selvarin::Game::World
