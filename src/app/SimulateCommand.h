#pragma once
// `dumbbell-dash simulate --races N [--seed S] [--json] [--plot FILE.svg] [--data-dir DIR]`: the
// autoplay bot plays N races headless through the real scenes and database; a line per race and
// a summary, or one JSON object, and an SVG chart for designers. With `--careers K [--jobs J]`
// it plays K such careers in J processes of its own, and `--merge FILE...` merges the careers
// that separate runs printed.
#include "app/CommandLine.h"

namespace App {

/// Exit status 0 when every race finished, 1 (reason on stderr) when the game got stuck.
int RunSimulate(const AppOptions& options);

}  // namespace App
