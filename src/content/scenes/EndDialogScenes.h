#pragma once
// The overlay scenes of the end of a run: "LevelCompleteDialog" (the wheel, or on a gem level
// the box coins with the x3 offer, and the offer of a coming gem level), "LooseDialog" and
// "Video Loading Dialog".
#include "platform/ui/RectTransform.h"

namespace Platform {
class Transform;
}
namespace SelvarinKit::Menu {
class RankingBoxController;
}

namespace Content {

inline constexpr const char* kLevelCompleteDialogScene = "LevelCompleteDialog";
inline constexpr const char* kLooseDialogScene = "LooseDialog";
inline constexpr const char* kVideoLoadingDialogScene = "Video Loading Dialog";

/// The wheel's segments, clockwise from the top.
inline constexpr int kWheelSegments[] = {2, 3, 2, 5, 2, 3};

/// Registers the three scenes and the ranking row template.
void RegisterEndDialogScenes();

/// The height of a ranking box whose list shows exactly `rows` rows, none cut in half once the
/// list has come to rest.
float RankingBoxHeight(int rows);
/// The world ranking box with its fixed row for the player, filling `rect` of `parent`.
SelvarinKit::Menu::RankingBoxController& CreateRankingBox(Platform::Transform& parent, const Platform::Ui::RectDef& rect);

}  // namespace Content
