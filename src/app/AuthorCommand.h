#pragma once
// `dumbbell-dash author --content DIR --out FILE`: builds the packaged database.
#include "app/CommandLine.h"

namespace App {

/// Builds the database; bad content is reported on stderr with exit status 1 and no file.
int RunAuthor(const AppOptions& options);

}  // namespace App
