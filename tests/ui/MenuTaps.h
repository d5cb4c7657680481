#pragma once
// Taps on named parts of the main and test menus, and what the analytics files say afterwards.
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/GameSession.h"
#include "platform/core/Object.h"

namespace Testing {

/// The object called `name` in any open scene (the first found), or null.
Platform::Object* FindObject(const std::string& name);
/// A finger down and up at a point in screen pixels, one frame each.
void TapAt(GameSession& game, Platform::Vec2 screenPoint);
/// A finger tap on the middle of the object's rectangle, as a player would.
void Tap(GameSession& game, const Platform::Object& object);
/// The "event" lines of the metrics file, in order.
std::vector<nlohmann::json> MetricsEvents(const std::filesystem::path& dataDir);
/// The button names of the "button_clicked" events.
std::vector<std::string> ButtonClicks(const std::filesystem::path& dataDir);

}  // namespace Testing
