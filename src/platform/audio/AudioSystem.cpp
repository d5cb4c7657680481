/*
 * Ties one sound back end to the engine: construction publishes the object through a file-level
 * pointer and joins the engine's systems, and each frame end advances the back end by unscaled
 * time. Sources sit in a list of plain pointers, which the destructor walks to free voices and cut
 * links while the back end still exists. The free pause functions use the same pointer and do
 * nothing without a system.
 */
#include "platform/audio/AudioSystem.h"

#include <algorithm>
#include <stdexcept>

#include "platform/audio/ClipLibrary.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/Time.h"

namespace Platform {

namespace {
AudioSystem* g_audio = nullptr;
}

AudioSystem::AudioSystem(Engine& engine)
    : AudioSystem(engine, engine.IsHeadless() ? MakeNullAudioBackend() : MakeDeviceAudioBackend()) {}

AudioSystem::AudioSystem(Engine& engine, std::unique_ptr<AudioBackend> backend)
    : engine_(engine), backend_(std::move(backend)) {
  // Both checks come before the pointer is set, so a refused construction leaves the current
  // system in place.
  if (g_audio) throw std::logic_error("Only one AudioSystem may exist at a time");
  if (!backend_) throw std::invalid_argument("AudioSystem needs a back end");
  g_audio = this;
  ClipLibrary::Instance();  // synthesise every clip now rather than on the first sound
  engine_.AddSystem(*this);
}

AudioSystem::~AudioSystem() {
  engine_.RemoveSystem(*this);
  for (SoundSource* s : sources_) {
    backend_->DestroyVoice(s->voice_);
    s->voice_ = -1;
    s->system_ = nullptr;
  }
  g_audio = nullptr;
}

AudioSystem* AudioSystem::Current() { return g_audio; }

void AudioSystem::SetPaused(bool paused) {
  paused_ = paused;
  backend_->SetPaused(paused);
}

void AudioSystem::FrameEnd() { backend_->Update(Time::UnscaledDeltaTime()); }

void AudioSystem::Register(SoundSource& s) { sources_.push_back(&s); }

void AudioSystem::Unregister(SoundSource& s) {
  sources_.erase(std::remove(sources_.begin(), sources_.end(), &s), sources_.end());
}

void Audio::SetPaused(bool paused) {
  if (AudioSystem* a = AudioSystem::Current()) a->SetPaused(paused);
}

bool Audio::IsPaused() {
  AudioSystem* a = AudioSystem::Current();
  return a && a->IsPaused();
}

}  // namespace Platform
