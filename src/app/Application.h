#pragma once
// Starts the engine and its back ends, opens the first scene and runs the frames.
#include "app/CommandLine.h"

namespace App {

/// Returns the process exit status.
int RunGame(const AppOptions& options);

}  // namespace App
