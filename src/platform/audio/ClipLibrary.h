#pragma once
// The game's sound effects, synthesised once at start (no sound files are shipped).
#include <memory>
#include <string_view>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace Platform {

class ClipLibrary {
 public:
  /// The library of this process; the clips are made on the first call.
  static const ClipLibrary& Instance();
  /// The clip with this name, or null.
  const AudioClip* Find(std::string_view name) const;
  const std::vector<std::unique_ptr<AudioClip>>& Clips() const { return clips_; }

 private:
  ClipLibrary();
  std::vector<std::unique_ptr<AudioClip>> clips_;
};

}  // namespace Platform
