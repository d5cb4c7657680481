#pragma once
// A character's colour identity. A dumbbell of the same ColorId may be collected by it; -1 is
// the neutral colour of dropped dumbbells that anyone may collect.
#include <memory>

#include "platform/render/Mesh.h"
#include "platform/render/Texture.h"

namespace Selvarin::Game::World {

struct DumbbellColor {
  int ColorId = -1;  // index into the theme's character colours, -1 neutral
  bool UseTexture = false;
  std::shared_ptr<const Platform::Texture> Texture;
  Platform::Color DustColor{1};
};

}  // namespace Selvarin::Game::World
