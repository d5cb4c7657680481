// Steering: the joystick's rules and the input controller, up to a scripted drag that runs the
// player across the floor.
#include <cmath>

#include "CharacterFixture.h"
#include "analytics/RemoteConfigManager.h"
#include "characters/AiController.h"
#include "characters/InputController.h"
#include "characters/JoyStickController.h"
#include "core/EndGameManager.h"
#include "content/characters/CharacterTemplates.h"
#include "core/GameState.h"
#include "platform/anim/Animator.h"
#include "platform/core/Device.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/ui/UiBuilder.h"

namespace {

using namespace Selvarin::Game::Character;
using Platform::Vec2;
using Selvarin::Game::Managers::GameState;
using Selvarin::Game::Managers::GameStateType;
using Testing::CharacterTest;

// Holds what the steering tests share: a joystick widget, a player waiting in the menu, and
// touches by a single finger. The player reports its start through the counter, so a test can tell
// one start from two.
class SteeringTest : public CharacterTest {
 protected:
  // A 720 x 1280 screen makes the 300-unit joystick 200 pixels wide.
  JoyStickController& Widget(JoyStickType type) {
    // Replaces the fixture's 540 x 960 before the canvas is created. Tests that never call this
    // keep the smaller screen, so positions should go through Screen() or be plain pixels chosen
    // for the size in use.
    Platform::Device::MutableFacts().screenWidth = 720;
    Platform::Device::MutableFacts().screenHeight = 1280;
    Platform::Scene& scene = *GetSceneWithCanvas();
    auto& canvas = Platform::Ui::CreateCanvas(scene, "InGameCanvas", {}, Platform::Ui::kStretch);
    JoyStickController& joyStick = Content::CreateJoyStickWidget(canvas.GetTransform());
    joyStick.SetJoyStickType(type);
    return joyStick;
  }
  Platform::Scene* GetSceneWithCanvas() { return &Creator().GetObject().GetScene(); }

  // Despite its name, the player returned has not started yet. It waits in the menu until a tap or
  // StartTheGame() starts it, and the callback then counts the start and moves the game to InGame.
  InputController& StartedPlayer() {
    CharacterGameLogic& player = Creator().CreateRealPlayer([this] {
      ++starts;
      GameState::ChangeGameState(GameStateType::InGame, true);
    });
    GameState::ChangeGameState(GameStateType::InMenu, true);
    return *player.InputController;
  }

  // Always uses finger 0, so a Down, its Moves and its Up form one gesture. Tests run frames
  // afterwards to let the controller see it.
  void Touch(Platform::PointerAction action, Vec2 at) { InputSource().InjectTouch(0, action, at); }

