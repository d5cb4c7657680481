#pragma once
// Where sound sources really play. The null back end keeps time by clip length and pitch
// so every rule that asks "is it playing?" works without a sound device.
#include <memory>

#include "platform/audio/AudioClip.h"

namespace Platform {

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  /// A new voice, or -1 when the back end has none left.
  virtual int CreateVoice() = 0;
  virtual void DestroyVoice(int voice) = 0;
  /// Starts the clip from its beginning.
  virtual void Play(int voice, const AudioClip& clip, float pitch, float volume, bool loop) = 0;
  virtual void Stop(int voice) = 0;
  virtual void SetPitch(int voice, float pitch) = 0;
  virtual void SetVolume(int voice, float volume) = 0;
  virtual void SetLoop(int voice, bool loop) = 0;
  /// True from Play until the clip ends or is stopped; a paused voice still counts.
  virtual bool IsPlaying(int voice) const = 0;
  /// Freezes every voice where it is, or lets them go on.
  virtual void SetPaused(bool paused) = 0;
  /// Called once a frame with the frame's length in seconds.
  virtual void Update(float dt) = 0;
  virtual const char* Name() const = 0;
};

/// Plays nothing and keeps time.
std::unique_ptr<AudioBackend> MakeNullAudioBackend();
/// The default sound device; without one, says so once in the log and returns the null back end.
std::unique_ptr<AudioBackend> MakeDeviceAudioBackend();

}  // namespace Platform
