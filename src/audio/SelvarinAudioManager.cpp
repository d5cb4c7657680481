/*
 * Looks sounds up by id and drives their sources, either at once or through sequences that wait
 * between steps. OnCreate must run before any lookup, since it fills the dictionary. The sequences
 * hold on to a Sound after the call that started them has returned, so the table has to stay put
 * while they run.
 */
#include "audio/SelvarinAudioManager.h"

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Sequence.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace SelvarinKit::Audio {

namespace {
SelvarinAudioManager* g_instance = nullptr;

template <typename F>
void ForEachSource(Sound& sound, F&& f) {
  for (auto& ref : sound.audioSources)
    if (auto* source = ref.Get()) f(*source);
}
}  // namespace

SelvarinAudioManager::SelvarinAudioManager(std::vector<Sound> table) : sounds(std::move(table)) {}

SelvarinAudioManager* SelvarinAudioManager::GetInstance() { return g_instance; }

void SelvarinAudioManager::OnCreate() {
  g_instance = this;
  // The dictionary points into the vector, so adding or removing sounds afterwards would leave
  // dangling pointers.
  for (Sound& sound : sounds) _soundsDictionary[sound.id] = &sound;
}

void SelvarinAudioManager::OnDestroy() {
  if (g_instance == this) g_instance = nullptr;
}

Sound* SelvarinAudioManager::Find(std::string_view key) {
  auto it = _soundsDictionary.find(std::string(key));
  return it == _soundsDictionary.end() ? nullptr : it->second;
}

void SelvarinAudioManager::PlaySound(std::string_view key, float pitch) {
  Sound* sound = Find(key);
  if (!sound) {
    Platform::Debug::LogError(std::string(key) + " not found !");
    return;
  }
  ForEachSource(*sound, [pitch](Platform::SoundSource& s) {
    // A source still playing is left alone, its pitch included.
    if (s.IsPlaying()) return;
    if (pitch > 0) s.SetPitch(pitch);
    s.Play();
  });
}

void SelvarinAudioManager::PlayRepeatedSound(std::string_view key, float delay, float timeToPlay) {
  Sound* sound = Find(key);
  // Jingle reads source 0 and indexes the list without checking, so an empty one must be refused
  // here.
  if (!sound || sound->audioSources.empty())
    throw std::invalid_argument("the jingle \"" + std::string(key) + "\" has no sound to play");
  StartSequence(Jingle(sound, delay, timeToPlay));
}

Platform::Sequence SelvarinAudioManager::Jingle(Sound* sound, float delay, float timeToPlay) {
  co_await Platform::Seconds(delay);
  const double t0 = Platform::Time::Now();
  size_t i = 0;
  // Read after the delay; this one pitch is later restored to all sources.
  const float base = sound->audioSources[0].Get() ? sound->audioSources[0]->Pitch() : 1.0f;
  float p = base;
  for (;;) {
    // Tested before each play: with 1.25 s, plays fall at about 0, 0.1 and so on to 1.2 s, and the
    // check near 1.3 s ends it.
    if (Platform::Time::Now() - t0 > timeToPlay) {
      ForEachSource(*sound, [base](Platform::SoundSource& s) { s.SetPitch(base); });
      co_return;
    }
    if (auto* s = sound->audioSources[i].Get()) {
      s->SetPitch(p);
      s->Play();
    }
    // The pitch climbs and the turn passes on even when this source is gone.
    p += kRepeatPitchStep;
    i = i + 1 < sound->audioSources.size() ? i + 1 : 0;
    co_await Platform::Seconds(kRepeatInterval);
  }
}

void SelvarinAudioManager::PlaySoundInOrder(std::string_view key, int maxIndex, float pitch) {
  // The counter belongs to the key and starts at 1. With maxIndex 3, successive calls play key1,
  // key2, key3, then key1.
  int& next = _soundsIndexDictionary.try_emplace(std::string(key), 1).first->second;
  const int n = next;
  next = n >= maxIndex ? 1 : n + 1;
  PlaySound(std::string(key) + std::to_string(n), pitch);
}

void SelvarinAudioManager::PlaySoundAndReParent(std::string_view key, Platform::Transform& parent) {
  Sound* sound = Find(key);
  if (!sound) {
    Platform::Debug::LogError(std::string(key) + " not found !");
    return;
  }
  ForEachSource(*sound, [&parent](Platform::SoundSource& s) {
    s.GetTransform().SetParent(&parent, true);
    s.Play();
  });
}

void SelvarinAudioManager::PlayMultipleSoundWithDelay(std::string_view key1, float delay, std::string_view key2) {
  PlaySound(key1);
  StartSequence(PlayLater(delay, std::string(key2)));
}

// The key is taken by value because the caller's view may no longer be valid after the wait.
Platform::Sequence SelvarinAudioManager::PlayLater(float delay, std::string key) {
  co_await Platform::Seconds(delay);
  PlaySound(key);
}

void SelvarinAudioManager::ChangeSoundPitch(std::string_view key, float pitch) {
  if (Sound* sound = Find(key)) ForEachSource(*sound, [pitch](Platform::SoundSource& s) { s.SetPitch(pitch); });
}

void SelvarinAudioManager::StopSound(std::string_view key) {
  if (Sound* sound = Find(key)) ForEachSource(*sound, [](Platform::SoundSource& s) { s.Stop(); });
}

void SelvarinAudioManager::StopSoundSlowly(std::string_view key) {
  if (Sound* sound = Find(key)) StartSequence(Fade(sound));
}

Platform::Sequence SelvarinAudioManager::Fade(Sound* sound) {
  const double t0 = Platform::Time::Now();
  for (;;) {
    const double elapsed = Platform::Time::Now() - t0;
    if (elapsed > 2) {
      ForEachSource(*sound, [](Platform::SoundSource& s) {
        s.Stop();
        // Restored only after stopping, so the next play is not silent.
        s.SetVolume(1);
      });
      co_return;
    }
    // Falls linearly from 1: 0.5 after one second, 0 at two.
    const float volume = static_cast<float>(1 - 0.5 * elapsed);
    ForEachSource(*sound, [volume](Platform::SoundSource& s) { s.SetVolume(volume); });
    co_await Platform::Seconds(0.1);
  }
}

}  // namespace SelvarinKit::Audio
