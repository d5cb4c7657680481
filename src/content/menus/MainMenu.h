#pragma once
// The level scene's main menu and coin counters, and the wiring to the canvas manager.
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"

namespace Selvarin::Game::UI {
class GameCanvasManager;
}  // namespace Selvarin::Game::UI
namespace SelvarinKit::Menu {
class CurrentCoinsController;
}

namespace Content {

/// A coin counter pill at the top left of `parent`.
SelvarinKit::Menu::CurrentCoinsController& CreateCoinCounter(Platform::Transform& parent, const char* name);
/// Builds the main menu over the level and hands its parts and buttons to `manager`.
void BuildMainMenu(Platform::Scene& scene, Selvarin::Game::UI::GameCanvasManager& manager);

}  // namespace Content
