#pragma once
// The game in a web browser: the page's URL switches arrive as the command line, the browser's
// animation frames drive the engine, and the page shows the game's progress in #game-status.
#include "app/CommandLine.h"

namespace App {

/// Starts the game and hands the frame loop to the browser; returns at once (0), or the exit
/// status when the game cannot start.
int StartGameInBrowser(const AppOptions& options);

}  // namespace App
