#pragma once
// The start every staged scene shares: the game boots as it always does, the terms are accepted
// as a player accepts them on a fresh data folder, and the run starts with the tap a player would give.
#include "platform/core/Sequence.h"

namespace Content {

/// Loads the loading scene and waits for the menu to take taps, accepting the consent dialog of
/// a fresh data folder on the way.
Platform::Sequence BootIntoMenu();
/// BootIntoMenu, then starts the run; afterwards `SelvarinGameManager::GetInstance()` is the
/// run's manager.
Platform::Sequence BootIntoARun();

}  // namespace Content
