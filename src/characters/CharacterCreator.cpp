/*
 * Builds each racer from a template, wires the parts of its scene object into one shared
 * CharacterGameLogic hub and files that hub under its ID. Initialize has to run first, since
 * creation reads the game data it stores, and the player has to exist before opponents, whose
 * heads are picked from the player's list. Both creation routes end in CreateABlender. The
 * registry and a separate player pointer share ownership of the player's hub, while opponents
 * refer to each other through weak pointers that are rebuilt after the group is created or one is
 * removed.
 */
#include "characters/CharacterCreator.h"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>

#include "characters/AiController.h"
#include "characters/CharacterGameLogic.h"
#include "characters/CharacterLoader.h"
#include "characters/CharacterParts.h"
#include "characters/ColliderVolume.h"
#include "characters/EffectsController.h"
#include "characters/InputController.h"
#include "persistence/MainDataService.h"
#include "persistence/PlayerDataService.h"
#include "persistence/ShopDataService.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Canvas.h"
#include "util/GameUtility.h"
#include "platform/core/Texts.h"

namespace Selvarin::Game::Character {

using Platform::Object;
namespace Utility = SelvarinKit::Utility::GameUtility;

// The game data is kept as a copy, so later changes to it reach new characters only after another
// call.
void CharacterCreator::Initialize(float moveSpeed) {
  _moveSpeed = moveSpeed;
  _gameData = Database::MainDataService::GetInstance(0).GetGameData();
}

// Difficulty 0 is a filler here, because CreateABlender looks at the difficulty for opponents
// only.
CharacterGameLogic& CharacterCreator::CreateRealPlayer(std::function<void()> onGameStart) {
  CharacterGameLogic& player = CreateABlender(0, false, 0, Database::ShopDataService::GetInstance(0).GetPlayerColor());
  if (auto* input = player.InputController.Get()) input->OnGameStart = std::move(onGameStart);
  return player;
}

// Throws if the palette is empty or no character has ID 0.
const CharacterCreator::Registry& CharacterCreator::CreateAiBlenders(const std::vector<int>& aiDifficulties,
                                                                     int /*charactersToOpen*/) {
  const auto palette = Database::MainDataService::GetInstance(0).GetGameTheme().characterColors;
  if (palette.empty()) throw std::out_of_range("The theme has no character colours");
  const int paletteSize = static_cast<int>(palette.size());
  const auto& headDetails = GetBlenderGameLogicById(0).CharacterParts->headDetails;
  int id = 1;
  for (int difficulty : aiDifficulties) {
    // Rebuilt for every opponent, so the colours of those created a moment ago in this same loop
    // count as taken too.
    std::set<int> used;
    for (const auto& [key, hub] : _blendersGameLogic) used.insert(hub->CharacterInGameData().ColorId);
    int colour = Platform::Random::Range(0, paletteSize);
    // Half of the opponents get a head, numbered 1 to 26: the upper bound of Range is exclusive,
    // which the index draws in this file also rely on. The choice goes into the member because
    // CreateABlender reads it from there.
    headLocation = Utility::ShouldDoSomethingWithChanceOf(0.5f) ? Platform::Random::Range(1, 27) : -1;
    if (headLocation != -1) {
      for (const HeadDetail& d : headDetails) {
        if (d.headLocation != headLocation) continue;
        if (d.characterColorId == -1) {
          colour = -1;  // the head goes with any colour
          break;
        }
        // A head tied to a colour already worn is given up, and the block below then draws a free
        // colour for a headless opponent. If the colour is free, the opponent takes it along with
        // the head.
        if (used.contains(d.characterColorId)) headLocation = -1;
        else colour = d.characterColorId;
      }
    }
    if (headLocation == -1 || colour == -1) {
      // With every colour taken the draw could never end; then colours repeat.
      const bool anyFree = static_cast<int>(std::count_if(used.begin(), used.end(), [&](int c) {
                             return c >= 0 && c < paletteSize;
                           })) < paletteSize;
      do colour = Platform::Random::Range(0, paletteSize);
      while (anyFree && used.contains(colour));
    }
    CreateABlender(id, true, difficulty, colour);
    ++id;
  }
  UpdateAiControllerBlenders();
  return _blendersGameLogic;
}

// Lists are rebuilt from nothing, so removed characters vanish and repeated calls add no
// duplicates. The player goes into RealPlayer and never into otherBlenders, and an opponent is
// left out of its own list by ID.
void CharacterCreator::UpdateAiControllerBlenders() {
  for (const auto& [id, hub] : _blendersGameLogic) {
    auto* ai = hub->AiController.Get();
    if (!ai) continue;
    ai->otherBlenders.clear();
    ai->RealPlayer.reset();
    for (const auto& [otherId, other] : _blendersGameLogic) {
      if (!other->CharacterInGameData().IsAi) ai->RealPlayer = other;
      else if (otherId != id) ai->otherBlenders.push_back(other);
    }
  }
}

// The spawn box, the "Players" parent and the required components are checked by throwing, and
// registration comes last, so a failed creation never leaves a half-built hub in the registry.
CharacterGameLogic& CharacterCreator::CreateABlender(int id, bool isAi, int difficulty, int colorId) {
  if (blenderSpawnLocations.empty()) throw std::out_of_range("The level has no character spawn locations");
  Object* spawn =
      blenderSpawnLocations[static_cast<size_t>(Platform::Random::Range(0, static_cast<int>(blenderSpawnLocations.size())))]
          .Get();
  auto* spawnBox = spawn ? spawn->GetComponent<Platform::Collider>() : nullptr;
  if (!spawnBox) throw std::logic_error("A character spawn location is gone or has no collider");
  Object* players = Platform::Engine::Current().FindWithTag("Players");
  if (!players) throw std::logic_error("The scene has no object tagged \"Players\"");

  Object& root = Utility::CreateCharacterInsideBox(isAi ? aiTemplate : playerTemplate, ColliderVolume(*spawnBox),
                                                   &players->GetTransform());
  std::string name;
  if (isAi) {
    name = Utility::GetRandomName();
  } else {
    name = Database::PlayerDataService::GetInstance(0).GetPlayer().name;
    if (name.empty()) name = Platform::Tr(Platform::TextId::You);
  }

  auto hub = std::make_shared<CharacterGameLogic>();
  hub->Creator = this;
  hub->Root = root;
  if (auto* canvas = root.GetComponentInChildren<Platform::Ui::Canvas>(true)) {
    hub->HeadCanvas = canvas->GetObject();
    if (!isAi) canvas->GetObject().SetActive(false);  // shown a second after the run starts
  }
  auto* input = root.GetComponentInChildren<InputController>(true);
  if (!input) throw std::logic_error("The character template has no InputController");
  hub->InputController = input;
  hub->Character = input->GetObject();
  hub->CharacterLoader = root.GetComponent<CharacterLoader>();
  if (!hub->CharacterLoader) throw std::logic_error("The character template has no CharacterLoader on its root");

  CharacterInGameData record;
  record.IsAi = isAi;
  record.ID = id;
  record.Name = name;
  record.MoveSpeed = _gameData.moveSpeed;
  hub->SetCharacterInGameData(record);
  hub->Initialize(_gameData);

  // The head comes from the member set by the caller, not from a parameter.
  hub->CharacterLoader->LoadCharacter(isAi, colorId, headLocation);
  Platform::Transform& body = hub->Character->GetTransform();
  // Both child levels are checked first, so a body without a grandchild simply leaves
  // CharacterModel unset.
  if (body.ChildCount() > 0 && body.Child(0)->ChildCount() > 0) hub->CharacterModel = body.Child(0)->Child(0)->GetObject();
  hub->Crown = hub->CharacterLoader->crownObject;
  // The look follows the level from the start: a level change alone would leave a fresh level-1
  // racer slimmer than one that fell back to level 1.
  if (auto* effects = hub->EffectsController.Get()) effects->SetLevel(hub->CharacterInGameData().Level, false);

  // Taken by reference so that the writes below land in the hub's own record.
  auto& data = hub->CharacterInGameData();
  if (isAi) {
    data.Difficulty = Database::PlayerDataService::GetInstance(0).GetAiDifficultyDetail(difficulty);
    // Level 2 is the neutral point: level 5 adds 0.3 to the base chance and level 1 takes 0.1 off.
    // Only the top is capped, at 100.
    data.TurboChance = std::min(100.0f, _gameData.turboModeChance + (data.Difficulty->level - 2) * 0.1f);
  } else {
    if (body.ChildCount() > 0)
      if (auto* shop = body.Child(0)->GetObject().GetComponent<Platform::Animator>()) {
        shop->SetEnabled(false);
        hub->ShopAnimator = shop;
      }
    _realPlayer = hub;
  }
  // emplace does nothing when the key exists, so without the erase a reused ID would keep its old
  // hub.
  _blendersGameLogic.erase(id);
  _blendersGameLogic.emplace(id, hub);
  return *hub;
}

CharacterGameLogic& CharacterCreator::GetRealPlayer() const {
  if (!_realPlayer) throw std::logic_error("No player has been created");
  return *_realPlayer;
}

CharacterGameLogic& CharacterCreator::GetBlenderGameLogicById(int id) const {
  auto it = _blendersGameLogic.find(id);
  if (it == _blendersGameLogic.end()) throw std::out_of_range("No character with id " + std::to_string(id));
  return *it->second;
}

// The player's hub survives the clear because _realPlayer also owns it, and it is then filed again
// under its own ID. No relinking is needed, as no opponents remain.
void CharacterCreator::DestroyAllAis() {
  for (const auto& [id, hub] : _blendersGameLogic)
    if (hub->CharacterInGameData().IsAi) Platform::Destroy(hub->Root.Get());
  _blendersGameLogic.clear();
  if (_realPlayer) _blendersGameLogic.emplace(_realPlayer->CharacterInGameData().ID, _realPlayer);
}

// An unknown ID is ignored here, whereas GetBlenderGameLogicById throws. The relinking afterwards
// takes the removed character out of the remaining opponents' lists.
void CharacterCreator::DestroyBlender(int id) {
  auto it = _blendersGameLogic.find(id);
  if (it == _blendersGameLogic.end()) return;
  Platform::Destroy(it->second->Root.Get());
  _blendersGameLogic.erase(it);
  UpdateAiControllerBlenders();
}

// Both owners let go, and the ID is read before the pointer is reset. A second call does nothing.
void CharacterCreator::DestroyPlayer() {
  if (!_realPlayer) return;
  Platform::Destroy(_realPlayer->Root.Get());
  _blendersGameLogic.erase(_realPlayer->CharacterInGameData().ID);
  _realPlayer.reset();
}

}  // namespace Selvarin::Game::Character
