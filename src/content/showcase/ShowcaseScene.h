#pragma once
// The platform showcase, scene "showcase": a lit stage with a character cycling through its
// animations while it grows fatter and thinner, particles, a trail and the UI panel.

namespace Content {

/// Registers the scene "showcase" with the scene manager.
void RegisterShowcaseScene();

}  // namespace Content
