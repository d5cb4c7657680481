/*
 * Two coroutines carry the game from its loading scene to a menu that accepts a start, and from
 * there into a run. The second awaits the first, so a caller awaits just the one that ends where
 * it needs to be.
 */
#include "content/race/StagedRun.h"

#include "characters/CharacterGameLogic.h"
#include "characters/InputController.h"
#include "content/scenes/LoadingScene.h"
#include "core/GameState.h"
#include "managers/SelvarinGameManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/services/ConsentDialog.h"
#include "platform/services/Services.h"

namespace Content {

namespace {

using Selvarin::Game::Managers::SelvarinGameManager;

bool InMenu() { return SelvarinGameManager::GetInstance() && Selvarin::Game::Managers::GameState::IsRightPlaceToStartGame(); }

}  // namespace

Platform::Sequence BootIntoMenu() {
  Platform::Engine::Current().Scenes().Load(kLoadingScene);
  auto& consent = Platform::Services::Consent();
  // Either condition ends the wait, as a boot that shows no dialog goes straight to the menu.
  co_await Platform::Until([&consent] { return InMenu() || consent.IsShowing(); });
  if (consent.IsShowing()) consent.Close();  // what its Accept does
  co_await Platform::Until(InMenu);
}

Platform::Sequence BootIntoARun() {
  co_await BootIntoMenu();
  // InMenu has just held, so the manager instance exists here.
  SelvarinGameManager::GetInstance()->RealPlayer->InputController->StartTheGame();
}

}  // namespace Content
