// Creation rules of the characters: ids, names, colours, heads, suits, stickers, difficulty.
#include <cctype>
#include <map>
#include <set>
#include <string>

#include "CharacterFixture.h"
#include "characters/CharacterLoader.h"
#include "characters/CharacterParts.h"
#include "characters/CharacterState.h"
#include "characters/InputController.h"
#include "persistence/MainDataService.h"
#include "persistence/PlayerDataService.h"
#include "persistence/ShopDataService.h"
#include "platform/anim/Animator.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"

namespace {

using namespace Selvarin::Game::Character;
using namespace Selvarin::Database;
using Testing::CharacterTest;

// A character's ColorId is an index into this list. The list comes back by value, so callers may
// index the temporary.
std::vector<Platform::Color> Palette() { return MainDataService::GetInstance(0).GetGameTheme().characterColors; }

int SelectedColour() { return ShopDataService::GetInstance(0).GetPlayerColor(); }

// Covers the defaults first and a stored name last. The dumbbells start in the same colour as the
// body, and both follow the shop's selection.
TEST_F(CharacterTest, PlayerIsIdZeroNamedYouWhenNoNameIsStored) {
  CharacterGameLogic& player = Creator().CreateRealPlayer({});
  const auto& record = player.CharacterInGameData();
  EXPECT_EQ(record.ID, 0);
  EXPECT_FALSE(record.IsAi);
  EXPECT_EQ(record.Name, "You");
  EXPECT_EQ(record.ColorId, SelectedColour());
  EXPECT_EQ(record.DumbbellColor.ColorId, SelectedColour());
  EXPECT_FLOAT_EQ(record.MoveSpeed, MainDataService::GetInstance(0).GetGameData().moveSpeed);
  EXPECT_EQ(&Creator().GetRealPlayer(), &player);
  EXPECT_TRUE(player.Character->CompareTag("Player"));
  // Level load: head canvas hidden, shop animator disabled, body painted in the palette colour.
  ASSERT_TRUE(player.HeadCanvas);
  EXPECT_FALSE(player.HeadCanvas->ActiveSelf());
  ASSERT_TRUE(player.ShopAnimator);
  EXPECT_FALSE(player.ShopAnimator->Enabled());
  EXPECT_EQ(player.CharacterParts->BodyMaterial(kBodySlot).color, Palette()[static_cast<size_t>(SelectedColour())]);
  // The spawn box: a point inside it at height 0.5, turned to face the camera.
  const Platform::Vec3 at = player.Root->GetTransform().Position();
  EXPECT_NEAR(at.y, 0.5f, 1e-4f);
  EXPECT_LE(std::abs(at.x), 2.0f);
  EXPECT_NEAR(player.Root->GetTransform().EulerAngles().y, 180, 0.01f);

  // Changes only the name and writes the whole record back. The name is looked up at creation, so
  // a second player has to be created to see it.
  auto stored = PlayerDataService::GetInstance(0).GetPlayer();
  stored.name = "Mia";
  PlayerDataService::GetInstance(0).UpdatePlayer(stored);
  EXPECT_EQ(Creator().CreateRealPlayer({}).CharacterInGameData().Name, "Mia");
}

TEST_F(CharacterTest, OpponentsGetIdsInOrderAndColoursNoOtherCharacterWears) {
  Creator().CreateRealPlayer({});
  // The seeds are fixed so that a colour clash can be repeated, and the trace names the seed that
  // failed.
  for (uint64_t seed : {1, 2, 3, 7, 11, 19, 23, 42}) {
    SCOPED_TRACE(seed);
    Platform::Random::Seed(seed);
    // Removes only the opponents. The player stays, so three new ones bring the registry to four
    // in every round and their ids start at 1 again.
    Creator().DestroyAllAis();
    const auto& registry = Creator().CreateAiBlenders({1, 2, 3}, 0);
    ASSERT_EQ(registry.size(), 4u);
    std::set<int> colours;
    for (int id = 0; id <= 3; ++id) {
      const auto& record = Creator().GetBlenderGameLogicById(id).CharacterInGameData();
      EXPECT_EQ(record.ID, id);
      EXPECT_EQ(record.IsAi, id != 0);
      if (id != 0) {
        EXPECT_FALSE(record.Name.empty());
      }
      colours.insert(record.ColorId);
    }
    // A set drops duplicates, so four entries for four characters mean that no two share a colour.
    EXPECT_EQ(colours.size(), 4u) << "every character in a colour of its own";
  }
  RunFrames(1);
  EXPECT_EQ(Creator().Blenders().size(), 4u);
  Creator().DestroyAllAis();
  EXPECT_EQ(Creator().Blenders().size(), 1u);
  EXPECT_NO_THROW(Creator().GetBlenderGameLogicById(0));
  // A removed opponent's id is no longer known, and asking for it throws instead of returning a
  // stale character.
  EXPECT_THROW(Creator().GetBlenderGameLogicById(1), std::out_of_range);
}

// The head location a character wears on its head place, or -1.
int WornHead(const CharacterGameLogic& hub) {
  // Goes by the child's name: "Head21" gives 21, while "Head" and "HeadBand" are passed over
  // because no digit follows. std::stoi stops at the first non-digit, so a suffix after the number
  // does no harm. The cast is needed because std::isdigit is undefined for negative char values.
  for (Platform::Transform* child : hub.CharacterParts->headSpawnLocationHead->GetTransform().Children()) {
    const std::string& name = child->GetObject().Name();
    if (name.size() > 4 && name.starts_with("Head") && std::isdigit(static_cast<unsigned char>(name[4])))
      return std::stoi(name.substr(4));
  }
  return -1;
}

TEST_F(CharacterTest, AHeadWithItsOwnColourIsWornOnlyInThatColour) {
  Creator().CreateRealPlayer({});
  std::map<int, int> headColour;
  // Maps each head location to the colour it demands. A negative value means that the head goes
  // with any colour. If a location occurs more than once, its last entry counts.
  for (const auto& d : Creator().GetRealPlayer().CharacterParts->headDetails) headColour[d.headLocation] = d.characterColorId;
  int worn = 0, wornWithOwnColour = 0;
  // Thirty rounds of five opponents give 150 chances to wear a head, enough to meet both heads
  // with a colour of their own and heads without one.
  for (uint64_t seed = 1; seed <= 30; ++seed) {
    SCOPED_TRACE(seed);
    Platform::Random::Seed(seed);
    Creator().DestroyAllAis();
    Creator().CreateAiBlenders({1, 2, 3, 4, 5}, 0);
    std::set<int> colours;
    for (const auto& [id, hub] : Creator().Blenders()) {
      colours.insert(hub->CharacterInGameData().ColorId);
      const int head = WornHead(*hub);
      // The player's colour has already been counted above, but its head is left out, since it
      // comes from the shop selection and not from the random draw.
      if (id == 0 || head < 0) continue;
      ++worn;
      if (headColour.at(head) >= 0) {
        ++wornWithOwnColour;
        EXPECT_EQ(hub->CharacterInGameData().ColorId, headColour.at(head)) << "head " << head;
      }
    }
    // One player and five opponents, so the rule about heads must not cost the rule that colours
    // are unique.
    EXPECT_EQ(colours.size(), 6u);
    RunFrames(1);
  }
  // These two counts keep the test from passing emptily: without worn heads, the colour check in
  // the loop would never run.
  EXPECT_GT(worn, 20) << "about half the opponents wear a head";
  EXPECT_GT(wornWithOwnColour, 0);
}

// The player takes one colour, so the palette has enough left for all but three of these
// opponents. With a palette of 8 there are 10 opponents, 7 free colours and 11 characters in the
// end. Running out must not throw or leave an opponent uncreated.
TEST_F(CharacterTest, AllColoursTakenStillCreatesTheOpponent) {
  Creator().CreateRealPlayer({});
  const size_t paletteSize = Palette().size();
  std::vector<int> many(paletteSize + 2, 1);
  EXPECT_NO_THROW(Creator().CreateAiBlenders(many, 0));
  EXPECT_EQ(Creator().Blenders().size(), paletteSize + 3);
}

TEST_F(CharacterTest, ASuitPaintsTheBodyWithItsTexturesAndColour) {
  Creator().CreateRealPlayer({});
  // Set on the creator before the character is made, so the suit does not depend on a random draw.
  Creator().headLocation = 21;  // the tiger suit
  // The last argument, 2, is the palette colour asked for. The suit replaces it in the record,
  // while the level-up burst still shows it.
  CharacterGameLogic& tiger = Creator().CreateABlender(1, true, 1, 2);
  const auto& record = tiger.CharacterInGameData();
  const auto& parts = *tiger.CharacterParts;
  const HeadDetail* suit = nullptr;
  for (const auto& d : parts.headDetails)
    if (d.headLocation == 21 && d.useTexture) suit = &d;
  // Stops here if the location has no textured entry, because the checks below read through this
  // pointer.
  ASSERT_NE(suit, nullptr);
  EXPECT_EQ(parts.BodyMaterial(kBodySlot).color, Platform::Color(1));
  EXPECT_EQ(parts.BodyMaterial(kBodySlot).mainTexture, suit->characterTexture);
  EXPECT_EQ(parts.BodyMaterial(kBodySlot).bumpMap, suit->characterNormal);
  EXPECT_EQ(parts.BodyMaterial(kSecondarySlot).color, Platform::Color(0, 0, 0, 1));
  EXPECT_EQ(record.ColorId, suit->characterColorId);
  EXPECT_EQ(record.DumbbellColor.ColorId, suit->characterColorId);
  EXPECT_TRUE(record.DumbbellColor.UseTexture);
  // The level-up burst keeps the palette colour the character was created with.
  EXPECT_EQ(tiger.CharacterLoader->levelUpParticle->startColor, Palette()[2]);
  EXPECT_EQ(tiger.CharacterLoader->levelUpParticle->GetTransform().Parent(), &tiger.Character->GetTransform());
  // Ears on the head, tail at the hips; the model's own hair makes way.
  EXPECT_GT(parts.headSpawnLocationHead->GetTransform().ChildCount(), 0u);
  EXPECT_FALSE(parts.defaultHair->ActiveSelf());
}

// The selection has to be made before the player is created, as creation is when it is read. Items
// are found by their model location, so the test does not depend on shop ids.
TEST_F(CharacterTest, HeadsAndStickersComeFromTheShopSelection) {
  auto& shop = ShopDataService::GetInstance(0);
  for (const auto& item : shop.GetAllShopItems(Tables::ShopItemType::Head))
    if (item.modelLocation == "5") shop.ToggleShopItemSelectStatus(item.id, true);
  for (const auto& item : shop.GetAllShopItems(Tables::ShopItemType::Sticker))
    if (item.modelLocation == "Star") shop.ToggleShopItemSelectStatus(item.id, true);
  CharacterGameLogic& player = Creator().CreateRealPlayer({});
  const auto& parts = *player.CharacterParts;
  EXPECT_FALSE(parts.defaultHair->ActiveSelf()) << "the crown is worn";
  const auto& sticker = parts.BodyMaterial(kStickerSlot);
  // A texture must be present for the colour check to mean anything.
  ASSERT_TRUE(sticker.mainTexture);
  EXPECT_EQ(sticker.color, Platform::Color(1, 1, 1, 1));
  // The crown brings yellow, but only a suit replaces the player's chosen colour.
  EXPECT_EQ(player.CharacterInGameData().ColorId, SelectedColour());
}

// The chance grows by 0.1 for each level above 2: level 2 keeps the base value and level 5 gets
// base + 0.3. The level also serves as the id here, so the two opponents do not collide.
TEST_F(CharacterTest, OpponentTurboChanceFollowsItsDifficulty) {
  Creator().CreateRealPlayer({});
  const float base = MainDataService::GetInstance(0).GetGameData().turboModeChance;
  for (int level : {2, 5}) {
    CharacterGameLogic& ai = Creator().CreateABlender(level, true, level, 1);
    ASSERT_TRUE(ai.CharacterInGameData().Difficulty);
    EXPECT_EQ(ai.CharacterInGameData().Difficulty->level, level);
    EXPECT_NEAR(ai.CharacterInGameData().TurboChance, base + (level - 2) * 0.1f, 1e-5f);
    EXPECT_TRUE(ai.Character->CompareTag("AiBlender"));
  }
}

// 150 is stored as 100 and not rejected. The value also drives the body mesh, where a fattiness of
// 35 becomes a blend shape weight of 35.
TEST_F(CharacterTest, FattinessIsCappedAtFullWeight) {
  CharacterGameLogic& player = Creator().CreateRealPlayer({});
  player.SetFattiness(150);
  EXPECT_FLOAT_EQ(player.GetFattiness(), 100);
  player.SetFattiness(35);
  EXPECT_FLOAT_EQ(player.CharacterParts->bodyMesh->GetBlendShapeWeight(0), 35);
}

// The hammers on the back and those in the hands are separate objects, and switching only shows
// and hides them. Taking the left one hides both on the back, and going back hides the hand again.
TEST_F(CharacterTest, HammersSwapBetweenBackAndHands) {
  CharacterParts& parts = *Creator().CreateRealPlayer({}).CharacterParts;
  ASSERT_TRUE(parts.useHammer);
  auto shown = [](const Platform::Ref<Platform::Object>& o) { return o->ActiveSelf(); };
  EXPECT_TRUE(shown(parts.backHammer1) && shown(parts.backHammer2));
  EXPECT_FALSE(shown(parts.leftHammer) || shown(parts.rightHammer));
  parts.ActivateLeftHammer();
  EXPECT_TRUE(shown(parts.leftHammer));
  EXPECT_FALSE(shown(parts.backHammer1) || shown(parts.backHammer2) || shown(parts.rightHammer));
  parts.ActivateBackHammers();
  EXPECT_TRUE(shown(parts.backHammer1) && shown(parts.backHammer2));
  EXPECT_FALSE(shown(parts.leftHammer));
}

TEST_F(CharacterTest, MissingSpawnBoxesAreReported) {
  // Emptying the list after the fixture has initialised the creator makes the lookup of a spawn
  // box fail during creation.
  Creator().blenderSpawnLocations.clear();
  EXPECT_THROW(Creator().CreateRealPlayer({}), std::out_of_range);
  // The failed creation must not leave a player registered. std::out_of_range derives from
  // std::logic_error, so this check accepts either.
  EXPECT_THROW(Creator().GetRealPlayer(), std::logic_error);
}

// The function returns a reference to the state that is current afterwards, so the checks compare
// addresses. Asking for the present state gives that same state back.
TEST(CharacterState, SwitchesByNameAndHonoursTheFlag) {
  CharacterStates states{{"Idle", {.ID = "Idle"}}, {"Hit", {.ID = "Hit"}}};
  CharacterState& idle = states["Idle"];
  EXPECT_EQ(&ChangeCurrentState(states, idle, "Idle"), &idle);
  EXPECT_EQ(&ChangeCurrentState(states, idle, "Hit"), &states["Hit"]);
  // The flag that counts is the one on the state being left. Idle refuses here, so the result is
  // Idle although "Hit" exists.
  idle.IsTransitionAllowed = false;
  EXPECT_EQ(&ChangeCurrentState(states, idle, "Hit"), &idle);
  // Hit is allowed to be left, so the throw can only come from the unknown name.
  states["Hit"].IsTransitionAllowed = true;
  EXPECT_THROW(ChangeCurrentState(states, states["Hit"], "Jump"), std::out_of_range);
}

}  // namespace
