/*
 * Hangs the emoji under a given head, resets its place and the scale saved at creation, then gives
 * the particle material the texture of the first entry whose id matches; an unknown key plays
 * nothing.
 */
#include "characters/Emoji.h"

#include "platform/core/Object.h"
#include "platform/render/ParticleSystem.h"

namespace Selvarin::Game::Character {

void Emoji::OnCreate() { _scale = GetTransform().LocalScale(); }

void Emoji::ShowEmoji(Platform::Object& headPlace, std::string_view key) {
  Platform::Transform& t = GetTransform();
  t.SetParent(&headPlace.GetTransform(), false);
  t.SetLocalPosition(Platform::Vec3(0));
  t.SetLocalScale(_scale);
  for (const EmojiNames& e : emojiNames) {
    if (e.id != key) continue;
    if (auto* effect = ps.Get()) {
      if (effect->material) effect->material->mainTexture = e.texture;
      effect->Play();
    }
    return;
  }
}

}  // namespace Selvarin::Game::Character