  int starts = 0;
};

// The base keeps 200 / 1.75, about 114 pixels, from the sides, 240 from the bottom and 200 from
// the top. A touch at (0, 0) therefore gives about (114, 240), one at (720, 1280) gives (606,
// 1080), and the centre stays as it is.
TEST_F(SteeringTest, ActivatePlacesTheBaseInsideTheScreen) {
  JoyStickController& joyStick = Widget(JoyStickType::FollowTouch);
  const float w = 200, h = 200;
  const struct {
    Vec2 touch, base;
  } cases[] = {
      {{0, 0}, {w / 1.75f, 1.2f * h}},
      {{720, 1280}, {720 - w / 1.75f, 1280 - h}},
      {{360, 640}, {360, 640}},
  };
  for (const auto& c : cases) {
    const Vec2 base = joyStick.Activate(c.touch);
    EXPECT_NEAR(base.x, c.base.x, 0.5f);
    EXPECT_NEAR(base.y, c.base.y, 0.5f);
    // The returned position and the stored one must agree, since later drags are measured against
    // the stored one.
    EXPECT_EQ(joyStick.CurrentPosition(), base);
  }
  // Just one of the two joysticks is visible at a time: the moving one while active, the static
  // one at rest.
  EXPECT_TRUE(joyStick.movingJoyStick->ActiveSelf());
  EXPECT_FALSE(joyStick.staticJoySticker->ActiveSelf());
  joyStick.MoveToStartPosition();
  EXPECT_FALSE(joyStick.movingJoyStick->ActiveSelf());
  EXPECT_TRUE(joyStick.staticJoySticker->ActiveSelf());
}

// FollowTouch treats each axis by itself with a reach of 100 pixels. A finger at (300, 300) is 60
// away on x, which stays, and 340 away on y, which pulls the base down to 400. For the jump, (700,
// 1200) lies about 655 pixels from the start, more than half of the screen's 1280.
TEST_F(SteeringTest, EachJoystickTypeMovesItsBaseItsOwnWay) {
  const Vec2 start(360, 640);
  const struct {
    JoyStickType type;
    Vec2 finger, base;
  } cases[] = {
      {JoyStickType::FollowTouch, {660, 640}, {560, 640}},        // trails 100 px behind on x
      {JoyStickType::FollowTouch, {300, 300}, {360, 400}},        // and on y
      {JoyStickType::FollowTouch, {400, 680}, {360, 640}},        // within reach: stays
      {JoyStickType::FollowTouchWhenFar, {700, 640}, {360, 640}},  // 340 px away: stays
      {JoyStickType::FollowTouchWhenFar, {700, 1200}, {700, 1200}},  // farther than half the screen: jumps
      {JoyStickType::StaticPosition, {700, 1200}, {360, 640}},
      {JoyStickType::None, {700, 1200}, {360, 640}},
  };
  JoyStickController& joyStick = Widget(JoyStickType::FollowTouch);
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    joyStick.SetJoyStickType(c.type);
    // Puts the base back at the start, so a case does not inherit the position the previous one
    // left.
    joyStick.Activate(start);
    const Vec2 base = joyStick.RefreshJoyStick(c.finger);
    EXPECT_NEAR(base.x, c.base.x, 0.5f);
    EXPECT_NEAR(base.y, c.base.y, 0.5f);
  }
  // The handle follows the finger, at most half the joystick's width from the centre.
  joyStick.SetJoyStickType(JoyStickType::StaticPosition);
  joyStick.Activate(start);
  // The finger is 300 pixels out but the handle stops at 100, half of the 200 pixel width. The
  // next offset, (50, 20), is about 54 long and passes unchanged.
  joyStick.RefreshJoyStick(start + Vec2(300, 0));
  EXPECT_NEAR(joyStick.HandleOffset().x, 100, 0.5f);
  joyStick.RefreshJoyStick(start + Vec2(50, 20));
  EXPECT_NEAR(joyStick.HandleOffset().x, 50, 0.5f);
  EXPECT_NEAR(joyStick.HandleOffset().y, 20, 0.5f);
}

TEST_F(SteeringTest, TheJoystickTypeComesFromTheGameDataOnceRemoteConfigurationIsReady) {
  using SelvarinKit::Analytics::RemoteConfigManager;
  // The flag is static and outlives a test, so it is cleared here and again at the end.
  RemoteConfigManager::ResetReadyFlag();
  JoyStickController& joyStick = Widget(JoyStickType::None);
  joyStick.SetJoyStickType(JoyStickType::None);
  // A wait with the flag down shows that time alone does not set the type. Once the flag is up,
  // the widget notices it by itself within the next 70 frames.
  RunFrames(90);
  EXPECT_EQ(joyStick.Type(), JoyStickType::None);
  joyStick.Show();
  EXPECT_FALSE(joyStick.staticJoySticker->ActiveSelf()) << "no joystick is drawn before the type is known";
  RemoteConfigManager::IsRemoteConfigReady = true;
  RunFrames(70);
  EXPECT_EQ(joyStick.Type(), JoyStickType::FollowTouchWhenFar);
  RemoteConfigManager::ResetReadyFlag();
}

