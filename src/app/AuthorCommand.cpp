/*
 * Runs one build of the packaged database and turns what it throws into an exit status, with the
 * content error caught ahead of the general handler so that it keeps a status of its own.
 */
#include "app/AuthorCommand.h"

#include <iostream>

#include "persistence/AuthoredContent.h"
#include "platform/core/Log.h"

namespace App {

int RunAuthor(const AppOptions& options) {
  // A build step: its chatter would drown the build's own output.
  Platform::Debug::SetEnabled(false);
  try {
    Selvarin::Database::BuildPackagedDatabase(options.authorContent, options.authorOut);
  } catch (const Selvarin::Database::ContentError& e) {
    std::cerr << "dumbbell-dash author: " << e.what() << "\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "dumbbell-dash author: " << e.what() << "\n";
    return 1;
  }
  std::cout << "dumbbell-dash author: wrote " << options.authorOut.string() << "\n";
  return 0;
}

}  // namespace App
