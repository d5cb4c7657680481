#pragma once
// Balance runs past one process: `simulate --careers K [--jobs J]` plays K careers (seeds S,
// S+1 ...) as K runs of this program, J at a time, and merges what they print; `simulate --merge
// FILE...` merges the careers that separate runs (the jobs of a batch system) wrote.
#include "app/CommandLine.h"

namespace App {

/// Exit status 0 when every career finished, 1 (which careers on stderr) when any got stuck.
int RunSimulateCareers(const AppOptions& options);
/// Exit status 0, or 2 naming a file that is not what `simulate --json` prints.
int RunSimulateMerge(const AppOptions& options);

}  // namespace App
