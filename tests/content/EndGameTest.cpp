// The end of a run and its rewards, headless through the real scenes: the finish, the end
// dialogs and their widgets, coin boxes and multiplier gates.
#include <fstream>

#include <nlohmann/json.hpp>

#include "analytics/AnalyticsData.h"
#include "characters/ActionController.h"
#include "characters/CharacterGameLogic.h"
#include "content/GameSession.h"
#include "content/world/WorldTemplates.h"
#include "core/EndGameManager.h"
#include "core/GameState.h"
#include "core/SelvarinGameManager.h"
#include "platform/core/Object.h"
#include "platform/core/Templates.h"
#include "world/MultiplierGateController.h"

namespace {

using Platform::PointerAction;
using Selvarin::Game::Managers::SelvarinGameManager;
using Selvarin::Game::World::MultiplierGateController;
using Selvarin::Game::World::MultiplierGateType;

bool StartRace(Testing::GameSession& game) {
  if (!game.WaitForMenu()) return false;
  game.Touch(PointerAction::Down, {0.5f, 0.6f});
  game.RunFrames(2);
  game.Touch(PointerAction::Up, {0.5f, 0.6f});
  game.RunFrames(2);
  return game.Game()->isGameStarted;
}

// A gate on the level's floor, as the floor's generator would place it.
MultiplierGateController& GateAt(Platform::Vec3 at, MultiplierGateType type, int count, bool video) {
  auto& level = SelvarinGameManager::GetInstance()->GetObject().GetScene();
  auto& gate = *Platform::Templates::Instantiate(Platform::Templates::Find(Content::kMultiplierGateTemplate), level, at)
                    .GetComponent<MultiplierGateController>();
  gate.Initialize(video, count, type);
  return gate;
}

TEST(EndGameTest, APlayerRunningIntoAGateGetsItsEffect) {
  Testing::TempDir dir;
  Testing::GameSession game(dir.Path());
  ASSERT_TRUE(StartRace(game));
  auto* player = game.Game()->RealPlayer;
  player->ActionController->ChangeCharacterMuscle(14 - player->CharacterInGameData().CollectedItemCount);
  game.RunFrames(2);
  // Right where the player's punch trigger is, in front of it.
  const Platform::Vec3 p = player->ActionController->punchCollider->GetTransform().Position();
  auto& gate = GateAt({p.x, 0.5f, p.z}, MultiplierGateType::Multiply, 3, false);
  game.RunFrames(60);
  EXPECT_TRUE(gate.IsExploding());
  EXPECT_EQ(player->CharacterInGameData().CollectedItemCount, 14 + 28);
}

}  // namespace
