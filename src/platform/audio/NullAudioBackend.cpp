/*
 * Simulates playback with one clock per voice: Play stores the clip's length, Update adds frame
 * time scaled by pitch, and a voice that reaches its length stops or wraps if it loops. Voice
 * numbers are indexes into a vector that never shrinks; freed slots are taken again first, so live
 * numbers stay put.
 */
#include <vector>

#include "platform/audio/AudioBackend.h"

namespace Platform {

namespace {

class NullAudioBackend final : public AudioBackend {
 public:
  int CreateVoice() override {
    for (size_t i = 0; i < voices_.size(); ++i)
      if (!voices_[i].used) {
        voices_[i] = Voice{.used = true};
        return static_cast<int>(i);
      }
    voices_.push_back(Voice{.used = true});
    return static_cast<int>(voices_.size() - 1);
  }
  void DestroyVoice(int v) override { voices_[v] = Voice{}; }
  void Play(int v, const AudioClip& clip, float pitch, float, bool loop) override {
    Voice& x = voices_[v];
    // An empty clip never starts, which also keeps the division by length in Update away from
    // zero.
    x.playing = clip.Length() > 0;
    x.position = 0;
    x.length = clip.Length();
    x.pitch = pitch;
    x.loop = loop;
  }
  void Stop(int v) override { voices_[v].playing = false; }
  void SetPitch(int v, float pitch) override { voices_[v].pitch = pitch; }
  void SetVolume(int, float) override {}
  void SetLoop(int v, bool loop) override { voices_[v].loop = loop; }
  bool IsPlaying(int v) const override { return voices_[v].playing; }
  void SetPaused(bool paused) override { paused_ = paused; }
  void Update(float dt) override {
    // The playing flags are left alone, so paused voices still count as playing.
    if (paused_) return;
    for (Voice& x : voices_) {
      if (!x.playing) continue;
      x.position += dt * x.pitch;
      if (x.position < x.length) continue;
      // Drops every whole length at once, for frames longer than the clip: position 1.2 in a 0.5 s
      // loop becomes 0.2.
      if (x.loop) x.position -= x.length * static_cast<int>(x.position / x.length);
      else x.playing = false;
    }
  }
  const char* Name() const override { return "null"; }

 private:
  struct Voice {
    bool used = false;
    bool playing = false;
    bool loop = false;
    float position = 0;
    float length = 0;
    float pitch = 1;
  };
  std::vector<Voice> voices_;
  bool paused_ = false;
};

}  // namespace

std::unique_ptr<AudioBackend> MakeNullAudioBackend() { return std::make_unique<NullAudioBackend>(); }

}  // namespace Platform
