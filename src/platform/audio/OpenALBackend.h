#pragma once
// Sound through OpenAL Soft. Voices are 2D sources (the game's sounds are not placed in space).
#include <memory>

#include "platform/audio/AudioBackend.h"

namespace Platform {

class OpenALBackend final : public AudioBackend {
 public:
  /// The default sound device, or null when there is none.
  static std::unique_ptr<OpenALBackend> OpenDefault();
  /// A device that mixes only when asked (ALC_SOFT_loopback), or null when unsupported.
  static std::unique_ptr<OpenALBackend> OpenLoopback(int sampleRate = 44100);
  ~OpenALBackend() override;

  /// Loopback devices only: mixes `frames` stereo frames (two floats each) into `out`.
  void Render(float* out, int frames);

  int CreateVoice() override;
  void DestroyVoice(int voice) override;
  void Play(int voice, const AudioClip& clip, float pitch, float volume, bool loop) override;
  void Stop(int voice) override;
  void SetPitch(int voice, float pitch) override;
  void SetVolume(int voice, float volume) override;
  void SetLoop(int voice, bool loop) override;
  bool IsPlaying(int voice) const override;
  void SetPaused(bool paused) override;
  void Update(float) override {}
  const char* Name() const override { return "openal"; }

  struct Impl;

 private:
  explicit OpenALBackend(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace Platform
