// The view through whole bot races headless, from the menu over the floors and bridges to the
// end cameras of a win and a loss: once it goes from close on a character to high over the
// floor, or back, it stays so for at least a second.
#include "autoplay/AutoPlayer.h"
#include "content/GameSession.h"
#include "content/ViewChanges.h"
#include "core/EndGameManager.h"
#include "characters/CharacterGameLogic.h"
#include "core/LevelData.h"
#include "managers/SelvarinGameManager.h"
#include "world/FinishStageController.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/core/View.h"

namespace {

TEST(CameraViewChangesTest, ABotsWinAndLossNeverJumpBetweenCloseAndHighWithinASecond) {
  Testing::TempDir dir;
  // Seed 27: the bot wins its first race and loses its second while it crosses a bridge.
  Testing::GameSession game(dir.Path(), 27);
  Autoplay::AutoPlayer bot(game.Input(), 27);
  game.Engine().AddSystem(bot);
  Testing::ViewChanges views;
  int races = 0, wins = 0, endFrames = 0, highEndFrames = 0, afterLast = 0, starFrames = 0;
  float starFrom = -1;  // the player's distance from the finish's end position as the star camera came in
  float lowestFeet = 1, highestHead = 0;
  float lowestOnPodium = 1;  // the player's feet under the star camera, from the top of the podium  // the player's extent on screen under the star camera, in screen heights
  bool finished = false;
  // Both races, and the second one's end for as long as its dialog takes to come up.
  for (int frame = 0; frame < 60 * 60 * 5 && afterLast < 120; ++frame) {
    game.RunFrames(1);
    views.Sample();
    const auto* end = Selvarin::Game::Managers::EndGameManager::GetInstance();
    const bool now = end && end->IsGameFinished();
    if (now && !finished) {
      ++races;
      wins += end->IsWin();
    }
    // Once the end camera has eased in, the end of a race is seen close.
    if (now && finished && !Platform::Camera::Main()->IsBlending()) {
      ++endFrames;
      highEndFrames += views.High();
    }
    // The winner arrives at the finish's end position and the close star camera takes over.
    const auto* active = Platform::FollowCamera::Active();
    if (now && end->IsWin() && active && active == end->cameraStarGetting.Get()) {
      if (starFrames++ == 0) {
        const auto* layout = Selvarin::Game::Managers::LevelData::GetInstance();
        const auto* player = Selvarin::Game::Managers::SelvarinGameManager::GetInstance()->RealPlayer;
        starFrom = glm::distance(player->Character->GetTransform().Position(),
                                 layout->finishStageController->endPosition->GetTransform().Position());
      }
      if (starFrames > 30) {  // it has stepped up
        const auto* layout = Selvarin::Game::Managers::LevelData::GetInstance();
        const auto* player = Selvarin::Game::Managers::SelvarinGameManager::GetInstance()->RealPlayer;
        lowestOnPodium = std::min(lowestOnPodium, player->Character->GetTransform().Position().y -
                                                      layout->finishStageController->endPosition->GetTransform().Position().y);
      }
      if (const auto* lens = Platform::Camera::Main(); lens && !lens->IsBlending()) {
        const auto* player = Selvarin::Game::Managers::SelvarinGameManager::GetInstance()->RealPlayer;
        const auto body = player->Character->GetComponent<Platform::Collider>()->Bounds();
        const float height = static_cast<float>(Platform::CurrentView().height);
        lowestFeet = std::min(lowestFeet, lens->WorldToScreenPoint(Platform::Vec3(body.center.x, body.Min().y, body.center.z)).y / height);
        highestHead = std::max(highestHead, lens->WorldToScreenPoint(Platform::Vec3(body.center.x, body.Max().y, body.center.z)).y / height);
      }
    }
    finished = now;
    if (races == 2) ++afterLast;
  }
  game.Engine().RemoveSystem(bot);
  ASSERT_EQ(races, 2);
  EXPECT_EQ(wins, 1) << "a win and a loss";
  EXPECT_GE(views.Changes(), 4) << "close in the menu, high in the run, close at the end, twice";
  EXPECT_GE(views.ShortestHold(), 1.0) << views.Shortest();
  EXPECT_GT(endFrames, 60);
  EXPECT_EQ(highEndFrames, 0) << "frames of the end seen from high";
  EXPECT_FALSE(views.High()) << "the loss seen close, two seconds on";
  EXPECT_GT(starFrames, 60) << "frames of the star camera after the win";
  EXPECT_GE(starFrom, 0);
  EXPECT_LT(starFrom, 2.5f) << "the star camera comes in as the winner reaches the end position";
  // The whole winner in frame: the feet above the banner, the head below the race's standing.
  EXPECT_GT(lowestOnPodium, -0.1f) << "the winner stands on the podium, not in it";
  EXPECT_GT(lowestFeet, 0.08f);
  EXPECT_LT(highestHead, 0.8f);
}

}  // namespace
