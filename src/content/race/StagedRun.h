#pragma once
// The start every staged scene shares: the game boots as it always does, and the run starts with
// the tap a player would give.
#include "platform/core/Sequence.h"

namespace Content {

/// Loads the loading scene, waits for the menu to take taps, then starts the run; afterwards
/// `SelvarinGameManager::GetInstance()` is the run's manager.
Platform::Sequence BootIntoARun();

}  // namespace Content
