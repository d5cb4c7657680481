#pragma once
// The run-time record of one racer, and the colour identity that decides what it may collect.
#include <memory>
#include <optional>
#include <string>

#include "persistence/Tables.h"
#include "platform/render/Mesh.h"
#include "platform/render/Texture.h"
#include "world/DumbbellColor.h"

namespace Selvarin::Game::Character {

using DumbbellColor = World::DumbbellColor;

struct CharacterInGameData {
  int ID = 0;  // 0 the player, opponents 1, 2, 3 ... in creation order
  std::string Name;
  Character::DumbbellColor DumbbellColor;
  bool IsAi = true;
  std::optional<Database::Tables::AiDifficulty> Difficulty;  // opponents only
  float TurboChance = 0;
  float MoveSpeed = 0;
  int FloorNumber = 0;
  int CollectedItemCount = 0;
  int Level = 1;
  bool IsWin = false;
  int ColorId = -1;
  bool IsOnRewardBridge = false;
  Platform::Color ShownColor{1};  // the palette colour it wears, for the race's standing
};

}  // namespace Selvarin::Game::Character
