#pragma once
// What a character's strength looks like: fatter and bigger with each level (with a bounce on
// level-ups), the named particle groups, the emoji over its head, the objects hidden at the end
// of a run, and with colour marks on, its colour's shape on its back and head label.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/render/Mesh.h"
#include "world/ColorMarks.h"

namespace Platform {
class MeshRenderer;
class Object;
class ParticleSystem;
namespace Ui {
class Image;
class Picture;
}  // namespace Ui
}  // namespace Platform

namespace Selvarin::Game::Character {

class CharacterGameLogic;
class Emoji;

/// A named group of effects ("LevelUp", "HitEffect3").
struct Particle {
  std::string id;
  std::vector<Platform::Ref<Platform::ParticleSystem>> particleSystems;
};

/// A shape over time from straight keys (time, value); held flat before the first and after the last.
struct Curve {
  std::vector<Platform::Vec2> keys;
  float Evaluate(float t) const;
};

class EffectsController final : public Platform::Component {
 public:
  /// The level's fattiness and scale (up to the level data's highest level); a rise bounces.
  void SetLevel(int level, bool isLevelUp);
  void SetFattiness(float fattiness, bool bounce);
  void SetScale(float scaleIncrease, bool bounce);
  /// The body's scale: its initial scale plus `scaleIncrease` on every axis.
  void ScaleCharacter(float scaleIncrease);
  /// Plays every effect of the group; an unknown group does nothing.
  void PlayParticle(std::string_view key);
  /// One effect of the group, drawn at random, bursts at the point and stays there.
  void PlayRandomParticleAndReParent(std::string_view key, Platform::Object& instantiatePosition,
                                     Platform::Vec3 extraPos);
  /// Every effect of the group bursts at the point and stays there.
  void PlayParticleAndReParent(std::string_view key, Platform::Object& instantiatePosition, Platform::Vec3 extraPos);
  void PlayEmoji(std::string_view key);
  /// One of the keys, drawn at random.
  void PlayRandomEmoji(std::initializer_list<std::string_view> keys);
  /// A short squash of the body (a gulp when collecting, the recoil of a blow).
  void Squash();
  void HideWinObjects();
  void HideLooseObject();
  /// Shows or hides the colour's mark on the back and the head label, following the setting.
  void RefreshColorMark();
  float CurrentFattiness() const { return _currentFattiness; }
  Platform::Vec3 CurrentScale() const { return _currentScale; }

  std::shared_ptr<Character::CharacterGameLogic> CharacterGameLogic;
  Platform::Vec3 initialScale{1};
  std::vector<Platform::Ref<Platform::Object>> objectsToHideWhenWin, ObjectsToHideWhenLoose;
  std::vector<Particle> particles;
  Platform::Ref<Character::Emoji> emoji;
  Curve fattinessCurve, scaleCharacterCurve;
  Platform::Ref<Platform::MeshRenderer> backMark;
  Platform::Ref<Platform::Ui::Image> headMark;
  std::array<std::shared_ptr<const Platform::Mesh>, World::kMarkShapeCount> markMeshes;
  std::array<std::shared_ptr<Platform::Ui::Picture>, World::kMarkShapeCount> markPictures;

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnLateUpdate() override;

 private:
  const Particle* Group(std::string_view key) const;
  Platform::Sequence FattinessBounce(float start, float target);
  Platform::Sequence ScaleBounce(float start, float target);
  Platform::Sequence BurstAt(const Particle* group, Platform::Vec3 at, bool randomOne);

  std::vector<const Particle*> _particlesDictionary;  // sorted by id
  Platform::SequenceHandle _fattinessAnimation, _scaleAnimation;
  double _squashStart = -1;  // game time of the running squash, -1 none
  float _currentFattiness = 0;
  Platform::Vec3 _currentScale{1};
};

}  // namespace Selvarin::Game::Character