// Headings run clockwise from the top of the screen: right is 90, down 180, left 270. No joystick
// widget is created, so the drag is measured from the point where the touch began.
TEST_F(SteeringTest, HeadingsComeFromTheDragAgainstTheBase) {
  InputController& input = StartedPlayer();
  input.StartTheGame();
  const Vec2 base(300, 500);
  const struct {
    Vec2 drag;
    float heading;
  } cases[] = {{{100, 0}, 90}, {{0, -100}, 180}, {{-100, 0}, 270}, {{0, 100}, 0}};
  for (const auto& c : cases) {
    // Ends the previous case's touch first, so that the 0.15 s hold is counted afresh for every
    // direction.
    input.HandleTouchOrMouse(TouchPhase::End, base);
    input.HandleTouchOrMouse(TouchPhase::Began, base);
    input.HandleTouchOrMouse(TouchPhase::Moved, base + c.drag);
    EXPECT_LT(input.MotorForce(), 0.1f) << "a drag within 0.15 s does not run";
    // Lets the hold time pass. The Moved event that follows is what starts the run, and the one
    // after it repeats the drag to set the heading.
    RunFrames(10);
    input.HandleTouchOrMouse(TouchPhase::Moved, base);
    EXPECT_GT(input.MotorForce(), 0.1f);
    input.HandleTouchOrMouse(TouchPhase::Moved, base + c.drag);
    EXPECT_NEAR(input.Rotation(), c.heading, 0.01f);
  }
  input.HandleTouchOrMouse(TouchPhase::End, base);
  // Lifting the finger stops the run at once, without a frame in between.
  EXPECT_EQ(input.MotorForce(), 0);
  EXPECT_EQ(input.LastTouchPhase(), TouchPhase::None);
}

// The bonus is 3 for each full thirty, by whole division: 29 / 30 is 0, 59 / 30 is 1 and 60 / 30
// is 2, which gives +0, +3 and +6.
TEST_F(SteeringTest, RunningSpeedGrowsEveryThirtyDumbbells) {
  InputController& input = StartedPlayer();
  const float speed = input.CharacterGameLogic()->CharacterInGameData().MoveSpeed;
  for (const auto& [count, expected] : {std::pair{0, speed}, {29, speed}, {59, speed + 3}, {60, speed + 6}}) {
    // The speed is worked out when movement starts, so the run has to be stopped before a new
    // count can show.
    input.StopTheMovement();
    input.CharacterGameLogic()->CharacterInGameData().CollectedItemCount = count;
    input.StartTheMovement();
    EXPECT_FLOAT_EQ(input.MotorForce(), expected) << count;
  }
  // Placed after the speed checks because an ended game blocks every later start.
  Creator().GetObject().AddComponent<Selvarin::Game::Managers::EndGameManager>().EndGame(true);
  input.StopTheMovement();
  input.StartTheMovement();
  EXPECT_EQ(input.MotorForce(), 0) << "nobody starts running after the finish";
}

