#pragma once
// `dumbbell-dash export-sounds DIR`: every synthesised sound, and the coin jingle as the reward
// screens play it, as 16-bit mono WAV files to listen to and measure.
#include "app/CommandLine.h"

namespace App {

/// Writes DIR/<clip>.wav for each clip and DIR/GetCoinJingle.wav; exit status 1 with the reason
/// on stderr when the folder cannot be written.
int RunExportSounds(const AppOptions& options);

}  // namespace App
