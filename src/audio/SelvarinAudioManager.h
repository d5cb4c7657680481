#pragma once
// The kit's sound-effect player: named sounds, each backed by one or more sound sources, played
// plainly, as a rising jingle, as numbered variants in turn, or faded out.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/audio/SoundSource.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Platform {
class Transform;
}

namespace SelvarinKit::Audio {

struct Sound {
  std::string id;
  std::vector<Platform::Ref<Platform::SoundSource>> audioSources;
};

class SelvarinAudioManager final : public Platform::Component {
 public:
  /// The jingle's rhythm: one play every kRepeatInterval s, each kRepeatPitchStep higher.
  static constexpr float kRepeatInterval = 0.1f;
  static constexpr float kRepeatPitchStep = 0.01f;
  /// The coin jingle of the reward screens: "GetCoin" from 0.3 s after the pay-out for 1.25 s.
  static constexpr const char* kCoinJingle = "GetCoin";
  static constexpr float kCoinJingleDelay = 0.3f;
  static constexpr float kCoinJingleSeconds = 1.25f;

  /// The sound table; a later sound with the same id replaces an earlier one.
  explicit SelvarinAudioManager(std::vector<Sound> sounds);

  /// The manager of this process, or null.
  static SelvarinAudioManager* GetInstance();

  /// Starts every source of the sound that is not playing; pitch > 0 sets the pitch first.
  void PlaySound(std::string_view key, float pitch = 0);
  /// After `delay` s, plays the sources in turn every 0.1 s, each 0.01 higher, for `timeToPlay` s.
  void PlayRepeatedSound(std::string_view key, float delay, float timeToPlay);
  /// Plays key1, key2, ... keyN in turn, one per call, then key1 again.
  void PlaySoundInOrder(std::string_view key, int maxIndex, float pitch = 0);
  /// Moves every source under `parent` (keeping where it is in the world) and starts it.
  void PlaySoundAndReParent(std::string_view key, Platform::Transform& parent);
  /// Plays key1 now and key2 `delay` s later.
  void PlayMultipleSoundWithDelay(std::string_view key1, float delay, std::string_view key2);
  void ChangeSoundPitch(std::string_view key, float pitch);
  void StopSound(std::string_view key);
  /// Fades the sound out over 2 s, stops it and puts its volume back to 1.
  void StopSoundSlowly(std::string_view key);

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  Sound* Find(std::string_view key);
  Platform::Sequence Jingle(Sound* sound, float delay, float timeToPlay);
  Platform::Sequence Fade(Sound* sound);
  Platform::Sequence PlayLater(float delay, std::string key);

  std::vector<Sound> sounds;
  std::unordered_map<std::string, Sound*> _soundsDictionary;
  std::unordered_map<std::string, int> _soundsIndexDictionary;
};

}  // namespace SelvarinKit::Audio