TEST_F(SteeringTest, ATapStartsTheRunOnlyInTheMenuAndOutsideTheInterface) {
  Widget(JoyStickType::FollowTouch);
  InputController& input = StartedPlayer();
  // A button across the bottom fifth of the screen.
  auto& menu = Platform::Ui::CreateCanvas(Creator().GetObject().GetScene(), "Menu", {.sortOrder = 5}, Platform::Ui::kStretch);
  // The anchors cover the full width and the lowest 0.2 of the height, 256 of 1280 pixels. A tap
  // at 0.1 lands on the button at 128, and one at 0.6 passes above it at 768.
  Platform::Ui::CreateImage(menu.GetTransform(), "PlayButton",
                            {.anchorMin = {0, 0}, .anchorMax = {1, 0.2f}, .pivot = {0.5f, 0.5f}, .size = {0, 0}});
  auto tap = [&](Vec2 at) {
    // Frames run between Down and Up so that the press is seen before it is released.
    Touch(Platform::PointerAction::Down, at);
    RunFrames(2);
    Touch(Platform::PointerAction::Up, at);
    RunFrames(2);
  };
  GameState::ChangeGameState(GameStateType::InShopDialog, true);
  tap(Screen(0.5f, 0.6f));
  EXPECT_EQ(starts, 0) << "not in the menu";
  // The state is right again before the button is tapped, so the interface is the only thing left
  // that can hold the start back.
  GameState::ChangeGameState(GameStateType::InMenu, true);
  tap(Screen(0.5f, 0.1f));
  EXPECT_EQ(starts, 0) << "a tap on the button";
  EXPECT_FALSE(input.IsGameStarted());
  tap(Screen(0.5f, 0.6f));
  EXPECT_EQ(starts, 1);
  EXPECT_TRUE(input.IsGameStarted());
  // By now the callback has moved the game to InGame, and the same tap must not run it again.
  tap(Screen(0.5f, 0.6f));
  EXPECT_EQ(starts, 1) << "the run starts once";
}

TEST_F(SteeringTest, ScriptedDragStartsTheGameAndRunsThePlayerAcrossTheFloor) {
  JoyStickController& joyStick = Widget(JoyStickType::FollowTouch);
  InputController& input = StartedPlayer();
  Platform::Object& body = input.GetObject();
  CharacterGameLogic& player = *input.CharacterGameLogic();
  // A copy, so it keeps the starting point while the body moves.
  const Platform::Vec3 start = body.GetTransform().Position();

  Touch(Platform::PointerAction::Down, Screen(0.5f, 0.4f));
  RunFrames(2);
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(GameState::GetCurrentState(), GameStateType::InGame);
  // The touch has started the game but has not been held for long enough, so the static joystick
  // is still the one shown.
  EXPECT_TRUE(joyStick.staticJoySticker->ActiveSelf());
  RunFrames(15);
  EXPECT_GT(input.MotorForce(), 0.1f) << "holding past 0.15 s runs";
  EXPECT_TRUE(joyStick.movingJoyStick->ActiveSelf());
  // Drag to the right of the base: the player turns to heading 90 and runs along +x.
  for (int step = 1; step <= 10; ++step) {
    // Each step is 0.02 of 720, or 14.4 pixels, 144 in all. The base follows once the finger is
    // more than 100 ahead and ends near x = 404. The height never changes, so the heading stays at
    // 90.
    Touch(Platform::PointerAction::Move, Screen(0.5f + step * 0.02f, 0.4f));
    RunFrames(1);
  }
  EXPECT_NEAR(input.Rotation(), 90, 0.5f);
  RunFrames(120);
  const Platform::Vec3 now = body.GetTransform().Position();
  // The tolerance is wider than for the input's heading, because the body turns towards that
  // heading over several frames.
  EXPECT_NEAR(body.GetTransform().EulerAngles().y, 90, 3.5f);
  EXPECT_GT(now.x - start.x, 5.0f);
  EXPECT_TRUE(player.CharacterModel->GetComponent<Platform::Animator>()->IsInState("Running"));
  EXPECT_TRUE(player.HeadCanvas->ActiveSelf()) << "the head label shows a second into the run";

  Touch(Platform::PointerAction::Up, Screen(0.7f, 0.4f));
  RunFrames(2);
  EXPECT_EQ(input.MotorForce(), 0);
  EXPECT_TRUE(joyStick.staticJoySticker->ActiveSelf());
  EXPECT_FALSE(joyStick.movingJoyStick->ActiveSelf());
  // The force is gone at once, but the body gets some frames to lose its speed. Only x is checked,
  // as the run went along +x.
  RunFrames(30);
  EXPECT_LT(std::abs(body.GetComponent<Platform::RigidBody>()->Velocity().x), 0.01f);
}

