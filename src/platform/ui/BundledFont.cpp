#include <filesystem>
#include <stdexcept>

#include "platform/core/Paths.h"
#include "platform/ui/Font.h"

namespace Platform::Ui {

// Phones and browsers have no fontconfig: the build packs the desktop's font beside the database.
FontFile FindUiFontFile() {
  FontFile file{.path = Paths::PackagedDir() / kBundledFontName};
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file.path, ec))
    throw std::runtime_error("the bundled font " + file.path.string() + " is missing");
  return file;
}

}  // namespace Platform::Ui
