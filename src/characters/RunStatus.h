#pragma once
// Whether the current run has ended. The end-of-game flag lives with the game manager, which
// plugs it in here; until it does, no run has ended.
#include <functional>

namespace Selvarin::Game::Character {

/// Where the finished flag comes from (the end-of-game manager).
void SetRunFinishedSource(std::function<bool()> source);
/// True once the run has finished.
bool IsRunFinished();

}  // namespace Selvarin::Game::Character
