#pragma once
// A box that gives the player coins when punched: on a gem level the floor's box generator keeps
// filling places with them, and on a coin bridge one stands on every cube.
#include <cstdint>
#include <map>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Templates.h"

namespace Platform {
class Collider;
class Object;
class ParticleSystem;
}  // namespace Platform
namespace Platform::Ui {
class Text;
}

namespace Selvarin::Game::World {

class CoinBoxGenerator;

class CoinBoxController : public Platform::Component {
 public:
  /// Multiplies the pack by `size` (1, 2 or 3) and shows it; a box off the bridges grows with it.
  void SetInsideItemsCount(int size);
  /// Pays the pack out and bursts the box, once, after it has appeared.
  void ExplodeAndCollect();
  int Size() const { return _size; }
  bool IsExploding() const { return _isExploding; }
  bool IsSpawnFinished() const { return _isSpawnFinished; }

  Platform::Ref<CoinBoxGenerator> generator;  // none on a bridge
  int coinPackSize = 10;
  bool isOnBridge = false;
  Platform::TemplateId explodeEffectTemplate;
  std::vector<Platform::Ref<Platform::Object>> objsToHideWhenExploding;
  std::vector<Platform::Ref<Platform::Ui::Text>> labels;
  Platform::Ref<Platform::ParticleSystem> spawnParticleSystem;
  std::vector<Platform::Ref<Platform::Object>> objsToShowAfterSpawn;

 protected:
  void OnCreate() override;

 private:
  Platform::Sequence Appear();
  Platform::Sequence DestroyQueued();

  std::vector<Platform::Ref<Platform::Object>> _objsToDestroy;
  bool _isExploding = false;
  bool _isSpawnFinished = false;
  int _size = 0;
};

/// The gem level's box generator: fills the floor's places with boxes in waves until the run ends.
class CoinBoxGenerator : public Platform::Component {
 public:
  /// Finds the places (every collider here and below) and starts the waves.
  void Generate();
  /// Shuffles the places and returns the first free one, or null when all hold a box.
  Platform::Collider* FindUnUsedCollider();
  /// The box on `place` has burst: the place is free again.
  void ReleaseUsedCollider(const Platform::Collider& place);
  /// Destroys every box made so far.
  void DestroyAll();

  const std::vector<Platform::Ref<Platform::Object>>& CreatedBoxes() const { return _createdBoxes; }
  size_t PlaceCount() const { return _whereToGenerateColliders.size(); }

  Platform::TemplateId boxTemplate;
  int insideItemsCount = 50;
  int generationCount = 3;
  float generationInterval = 1.0f;

 private:
  Platform::Sequence GenerateBoxes();

  std::vector<Platform::Ref<Platform::Collider>> _whereToGenerateColliders;
  std::map<uint32_t, bool> _usedColliders;  // by collider id
  std::vector<Platform::Ref<Platform::Object>> _createdBoxes;
};

}  // namespace Selvarin::Game::World
