#pragma once
// A sound on an object: one clip, played from its start on request.
#include <string_view>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

namespace Platform {

class AudioSystem;

class SoundSource : public Component {
 public:
  explicit SoundSource(const AudioClip* clip = nullptr) : clip_(clip) {}
  /// Takes the clip of that name from the ClipLibrary; throws std::invalid_argument when unknown.
  explicit SoundSource(std::string_view clipName);
  ~SoundSource() override;

  const AudioClip* Clip() const { return clip_; }
  /// Changing the clip stops the sound.
  void SetClip(const AudioClip* clip);
  /// Starts the clip from its beginning (again, when it is already playing).
  void Play();
  void Stop();
  bool IsPlaying() const;

  float Pitch() const { return pitch_; }
  /// Speed and pitch together, 0.01 to 10.
  void SetPitch(float pitch);
  float Volume() const { return volume_; }
  /// 0 to 1.
  void SetVolume(float volume);
  bool Loop() const { return loop_; }
  void SetLoop(bool loop);

 protected:
  void OnDisable() override;

 private:
  friend class AudioSystem;
  void ReleaseVoice();

  const AudioClip* clip_;
  AudioSystem* system_ = nullptr;  // set while a voice is held
  int voice_ = -1;
  float pitch_ = 1;
  float volume_ = 1;
  bool loop_ = false;
};

}  // namespace Platform
