#pragma once
// A player's save grown to the last level the game generates, for the costs that grow with a
// save: made once per process from a packaged database and copied where a benchmark needs it.
#include <filesystem>

namespace Bench {

/// The last level of the grown save; the player stands on its first stage.
inline constexpr int kGrownLevel = 10000;

/// A save of kGrownLevel levels built from `packaged` (made on first call, removed at exit).
const std::filesystem::path& GrownSave(const std::filesystem::path& packaged);

}  // namespace Bench
