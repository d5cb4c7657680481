#pragma once
// One dumbbell, lying in a stack on a floor or dropped by a character that was knocked over.
// It owns its look (colour, texture, effect colours, colour mark), its visibility and collider,
// the burst that flies into the collector, and the respawn in a colour of the floor's racers.
#include <array>
#include <limits>
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Templates.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "world/DumbbellColor.h"
#include "world/ColorMarks.h"

namespace Platform {
class MeshRenderer;
class Object;
class ParticleSystem;
class Scene;
class RigidBody;
class SphereCollider;
class TrailRenderer;
}  // namespace Platform

namespace Selvarin::Game::World {

/// Physics layers of dumbbells: not the player's colour, freshly dropped, the player's, neutral.
inline constexpr int kOtherColorLayer = 7;
inline constexpr int kFreshDropLayer = 8;
inline constexpr int kPlayerColorLayer = 9;
inline constexpr int kNeutralLayer = 10;

class CollectibleItemPart;

class CollectibleItemController final : public Platform::Component {
 public:
  /// Stores the opponents' difficulty list; sets the palette every dumbbell shares.
  void Initialize(const std::vector<int>& aiDifficulties, const std::vector<Platform::Color>& colors);
  bool IsActivated() const { return _isActive; }
  /// Collected, and its burst is still on the way to the collector (or the respawn waits).
  bool IsBursting() const { return _burst.IsRunning(); }
  /// Collected by a character: the burst flies to `target` and the dumbbell respawns later.
  void GoToPlayer(Platform::Ref<Platform::Object> target, int changeCount);
  /// Takes the colour (layer, material, dust, trail and mark); `isNeutral` gives the grey look.
  void SetColor(const DumbbellColor& color, bool isNeutral);
  /// A colour drawn from the available ones, not neutral; none available keeps the colour.
  void SetRandomColor();
  void SetAvailableColors(const std::vector<World::DumbbellColor>& colors) { _availableColors.assign(colors.begin(), colors.end()); }
  /// Shows or hides the dumbbell; hidden dumbbells cannot be collected.
  void ToggleMeshRenderers(bool enable);
  const std::vector<int>& AiDifficulties() const { return _aiDifficulties; }
  /// The palette of the running level.
  static const std::vector<Platform::Color>& Palette();
  /// Makes bursts of this template ahead, so collecting costs no allocation while they last;
  /// the copies in `asleep` (from BuildBurstsAsleep) are woken first, and taken from it.
  static void PrewarmBursts(Platform::TemplateId partTemplate, Platform::Scene& scene, int count,
                            std::vector<Platform::Ref<Platform::Object>>& asleep);
  /// Builds `count` bursts asleep while the level loads, for a later PrewarmBursts.
  static void BuildBurstsAsleep(Platform::TemplateId partTemplate, Platform::Scene& scene, int count,
                                std::vector<Platform::Ref<Platform::Object>>& out);
  /// Bursts lying ready in the scenes open now.
  static size_t ReadyBurstCount();

  bool haveSameColor = false;
  int muscleCount = 1;
  Platform::Ref<Platform::MeshRenderer> meshRenderer;
  Platform::Ref<Platform::TrailRenderer> dropBallTrailRenderer;
  Platform::TemplateId partTemplate;
  int floorNumber = 0;
  World::DumbbellColor DumbbellColor;
  float waitBeforeRespawn = 2;
  bool isGemLevel = false;
  bool isDropping = false;
  /// The colour mark drawn on the dumbbell (made when first shown), its shapes by MarkShape,
  /// its material and where it sits on the dumbbell.
  Platform::Ref<Platform::MeshRenderer> markRenderer;
  std::array<std::shared_ptr<const Platform::Mesh>, kMarkShapeCount> markMeshes;
  std::shared_ptr<Platform::Material> markMaterial;
  Platform::Vec3 markPosition{0};
  float markScale = 1;

 protected:
  void OnCreate() override;
  void OnStart() override;

 private:
  Platform::Sequence LerpAndRecreate(Platform::Ref<Platform::Object> target);
  Platform::ParticleSystem* Dust() const;
  void ShowMark(bool neutral);

  std::vector<int> _aiDifficulties;
  bool _isActive = true;
  std::vector<World::DumbbellColor> _availableColors;
  Platform::SequenceHandle _burst;
};

/// One small piece of a dumbbell's burst, flying into the collector. It moves in its own
/// updates (its burst is hidden between collections), so a burst costs no allocation.
class CollectibleItemPart final : public Platform::Component {
 public:
  /// Back to its start, coloured; after a short delay it flies to `target` and shrinks away.
  void StartLerp(Platform::Ref<Platform::Object> target, Platform::Color color);

  Platform::Ref<Platform::TrailRenderer> trailRenderer;
  bool isLerpFinished = false;

 protected:
  void OnCreate() override;
  void OnUpdate() override;

 private:
  enum class Phase { Idle, Waiting, Flying };
  void Finish();

  Phase _phase = Phase::Idle;
  double _flyAt = 0, _t0 = 0;
  Platform::Ref<Platform::Object> _target;
  Platform::Vec3 _destination{0};
  Platform::Vec3 _startPosition{0};
  Platform::Vec3 _startScale{1};
  // The inverse of the parent's world matrix _parentWorld; a NaN one matches no parent at first.
  Platform::Mat4 _parentWorld{std::numeric_limits<float>::quiet_NaN()};
  Platform::Mat4 _worldToParent{1};
  float _trailTime = 0;
  Platform::Ref<Platform::MeshRenderer> _meshRenderer;
  Platform::Ref<Platform::RigidBody> _partBody;
  Platform::Ref<Platform::SphereCollider> _sphereCollider;
};

}  // namespace Selvarin::Game::World
