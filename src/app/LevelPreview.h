#pragma once
// `--level N [--stage M]`: the game runs on a scratch folder holding copies of the data folder's
// database and settings, so a designer can open any level and stage without touching the
// player's saved progress. The folder goes when the preview does.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace App {

class LevelPreview {
 public:
  /// Makes the scratch folder and copies the save, its last good copy and the settings into it;
  /// throws std::runtime_error with the reason when it cannot.
  explicit LevelPreview(const std::filesystem::path& dataDir);
  /// Removes the scratch folder and everything the game wrote there.
  ~LevelPreview();
  LevelPreview(const LevelPreview&) = delete;
  LevelPreview& operator=(const LevelPreview&) = delete;

  /// The data folder the previewed game runs on.
  const std::filesystem::path& Folder() const { return folder_; }
  /// Before the game starts, on an engine of its own: opens the copy as the boot does (a fresh
  /// database when the data folder had none), puts the player on `level` at `stage` and closes
  /// it again for the boot. Returns the reason when the level has no such stage; throws when
  /// the database fails.
  std::optional<std::string> MovePlayer(int level, int stage, const std::filesystem::path& packagedDir, uint64_t seed);

 private:
  std::filesystem::path folder_;
};

}  // namespace App
