/*
 * Picks one mode per run from the parsed options, author before sound export before simulation,
 * with the game as fallback.
 */
#include "app/Application.h"
#include "app/AuthorCommand.h"
#include "app/CommandLine.h"
#include "app/ExportSoundsCommand.h"
#include "app/SimulateCommand.h"

int main(int argc, char** argv) {
  auto parsed = App::ParseCommandLine(argc, argv);
  // A set code ends the run, even 0.
  if (parsed.exitCode) return *parsed.exitCode;
  if (parsed.options.author) return App::RunAuthor(parsed.options);
  if (parsed.options.exportSounds) return App::RunExportSounds(parsed.options);
  if (parsed.options.simulate) return App::RunSimulate(parsed.options);
  return App::RunGame(parsed.options);
}
