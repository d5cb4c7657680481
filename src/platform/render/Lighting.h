#pragma once
// The light of the world: one directional light, sky and ground ambient, fog, blob shadows.
// Scenes set it when they are built.
#include "platform/core/Math.h"

namespace Platform {

struct Lighting {
  Vec3 towardsLight = glm::normalize(Vec3(-0.4f, 1.0f, -0.55f));  // direction to the sun
  Vec3 lightColor{1.0f, 0.96f, 0.9f};
  Vec3 ambientSky{0.55f, 0.62f, 0.75f};
  Vec3 ambientGround{0.35f, 0.3f, 0.3f};
  Vec3 skyTop{0.35f, 0.62f, 0.95f};
  Vec3 skyHorizon{0.78f, 0.9f, 1.0f};
  Vec3 fogColor{0.78f, 0.9f, 1.0f};
  float fogStart = 30;  // distance from the eye where fog begins
  float fogEnd = 120;   // and where it hides everything
  float shadowStrength = 0.45f;  // darkness of the blob shadows, 0..1

  /// The lighting every back end uses this frame.
  static Lighting& Current();
};

}  // namespace Platform
