// A character's looks over its level, its sounds and its animation names, on the real templates.
#include <algorithm>

#include "CharacterFixture.h"
#include "characters/ActionController.h"
#include "characters/AnimatorController.h"
#include "characters/AudioController.h"
#include "characters/CharacterLoader.h"
#include "characters/EffectsController.h"
#include "platform/anim/Animator.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/Object.h"
#include "platform/render/ParticleSystem.h"

namespace {

using namespace Selvarin::Game::Character;

class EffectsTest : public Testing::CharacterTest {
 protected:
  EffectsTest() : racer(Creator().CreateRealPlayer({})) { RunFrames(2); }

  float Scale() const { return racer.Character->GetTransform().LocalScale().x; }
  EffectsController& Effects() { return *racer.EffectsController; }
  float PerLevel() { return racer.ActionController->fattinessIncreasePerLevel; }

  CharacterGameLogic& racer;
};

TEST_F(EffectsTest, LevelsShapeTheBodyUpToTheHighestLevelAndRisesBounce) {
  // A jump without the bounce, the particle or haptics.
  auto* levelUp = racer.CharacterLoader->levelUpParticle.Get();
  Effects().SetLevel(3, false);
  EXPECT_FLOAT_EQ(Scale(), 1 + 3 * 0.15f);
  EXPECT_FLOAT_EQ(racer.GetFattiness(), PerLevel() * 3);
  EXPECT_FALSE(levelUp->IsPlaying());

  // A rise to 20 looks like level 11: it bounces past the target and settles after 0.5 s.
  Effects().SetLevel(20, true);
  EXPECT_TRUE(levelUp->IsPlaying());
  float highest = 0;
  for (int i = 0; i < 40; ++i) {
    RunFrames(1);
    highest = std::max(highest, Scale());
  }
  EXPECT_GT(highest, 1 + 11 * 0.15f + 0.05f) << "the bounce overshoots";
  EXPECT_FLOAT_EQ(Scale(), 1 + 11 * 0.15f);
  EXPECT_FLOAT_EQ(racer.GetFattiness(), std::min(100.0f, PerLevel() * 11));

  // Two rises within 0.5 s: the second starts from the first one's target, not from the screen.
  Effects().SetLevel(1, false);
  Effects().SetLevel(4, true);
  RunFrames(3);
  Effects().SetLevel(6, true);
  RunFrames(1);
  const float startOfSecond = Scale();
  EXPECT_GT(startOfSecond, 1 + 4 * 0.15f - 0.15f) << "no drop back towards level 1";
  RunFrames(40);
  EXPECT_FLOAT_EQ(Scale(), 1 + 6 * 0.15f);
}

TEST_F(EffectsTest, UnknownNamesDoNothingAndTheDefeatWaitsForTheStateToChange) {
  // Absent groups, sounds and emoji: nothing happens, nothing fails.
  Effects().PlayParticle("NoSuchGroup");
  Effects().PlayRandomParticleAndReParent("NoSuchGroup", *racer.Character, Platform::Vec3(0));
  racer.AudioController->PlaySound("NoSuchSound");
  Effects().PlayEmoji("nosuchemoji");
  RunFrames(2);

  // Known sounds play through every source of their id, and stop.
  auto playing = [&](std::string_view id) {
    const Sound* sound = racer.AudioController->Find(id);
    if (!sound || sound->audioSources.empty()) return false;
    return std::all_of(sound->audioSources.begin(), sound->audioSources.end(),
                       [](const auto& source) { return source && source->IsPlaying(); });
  };
  EXPECT_FALSE(playing("Bubble"));
  racer.AudioController->PlaySound("Bubble");
  EXPECT_TRUE(playing("Bubble"));
  // The run's sound goes with the run animation.
  racer.AnimatorController->PlayRun();
  RunFrames(1);
  EXPECT_TRUE(playing("Run"));
  racer.AnimatorController->StopRun();
  RunFrames(1);
  EXPECT_FALSE(playing("Run"));
  racer.AudioController->PlaySound("Punch");
  racer.AudioController->StopSound("Punch");
  EXPECT_FALSE(playing("Punch"));

  auto& animator = *racer.CharacterModel->GetComponent<Platform::Animator>();
  auto& named = *racer.AnimatorController;
  named.PlayAnimation("Defeat");
  RunFrames(10);
  ASSERT_TRUE(named.isPlaying("Defeat"));
  named.PlayLooseGame();  // already in "Defeat": it waits for another state first
  RunFrames(2);
  EXPECT_FALSE(animator.IsTriggerSet("Defeat"));
  named.PlayIdle();
  RunFrames(90);
  EXPECT_TRUE(named.isPlaying("Defeat")) << "fired once the state had left the defeat";
}

}  // namespace
