/*
 * Starts and stops groups of sound sources by id. OnCreate builds a sorted index of pointers into
 * `sounds`, and both playing and stopping look the id up there by binary search. Adding or
 * removing entries in `sounds` afterwards can leave those pointers dangling until the index is
 * rebuilt.
 */
#include "characters/AudioController.h"

#include <algorithm>

#include "platform/audio/SoundSource.h"

namespace Selvarin::Game::Character {

void AudioController::OnCreate() {
  _soundsDictionary.clear();
  // A later entry with the same id replaces an earlier one.
  for (auto it = sounds.rbegin(); it != sounds.rend(); ++it)
    if (std::none_of(_soundsDictionary.begin(), _soundsDictionary.end(), [&](const Sound* s) { return s->id == it->id; }))
      _soundsDictionary.push_back(&*it);
  // Find's lower_bound relies on exactly this order.
  std::sort(_soundsDictionary.begin(), _soundsDictionary.end(), [](const Sound* a, const Sound* b) { return a->id < b->id; });
}

const Sound* AudioController::Find(std::string_view key) const {
  auto it = std::lower_bound(_soundsDictionary.begin(), _soundsDictionary.end(), key,
                             [](const Sound* s, std::string_view k) { return s->id < k; });
  // lower_bound yields the first id not less than the key, so a missing "Kick" could land on
  // "Punch"; the equality test turns that into null.
  return it != _soundsDictionary.end() && (*it)->id == key ? *it : nullptr;
}

void AudioController::PlaySound(std::string_view key) {
  if (const Sound* s = Find(key))
    for (const auto& source : s->audioSources)
      if (auto* src = source.Get()) src->Play();
}

void AudioController::StopSound(std::string_view key) {
  if (const Sound* s = Find(key))
    for (const auto& source : s->audioSources)
      if (auto* src = source.Get()) src->Stop();
}

}  // namespace Selvarin::Game::Character
