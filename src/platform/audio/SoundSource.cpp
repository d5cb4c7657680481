/*
 * Plays a clip through a voice borrowed from the current AudioSystem's backend. Play takes the
 * voice when none is held, and Stop keeps it for the next Play; disabling or destroying the
 * component gives it back. Between calls voice_ >= 0 means system_ is set, so that test guards the
 * backend calls. Pitch, volume and loop live in fields and are handed over again at each Play, so
 * they may be set before a voice exists.
 */
#include "platform/audio/SoundSource.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/audio/AudioSystem.h"
#include "platform/audio/ClipLibrary.h"

namespace Platform {

SoundSource::SoundSource(std::string_view clipName) : clip_(ClipLibrary::Instance().Find(clipName)) {
  if (!clip_) throw std::invalid_argument("There is no sound clip named \"" + std::string(clipName) + "\"");
}

SoundSource::~SoundSource() { ReleaseVoice(); }

void SoundSource::SetClip(const AudioClip* clip) {
  if (clip == clip_) return;
  Stop();
  clip_ = clip;
}

void SoundSource::Play() {
  if (!clip_ || !IsActiveAndEnabled()) return;
  if (voice_ < 0) {
    AudioSystem* a = AudioSystem::Current();
    if (!a) return;
    voice_ = a->Backend().CreateVoice();
    if (voice_ < 0) return;  // out of voices: this one stays silent
    system_ = a;
    a->Register(*this);
  }
  system_->Backend().Play(voice_, *clip_, pitch_, volume_, loop_);
}

void SoundSource::Stop() {
  if (voice_ >= 0) system_->Backend().Stop(voice_);
}

bool SoundSource::IsPlaying() const { return voice_ >= 0 && system_->Backend().IsPlaying(voice_); }

void SoundSource::SetPitch(float pitch) {
  pitch_ = std::clamp(pitch, 0.01f, 10.0f);
  if (voice_ >= 0) system_->Backend().SetPitch(voice_, pitch_);
}

void SoundSource::SetVolume(float volume) {
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  if (voice_ >= 0) system_->Backend().SetVolume(voice_, volume_);
}

void SoundSource::SetLoop(bool loop) {
  loop_ = loop;
  if (voice_ >= 0) system_->Backend().SetLoop(voice_, loop_);
}

void SoundSource::OnDisable() { ReleaseVoice(); }

// Both OnDisable and the destructor come here; after the first release voice_ is -1, so a second
// call returns before touching the null system_.
void SoundSource::ReleaseVoice() {
  if (voice_ < 0) return;
  system_->Backend().DestroyVoice(voice_);
  system_->Unregister(*this);
  voice_ = -1;
  system_ = nullptr;
}

}  // namespace Platform
