#pragma once
// The emoji that pops up over a character's head: one picture per mood id.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/render/Texture.h"

namespace Platform {
class Object;
class ParticleSystem;
}  // namespace Platform

namespace Selvarin::Game::Character {

struct EmojiNames {
  std::string id;
  std::shared_ptr<const Platform::Texture> texture;
};

class Emoji final : public Platform::Component {
 public:
  /// Moves the emoji to `headPlace`; when the id is known shows its picture and plays the effect.
  void ShowEmoji(Platform::Object& headPlace, std::string_view key);

  Platform::Ref<Platform::ParticleSystem> ps;
  std::vector<EmojiNames> emojiNames;

 protected:
  void OnCreate() override;

 private:
  Platform::Vec3 _scale{1};
};

}  // namespace Selvarin::Game::Character
