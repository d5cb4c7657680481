#pragma once
// The character's named sounds ("Run", "FailPunch", "Punch", "Yelling", "Kick", "Bubble", "BoxItem").
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Platform {
class SoundSource;
}

namespace Selvarin::Game::Character {

struct Sound {
  std::string id;
  std::vector<Platform::Ref<Platform::SoundSource>> audioSources;
};

class AudioController final : public Platform::Component {
 public:
  /// Starts every source of the sound; an unknown id does nothing.
  void PlaySound(std::string_view key);
  void StopSound(std::string_view key);
  /// The sound of that id, or null.
  const Sound* Find(std::string_view key) const;

  std::vector<Sound> sounds;

 protected:
  void OnCreate() override;

 private:
  std::vector<const Sound*> _soundsDictionary;  // sorted by id: no per-call allocation
};

}  // namespace Selvarin::Game::Character
