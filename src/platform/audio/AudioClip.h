#pragma once
// A sound in memory: mono samples in [-1, 1].
#include <string>
#include <vector>

namespace Platform {

struct AudioClip {
  std::string name;
  int sampleRate = 44100;
  std::vector<float> samples;

  /// Length in seconds at pitch 1.
  float Length() const { return sampleRate > 0 ? static_cast<float>(samples.size()) / sampleRate : 0.0f; }
};

}  // namespace Platform
