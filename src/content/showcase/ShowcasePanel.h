#pragma once
// The UI panel of the showcase scene: every kind of widget the game uses, with its own strings.
namespace Platform {
class Scene;
}

namespace Content {

/// Builds a screen canvas with a title, "继续" and "不,谢谢!" buttons, a slider, a toggle,
/// a coin counter and a level label into `scene`.
void BuildShowcasePanel(Platform::Scene& scene);

}  // namespace Content
