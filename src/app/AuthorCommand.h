#pragma once
// `dumbbell-dash author --content DIR --out FILE`: builds the packaged database.
#include "app/CommandLine.h"

namespace App {

/// Builds the database; bad content is reported on stderr with exit status 2 and no file, any
/// other failure (the file cannot be written) with status 1.
int RunAuthor(const AppOptions& options);

}  // namespace App