TEST_F(SteeringTest, InputIsIgnoredOutsideTheRunAndWhileLocked) {
  JoyStickController& joyStick = Widget(JoyStickType::FollowTouch);
  InputController& input = StartedPlayer();
  Touch(Platform::PointerAction::Down, Screen(0.5f, 0.4f));
  RunFrames(20);
  ASSERT_GT(input.MotorForce(), 0.1f);

  // A held finger counts as lifted when an advertisement opens.
  GameState::ChangeGameState(GameStateType::InAdvertising, true);
  RunFrames(2);
  EXPECT_EQ(input.MotorForce(), 0);
  Touch(Platform::PointerAction::Move, Screen(0.8f, 0.4f));
  RunFrames(20);
  EXPECT_EQ(input.MotorForce(), 0) << "no steering outside the run";

  // The run is allowed again before the lock is set, so the lock alone explains why nothing moves.
  GameState::ChangeGameState(GameStateType::InGame, true);
  input.SetLockInput(true);
  EXPECT_FALSE(joyStick.movingJoyStick->ActiveSelf());
  EXPECT_FALSE(joyStick.staticJoySticker->ActiveSelf());
  Touch(Platform::PointerAction::Move, Screen(0.2f, 0.4f));
  RunFrames(20);
  EXPECT_EQ(input.MotorForce(), 0) << "locked";
  input.SetLockInput(false);
  EXPECT_TRUE(joyStick.staticJoySticker->ActiveSelf());
  // No Up was sent during the whole test, so the finger still counts as held and the run resumes
  // without a new Down.
  RunFrames(20);
  EXPECT_GT(input.MotorForce(), 0.1f);
}

TEST_F(SteeringTest, ToggleMovementsFreezesAndReleases) {
  InputController& input = StartedPlayer();
  CharacterGameLogic& player = *input.CharacterGameLogic();
  // One call does all of it: it marks the player as in the middle, locks input, turns to 45 and
  // disables the collider. The opposite call has to undo the lock and the collider together, or
  // the player would stay stuck or pass through things.
  input.ToggleMovements(true, true, 45, true);
  EXPECT_TRUE(player.IsInMiddle);
  EXPECT_TRUE(input.LockInput());
  EXPECT_FLOAT_EQ(input.Rotation(), 45);
  EXPECT_FALSE(input.GetObject().GetComponent<Platform::Collider>()->Enabled());
  input.ToggleMovements(false, false, 0, true);
  EXPECT_FALSE(player.IsInMiddle);
  EXPECT_FALSE(input.LockInput());
  EXPECT_TRUE(input.GetObject().GetComponent<Platform::Collider>()->Enabled());
}

TEST_F(SteeringTest, AnOpponentTurnsAtFourTenthsOfThePlayersRate) {
  InputController& player = StartedPlayer();
  player.StartTheGame();
  InputController& opponent = *Creator().CreateABlender(1, true, 1, 3).InputController;
  RunFrames(1);
  // Switched off after one frame, so that it cannot overwrite the force and heading set below.
  opponent.CharacterGameLogic()->AiController->Deactivate();  // its own brain holds still
  for (InputController* c : {&player, &opponent}) {
    // Both get the same force and target, which leaves the turning rate as the only difference.
    c->SetMotorForce(0.5f);
    c->SetRotation(90);
  }
  auto heading = [](InputController& c) { return c.GetTransform().EulerAngles().y; };
  const float playerBefore = heading(player), opponentBefore = heading(opponent);
  // Few frames, so that neither reaches heading 90. A character that had arrived would stop
  // turning and spoil the ratio.
  RunFrames(3);
  const float playerTurn = playerBefore - heading(player), opponentTurn = opponentBefore - heading(opponent);
  // Guards the division below. With the opponent at 0.4 of the player's rate, the quotient is 1 /
  // 0.4 = 2.5.
  ASSERT_GT(opponentTurn, 0.1f);
  EXPECT_NEAR(playerTurn / opponentTurn, 2.5f, 0.25f);
}

}  // namespace
