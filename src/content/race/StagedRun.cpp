#include "content/race/StagedRun.h"

#include "characters/CharacterGameLogic.h"
#include "characters/InputController.h"
#include "content/scenes/LoadingScene.h"
#include "core/GameState.h"
#include "managers/SelvarinGameManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"

namespace Content {

Platform::Sequence BootIntoARun() {
  using Selvarin::Game::Managers::SelvarinGameManager;
  Platform::Engine::Current().Scenes().Load(kLoadingScene);
  co_await Platform::Until([] {
    return SelvarinGameManager::GetInstance() && Selvarin::Game::Managers::GameState::IsRightPlaceToStartGame();
  });
  SelvarinGameManager::GetInstance()->RealPlayer->InputController->StartTheGame();
}

}  // namespace Content
