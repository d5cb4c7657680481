// The race's standing on screen through real races headless: the place and the floor markers
// follow the racers through a whole bot race, and the lose dialog names the racer that won.
#include <algorithm>

#include "autoplay/AutoPlayer.h"
#include "characters/CharacterGameLogic.h"
#include "content/GameSession.h"
#include "core/EndGameManager.h"
#include "core/LevelData.h"
#include "managers/EndDialogManagers.h"
#include "managers/RaceStanding.h"
#include "managers/SelvarinGameManager.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/ui/Text.h"

namespace {

using Selvarin::Game::Managers::RaceStanding;

// Scans the objects of every open scene and returns the first RaceStanding component it meets, or
// null when no open scene holds one, so the caller asserts on the result before using it.
RaceStanding* Standing(Testing::GameSession& game) {
  for (const auto& scene : game.Engine().Scenes().Open())
    for (const auto& o : scene->Objects())
      if (auto* s = o->GetComponent<RaceStanding>()) return s;
  return nullptr;
}

TEST(RaceStandingTest, ThePlaceAndTheFloorMarkersFollowTheRacersThroughABotRace) {
  Testing::TempDir dir;
  Testing::GameSession game(dir.Path(), 3);
  Autoplay::AutoPlayer bot(game.Input(), 3);
  game.Engine().AddSystem(bot);
  // Nothing here calls StartRun: the bot, now one of the engine's systems, has to get the race
  // going through the same input a player uses.
  ASSERT_TRUE(game.RunUntil([&] { return game.Game() && game.Game()->isGameStarted; }, 60 * 30));
  RaceStanding* standing = Standing(game);
  ASSERT_NE(standing, nullptr);
  const int floors = static_cast<int>(Selvarin::Game::Managers::LevelData::GetInstance()->platformDetails.size());

  // The extremes start outside the six places that can be shown, so the first check replaces both.
  int checks = 0, bestPlace = 7, worstPlace = 0;
  float furthest = 0;
  const auto* end = Selvarin::Game::Managers::EndGameManager::GetInstance();
  // One check follows every 30 frames, so a race that never ends stops the loop after 2400 checks,
  // or 72000 frames.
  while (end && !end->IsGameFinished() && checks < 2400) {
    game.RunFrames(30);
    auto* g = game.Game();
    // The race can end or its scene can go during those 30 frames, so the manager is fetched again
    // before anything is read. The comma expression assigns `end` first and then tests it for
    // null.
    if (!g || !g->RealPlayer || (end = Selvarin::Game::Managers::EndGameManager::GetInstance(), !end) || end->IsGameFinished()) break;
    ++checks;
    auto progress = [&](const Selvarin::Game::Character::CharacterGameLogic& r) {
      // Pairs compare by floor first and by z only on the same floor: (2, 10.0) is ahead of (1,
      // 40.0). A racer that has won counts as being on floor `floors`, one past the last index,
      // which puts it ahead of everyone still running.
      return std::pair(r.CharacterInGameData().IsWin ? floors : r.CharacterInGameData().FloorNumber,
                       r.Character ? r.Character->GetTransform().Position().z : 0.0f);
    };
    int ahead = 0;
    for (const auto& [id, racer] : g->AiGameLogics()) {
      // The comparison is strict, so a racer exactly level with the player does not push the
      // player down a place.
      if (racer.get() != g->RealPlayer && progress(*racer) > progress(*g->RealPlayer)) ++ahead;
      // Each racer's marker lies in its floor's stretch of the bar.
      const float at = standing->MarkerPosition(id);
      const int floor = racer->CharacterInGameData().FloorNumber;
      // With 4 floors, a racer on floor 1 must have its marker between 0.25 and 0.5 of the bar.
      EXPECT_GE(at, float(floor) / floors) << "racer " << id;
      EXPECT_LE(at, float(floor + 1) / floors) << "racer " << id;
      furthest = std::max(furthest, at);
    }
    EXPECT_EQ(standing->PlayerPlace(), ahead + 1);
    bestPlace = std::min(bestPlace, standing->PlayerPlace());
    worstPlace = std::max(worstPlace, standing->PlayerPlace());
    const Platform::Object* label = nullptr;
    for (const auto& scene : game.Engine().Scenes().Open())
      for (const auto& o : scene->Objects())
        if (o->Name() == "PlaceText") label = o.get();
    ASSERT_NE(label, nullptr);
    static const char* const kShown[] = {"1st", "2nd", "3rd", "4th", "5th", "6th"};
    // Places count from 1 and the array from 0, so place 3 reads kShown[2], "3rd".
    EXPECT_EQ(label->GetComponent<Platform::Ui::Text>()->GetText(), kShown[standing->PlayerPlace() - 1]);
  }
  // Without this, a loop that broke off at once would pass with nothing compared.
  EXPECT_GT(checks, 20) << "the race ran";
  EXPECT_GT(furthest, 1.0f / floors) << "a racer's marker moved on as it reached a floor";
  EXPECT_GE(bestPlace, 1);
  EXPECT_LE(worstPlace, static_cast<int>(game.Game()->AiGameLogics().size()));
  // The bot is declared after the game and so is destroyed before it; it leaves the engine's
  // systems here, while both still exist.
  game.Engine().RemoveSystem(bot);
}

TEST(RaceStandingTest, TheLoseDialogNamesTheRacerThatFinishedFirstInItsColour) {
  Testing::TempDir dir;
  Testing::GameSession game(dir.Path(), 7);
  ASSERT_TRUE(game.StartRun());
  // The player stands at the start line while the opponents race to the finish.
  using Selvarin::Game::Managers::LooseDialogManager;
  ASSERT_TRUE(game.RunUntil([] { return LooseDialogManager::GetInstance() != nullptr; }, 60 * 1500));
  game.RunFrames(2);
  // FirstFinisher is the reference for the rest of the test: the dialog's name, its colour and the
  // camera's target are all compared with this one racer.
  const auto* winner = game.Game()->FirstFinisher();
  ASSERT_NE(winner, nullptr);
  EXPECT_TRUE(winner->CharacterInGameData().IsAi);
  EXPECT_TRUE(winner->CharacterInGameData().IsWin);
  const auto* text = LooseDialogManager::GetInstance()->firstFinisherText.Get();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetText(), winner->CharacterInGameData().Name + " reached the finish first");
  // The camera shows the winner at the finish, not the player left at the start.
  const auto* camera = Platform::FollowCamera::Active();
  ASSERT_NE(camera, nullptr);
  const Platform::Object* followed = camera->follow.Get();
  ASSERT_NE(followed, nullptr);
  // The camera may follow the character itself or an object directly under it; a deeper descendant
  // would fail.
  EXPECT_TRUE(followed == winner->Character.Get() || followed->GetTransform().Parent() == &winner->Character->GetTransform());
  const Platform::Vec4 shown = text->Color(), worn = winner->CharacterInGameData().ShownColor;
  // The name is drawn in the racer's colour moved a quarter of the way to white, so a channel of
  // 0.4 shows as 0.55 and one of 0 as 0.25.
  EXPECT_NEAR(shown.r, worn.r * 0.75f + 0.25f, 0.01f);
  EXPECT_NEAR(shown.g, worn.g * 0.75f + 0.25f, 0.01f);
  EXPECT_NEAR(shown.b, worn.b * 0.75f + 0.25f, 0.01f);
}

}  // namespace
