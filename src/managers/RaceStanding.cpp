/*
 * Ranks the racers on each update of a started run and shows the result in two ways: the player's
 * place as text, and a marker per racer along a bar. Both rest on Progress, which compares floors
 * first and then z, so the text and the bar follow the same order. The markers are built once the
 * run has started and from then on are just moved.
 */
#include "managers/RaceStanding.h"

#include <algorithm>

#include "characters/CharacterGameLogic.h"
#include "core/LevelData.h"
#include "managers/SelvarinGameManager.h"
#include "platform/core/Object.h"
#include "platform/core/Texts.h"
#include "platform/core/Transform.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiBuilder.h"

namespace Selvarin::Game::Managers {

namespace {

using Platform::TextId;

constexpr TextId kPlaces[] = {TextId::PlaceFirst, TextId::PlaceSecond, TextId::PlaceThird,
                              TextId::PlaceFourth, TextId::PlaceFifth, TextId::PlaceSixth};
constexpr float kMarker = 44;        // canvas units
constexpr float kPlayerMarker = 64;  // the player's own stands out

// How far a racer has come: its floor first (past the last once it has finished), then how far
// up the row of floors it stands.
struct Progress {
  int floor;
  float z;
  bool operator>(const Progress& o) const { return floor != o.floor ? floor > o.floor : z > o.z; }
};

// A winner is put on floor number floors, one past the last index, so it ranks ahead of those
// still on a floor. A racer without a body counts as standing at z 0.
Progress ProgressOf(const Character::CharacterGameLogic& racer, int floors) {
  const auto& data = racer.CharacterInGameData();
  const Platform::Object* body = racer.Character.Get();
  return {data.IsWin ? floors : data.FloorNumber, body ? body->GetTransform().Position().z : 0.0f};
}

}  // namespace

float RaceStanding::MarkerPosition(int racerId) const {
  for (const Marker& m : _markers)
    if (m.racerId == racerId) return m.position;
  return -1;
}

void RaceStanding::BuildMarkers() {
  auto* game = SelvarinGameManager::GetInstance();
  Platform::Ui::RectTransform* along = bar.Get();
  if (!game || !along) return;
  _markers.reserve(game->AiGameLogics().size());
  // The player's marker is made last, so it is drawn over the others.
  for (bool player : {false, true})
    for (const auto& [id, racer] : game->AiGameLogics()) {
      // The pass with player false keeps the AI racers, the pass with true the rest.
      if (!racer || racer->CharacterInGameData().IsAi == player) continue;
      const float side = player ? kPlayerMarker : kMarker;
      Platform::Ui::Image& image = Platform::Ui::CreateImage(
          along->GetTransform(), player ? "PlayerMarker" : "RacerMarker",
          {.anchorMin = {0, 0.5f}, .anchorMax = {0, 0.5f}, .size = {side, side}},
          {.color = racer->CharacterInGameData().ShownColor, .cornerRadius = side / 2, .raycastTarget = false});
      if (player)
        Platform::Ui::CreateImage(image.GetTransform(), "Ring", {.size = {side * 0.45f, side * 0.45f}},
                                  {.color = {1, 1, 1, 1}, .cornerRadius = side * 0.225f, .raycastTarget = false});
      _markers.push_back({id, image, 0});
    }
}

void RaceStanding::OnUpdate() {
  auto* game = SelvarinGameManager::GetInstance();
  const LevelData* layout = LevelData::GetInstance();
  if (!game || !game->isGameStarted || !game->RealPlayer || !layout) return;
  // The list also stays empty while the bar is missing, so building is tried again on the next
  // update until markers exist.
  if (_markers.empty()) BuildMarkers();
  const int floors = std::max(1, static_cast<int>(layout->platformDetails.size()));
  const auto& racers = game->AiGameLogics();
  const Progress mine = ProgressOf(*game->RealPlayer, floors);

  // Racers level with the player do not count as ahead, so a tie gives the player the better
  // place. With two ahead the place is 3; with more than five ahead it stays 6, the last entry of
  // kPlaces.
  int ahead = 0;
  for (const auto& [id, racer] : racers)
    if (racer && racer.get() != game->RealPlayer && ProgressOf(*racer, floors) > mine) ++ahead;
  const int place = std::min(ahead + 1, static_cast<int>(std::size(kPlaces)));
  if (place != _place) {
    _place = place;
    if (auto* text = placeText.Get()) text->SetText(Platform::Tr(kPlaces[place - 1]));
  }

  // Along the bar: each floor a stretch, the racers on it spread in their order up the floor.
  for (Marker& m : _markers) {
    const auto it = racers.find(m.racerId);
    // A racer that has left the map keeps its marker where it last stood.
    if (it == racers.end() || !it->second) continue;
    const Progress p = ProgressOf(*it->second, floors);
    int below = 0, here = 0;
    for (const auto& [id, other] : racers) {
      if (!other) continue;
      const Progress o = ProgressOf(*other, floors);
      if (o.floor != p.floor) continue;
      ++here;
      if (p > o) ++below;
    }
    // The racer counts itself in here, so the fraction stays between 0 and 1 and the marker inside
    // its floor's stretch. With 4 floors, a racer on floor 1 who leads one of the three there gets
    // (1 + 2/4) / 4 = 0.375.
    m.position = p.floor >= floors ? 1.0f : (float(p.floor) + float(below + 1) / float(here + 1)) / float(floors);
    if (auto* image = m.image.Get())
      if (auto* rect = image->GetObject().GetComponent<Platform::Ui::RectTransform>()) rect->SetAnchors({m.position, 0.5f}, {m.position, 0.5f});
  }
}

}  // namespace Selvarin::Game::Managers
