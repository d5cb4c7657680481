#pragma once
// Sound output for the engine. Create one per engine before the scenes that hold sound
// sources; headless engines get the null back end, windowed ones the sound device (or the
// null back end when there is none).
#include <memory>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/core/Engine.h"

namespace Platform {

class SoundSource;

class AudioSystem final : public EngineSystem {
 public:
  explicit AudioSystem(Engine& engine);
  AudioSystem(Engine& engine, std::unique_ptr<AudioBackend> backend);
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  /// The audio system of this process, or null.
  static AudioSystem* Current();
  AudioBackend& Backend() { return *backend_; }
  void SetPaused(bool paused);
  bool IsPaused() const { return paused_; }

  void FrameEnd() override;

 private:
  friend class SoundSource;
  void Register(SoundSource& s);
  void Unregister(SoundSource& s);

  Engine& engine_;
  std::unique_ptr<AudioBackend> backend_;
  std::vector<SoundSource*> sources_;
  bool paused_ = false;
};

namespace Audio {
/// Freezes or resumes every sound of the game (the mute switch).
void SetPaused(bool paused);
bool IsPaused();
}  // namespace Audio

}  // namespace Platform
