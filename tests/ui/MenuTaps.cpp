/*
 * Turns taps into touch input for a running game and reads back the metrics it logged. Tap finds
 * an object's centre and hands it to TapAt, which plays the press and release over two frames.
 * MetricsEvents parses the log file and ButtonClicks filters its result.
 */
#include "ui/MenuTaps.h"
#include "platform/core/DiskWriter.h"

#include <fstream>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/ui/RectTransform.h"
#include "platform/core/Device.h"

namespace Testing {

Platform::Object* FindObject(const std::string& name) {
  auto& scenes = Platform::Engine::Current().Scenes();
  // Persistent objects win over a same-named object in an open scene.
  if (auto* found = scenes.Persistent().FindByName(name)) return found;
  for (const auto& scene : scenes.Open())
    if (auto* found = scene->FindByName(name)) return found;
  return nullptr;
}

void TapAt(GameSession& game, Platform::Vec2 screenPoint) {
  const auto& facts = Platform::Device::Facts();
  // Touch takes fractions of the screen with y flipped: on 1080 × 1920, (270, 480) becomes (0.25,
  // 0.75).
  const Platform::Vec2 at{screenPoint.x / facts.screenWidth, 1 - screenPoint.y / facts.screenHeight};
  game.Touch(Platform::PointerAction::Down, at);
  // Without this frame, press and release would land in the same one.
  game.RunFrames(1);
  game.Touch(Platform::PointerAction::Up, at);
  game.RunFrames(1);
}

void Tap(GameSession& game, const Platform::Object& object) {
  const auto* rect = object.GetComponent<Platform::Ui::RectTransform>();
  // A failed ASSERT leaves only this function, so the calling test runs on without the tap.
  ASSERT_NE(rect, nullptr) << object.Name() << " is not on a canvas";
  TapAt(game, rect->ScreenRect().Center());
}

std::vector<nlohmann::json> MetricsEvents(const std::filesystem::path& dataDir) {
  std::vector<nlohmann::json> events;
  Platform::DiskWriter::Shared().Drain();  // the lines are written off the frame thread
  // A missing file gives an empty list, but a malformed line makes parse throw.
  std::ifstream in(dataDir / "analytics" / "metrics.jsonl");
  for (std::string line; std::getline(in, line);) {
    auto json = nlohmann::json::parse(line);
    if (json["kind"] == "event") events.push_back(std::move(json));
  }
  return events;
}

std::vector<std::string> ButtonClicks(const std::filesystem::path& dataDir) {
  std::vector<std::string> names;
  for (const auto& e : MetricsEvents(dataDir))
    if (e["event"] == "button_clicked") names.push_back(e["params"]["button_name"]);
  return names;
}

}  // namespace Testing
