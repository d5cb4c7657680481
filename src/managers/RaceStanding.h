#pragma once
// The race's standing over the run: the player's place among the racers (1st ... 6th) and a bar
// of the level's floors with a marker per racer in its colour, moved as racers reach floors.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Platform::Ui {
class Image;
class RectTransform;
class Text;
}  // namespace Platform::Ui

namespace Selvarin::Game::Managers {

class RaceStanding final : public Platform::Component {
 public:
  Platform::Ref<Platform::Ui::Text> placeText;
  Platform::Ref<Platform::Ui::RectTransform> bar;  // the markers are laid along it

  /// The player's place now, 1 for the leader; 0 before the run has racers.
  int PlayerPlace() const { return _place; }
  /// A racer's marker along the bar, 0 (start) to 1 (finish); -1 for a racer with none.
  float MarkerPosition(int racerId) const;

 protected:
  void OnUpdate() override;

 private:
  struct Marker {
    int racerId;
    Platform::Ref<Platform::Ui::Image> image;
    float position;
  };
  void BuildMarkers();

  std::vector<Marker> _markers;
  int _place = 0;
};

}  // namespace Selvarin::Game::Managers
