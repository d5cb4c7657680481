#include "autoplay/AutoPlayer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "autoplay/ScreenReading.h"
#include "characters/CharacterGameLogic.h"
#include "characters/InputController.h"
#include "characters/JoyStickController.h"
#include "content/scenes/EndDialogScenes.h"
#include "content/scenes/LevelScene.h"
#include "core/EndGameManager.h"
#include "core/GameState.h"
#include "core/LevelData.h"
#include "managers/SelvarinGameManager.h"
#include "obstacles/TrapsAndWalls.h"
#include "platform/core/Device.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/services/LocalAdService.h"
#include "platform/services/Services.h"
#include "platform/services/views/AdOverlayCanvas.h"
#include "platform/services/views/ConsentDialogCanvas.h"
#include "platform/services/views/ServiceViews.h"
#include "platform/ui/RectTransform.h"
#include "ui/Dialogs.h"
#include "world/BodyGuard.h"
#include "world/CoinBoxController.h"
#include "world/CollectibleItemController.h"
#include "world/MultiplierGateController.h"

namespace Autoplay {

using Platform::Object;
using Platform::PointerAction;
using Platform::Vec2;
using Platform::Vec3;
using Selvarin::Game::Character::CharacterGameLogic;
using Selvarin::Game::Managers::BridgeEntranceType;
using Selvarin::Game::Managers::GameState;
using Selvarin::Game::Managers::LevelData;
using Selvarin::Game::Managers::SelvarinGameManager;

namespace {

// How the bot plays: a newcomer's habits, not the best play.
constexpr double kTapSeconds = 0.08;         // a finger's down-up
constexpr double kReadScreenSeconds = 1.2;   // looks at a dialog before pressing anything
constexpr double kVideoPatience = 20;        // after a video button, waits this long for the pay-out
constexpr double kNoVideoRest = 120;         // after a video that did not come, takes the plain buttons this long
constexpr float kVideoChance = 0.4f;         // presses a video offer rather than the plain button
constexpr float kChaseRange = 9;             // notices weaker racers this close
constexpr double kChaseSeconds = 3, kChaseRest = 4;
constexpr double kCollectSeconds = 5;        // gives up on a dumbbell it cannot reach
constexpr double kBridgePatience = 45;       // then takes any bridge it can beat
constexpr float kArrived = 1.5f;
constexpr std::string_view kRewardName = "CharacterReward";  // the level-progress reward over the menu

float Distance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Degrees about the vertical axis, 0 along +z (screen up), 90 along +x (screen right).
float HeadingTo(Vec3 from, Vec3 to) {
  return std::atan2(to.x - from.x, to.z - from.z) * 180.0f / 3.14159265f;
}

// The first shown object called `name` in the open scene, or null.
Object* Shown(std::string_view scene, std::string_view name) {
  Platform::Scene* s = OpenScene(scene);
  return s ? FindShownIn(*s, name) : nullptr;
}

}  // namespace

AutoPlayer::FloorArea::FloorArea(const Selvarin::Game::Managers::PlatformDetailData& floor) {
  if (const auto* plane = floor.floor.Get()) {
    known = true;
    bounds = plane->Bounds();
  }
}

// Inside the floor's walkable plane, seen from above, and about its height.
bool AutoPlayer::FloorArea::Holds(Vec3 at) const {
  if (!known) return true;
  const Platform::Bounds& b = bounds;
  return at.x > b.Min().x + 0.5f && at.x < b.Max().x - 0.5f && at.z > b.Min().z + 0.5f && at.z < b.Max().z - 0.5f &&
         std::abs(at.y - b.Max().y) < 6;
}

namespace {
// Where a door or a wall stands across the floor: its trigger's box.
Platform::Bounds TriggerBounds(const Object& o) {
  const auto* trigger = o.GetComponent<Platform::Collider>();
  return trigger ? trigger->Bounds() : Platform::Bounds{o.GetTransform().Position(), Vec3(0.5f)};
}

// Each wall still standing on the floor object, with where its trigger reaches.
template <class Fn>
void ForEachStandingWall(Platform::Transform& floorObject, Fn&& fn) {
  for (Platform::Transform* child : floorObject.Children()) {
    const auto* wall = child->GetObject().GetComponent<Selvarin::Game::Obstacles::BrickingWall>();
    if (!wall || wall->IsDestroying() || !child->GetObject().ActiveInHierarchy()) continue;
    fn(*wall, TriggerBounds(child->GetObject()));
  }
}

Object* ShownUnder(Object* parent, std::string_view name) { return parent ? FindShown(parent->GetTransform(), name) : nullptr; }

// The number a label starts with ("150金币" reads 150), 0 when it has none.
int NumberOn(Object* label) {
  const auto* text = label ? label->GetComponent<Platform::Ui::Text>() : nullptr;
  if (!text) return 0;
  int value = 0;
  for (char c : text->GetText()) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

AutoPlayer::AutoPlayer(Platform::InputSystem& input, uint64_t seed)
    : input_(input), random_(seed ^ 0x6a09e667f3bcc909ull) {
  pending_.reserve(8);
}

double AutoPlayer::Draw(double from, double to) { return std::uniform_real_distribution<double>(from, to)(random_); }

void AutoPlayer::PollInput() {
  const double now = Platform::Time::RealTime();
  // Touches go out in order; a gesture in progress is finished before the next look.
  size_t sent = 0;
  while (sent < pending_.size() && pending_[sent].at <= now) {
    input_.InjectTouch(0, pending_[sent].action, pending_[sent].position);
    ++sent;
  }
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(sent));
  if (!pending_.empty() || now < nextLook_) return;
  nextLook_ = now + Draw(kReactionSeconds * 0.8, kReactionSeconds * 1.2);
  Look(now);
}

void AutoPlayer::Look(double now) {
  if (HandleScreens(now)) return;
  screen_ = nullptr;
  auto* game = SelvarinGameManager::GetInstance();
  const auto* end = Selvarin::Game::Managers::EndGameManager::GetInstance();
  if (!game || (end && end->IsGameFinished())) {
    Release();
    return;
  }
  if (!game->isGameStarted) {
    goal_ = Goal::None;
    plannedFloor_ = -1;
    if (GameState::IsRightPlaceToStartGame()) {
      // The tap to play: on the level, clear of the menu's buttons.
      const auto& facts = Platform::Device::Facts();
      Release();
      Tap(now, {facts.screenWidth * Draw(0.4, 0.6), facts.screenHeight * Draw(0.35, 0.45)});
    }
    return;
  }
  Race(now);
}

bool AutoPlayer::HandleScreens(double now) {
  namespace UI = Selvarin::Game::UI;
  if (auto* consent = Platform::CurrentConsentDialog(); consent && consent->IsVisible()) {
    Release();
    if (auto at = CentreOf(&consent->AcceptButton().GetObject())) Tap(now, *at);
    return true;
  }
  auto& ads = Platform::Services::LocalAds();
  if (ads.IsShowingAd()) {
    Release();
    if (ads.ShowingKind() == Platform::AdKind::Rewarded) videoAsked_ = false;  // it came
    if (!adShowing_) {
      adShowing_ = true;
      adCloseAt_ = now + Draw(1.5, 4);  // an interstitial is closed after a few seconds
    }
    // A rewarded video is watched to its end, or it pays nothing.
    if (ads.ShowingKind() == Platform::AdKind::Interstitial && now > adCloseAt_)
      if (auto* overlay = Platform::CurrentAdOverlay())
        if (auto at = CentreOf(&overlay->CloseButton().GetObject())) Tap(now, *at);
    return true;
  }
  adShowing_ = false;
  if (OpenScene(Content::kVideoLoadingDialogScene)) return true;  // a video is on its way
  if (OpenScene(UI::kWarningDialogScene)) {
    // A warning instead of the video it asked for: no video is to be had for now.
    if (videoAsked_ && now - videoAskedAt_ < kVideoPatience) noVideoUntil_ = now + kNoVideoRest;
    videoAsked_ = false;
    return TapButton(now, UI::kWarningDialogScene, "OkButton") || TapButton(now, UI::kWarningDialogScene, "CloseButton") || true;
  }
  if (OpenScene(UI::kRateUsDialogScene))
    return TapButton(now, UI::kRateUsDialogScene, "ThanksCloseButton") || TapButton(now, UI::kRateUsDialogScene, "CloseButton") || true;
  if (OpenScene(UI::kWeeklyAchievementScene))
    return TapButton(now, UI::kWeeklyAchievementScene, "ClaimButton") ||
           TapButton(now, UI::kWeeklyAchievementScene, "CloseButton") || true;
  if (OpenScene("Shop")) return TapButton(now, "Shop", "CloseButton") || true;
  // The level-progress reward over the menu: a full share is collected, otherwise it is passed by.
  // Looked for at every look, and nearly always in vain: the walk through the level's objects
  // is spared while no object of the name is shown anywhere.
  if (Object* reward = RewardShown() ? Shown(Content::kLevelScene, kRewardName) : nullptr) {
    Release();
    const auto at = VideoWelcome(now) ? CentreOf(ShownUnder(reward, "CollectButton")) : std::nullopt;
    if (at) AskedForVideo(now);
    if (auto next = at ? at : CentreOf(ShownUnder(reward, "ContinueButton"))) Tap(now, *next);
    return true;
  }
  if (OpenScene(Content::kLevelCompleteDialogScene)) {
    if (Object* offer = Shown(Content::kLevelCompleteDialogScene, "Gem Level Dialog"))
      return EndScreen(now, offer, "Play", nullptr, "Skip");
    if (Object* ordinary = Shown(Content::kLevelCompleteDialogScene, "Ordinary Level Complete"))
      return EndScreen(now, ordinary, "Claim", "CoinText", "Continue");
    if (Object* gem = Shown(Content::kLevelCompleteDialogScene, "Gem Level Complete"))
      return EndScreen(now, gem, "X3 Coins", "CoinToGet", "Gem Continue");
    return true;
  }
  if (Platform::Scene* lose = OpenScene(Content::kLooseDialogScene)) {
    Object* root = lose->FindByName("LooseCanvas");
    return root ? EndScreen(now, root, "X3 Coins", "CoinToGet", "Continue") : true;
  }
  return false;
}

const std::vector<Object*>& AutoPlayer::PickedObjects::Of(const Platform::Scene& scene, bool (*picks)(const Object&)) {
  if (scene.Revision() != revision) {
    objects.clear();
    for (const auto& o : scene.Objects())
      if (picks(*o)) objects.push_back(o.get());
    revision = scene.Revision();
  }
  return objects;
}

bool AutoPlayer::RewardShown() {
  const auto& scenes = Platform::Engine::Current().Scenes().Open();
  namedRewards_.resize(scenes.size());
  bool shown = false;
  for (size_t i = 0; i < scenes.size(); ++i)
    for (const Object* o : namedRewards_[i].Of(*scenes[i], [](const Object& o) { return o.Name() == kRewardName; }))
      shown = shown || o->ActiveInHierarchy();
  return shown;
}

bool AutoPlayer::EndScreen(double now, Object* dialog, const char* videoButton, const char* videoCoins,
                           const char* plainButton) {
  Release();
  if (screen_ != dialog) {
    screen_ = dialog;
    screenSince_ = now;
    pressed_ = false;
    wantsVideo_ = Draw(0, 1) < kVideoChance && VideoWelcome(now);
  }
  if (now - screenSince_ < kReadScreenSeconds) return true;
  const bool paying = videoCoins != nullptr;  // a coin screen, not the gem level's offer
  if (pressed_) {
    // The wheel stops under the finger: what it shows after the press is what the video pays.
    if (readClaim_) claim_.coinsShown = NumberOn(ShownUnder(dialog, videoCoins));
    readClaim_ = false;
    if (now - pressedAt_ < kVideoPatience) return true;
  }
  if (wantsVideo_ && !pressed_) {
    if (auto at = CentreOf(ShownUnder(dialog, videoButton))) {
      pressed_ = true;
      pressedAt_ = now;
      AskedForVideo(now);
      if (paying) {
        claim_ = {videoButton, 0};
        readClaim_ = true;
      }
      Tap(now, *at);
      return true;
    }
  }
  // No video, or none came in time: the plain button.
  Object* plain = ShownUnder(dialog, plainButton);
  if (auto at = CentreOf(plain)) {
    if (paying && (!pressed_ || claim_.button != plainButton)) claim_ = {plainButton, NumberOn(ShownUnder(plain, "Text"))};
    pressed_ = true;
    readClaim_ = false;
    pressedAt_ = now;
    Tap(now, *at);
  }
  return true;
}

bool AutoPlayer::TapButton(double now, const char* scene, const char* name) {
  Release();
  if (screen_ != OpenScene(scene)) {
    screen_ = OpenScene(scene);
    screenSince_ = now;
  }
  if (now - screenSince_ < kReadScreenSeconds) return true;
  auto at = CentreOf(Shown(scene, name));
  if (!at) return false;
  Tap(now, *at);
  screenSince_ = now;  // gives the screen time to answer before pressing again
  return true;
}

void AutoPlayer::AskedForVideo(double now) {
  videoAsked_ = true;
  videoAskedAt_ = now;
}

void AutoPlayer::Tap(double now, Vec2 point) {
  pending_.push_back({now, PointerAction::Down, point});
  pending_.push_back({now + kTapSeconds, PointerAction::Up, point});
}

void AutoPlayer::Release() {
  if (!fingerDown_) return;
  fingerDown_ = false;
  input_.InjectTouch(0, PointerAction::Up, finger_);
}

void AutoPlayer::Race(double now) {
  auto* game = SelvarinGameManager::GetInstance();
  CharacterGameLogic* player = game->RealPlayer;
  Object* body = player ? player->Character.Get() : nullptr;
  auto* input = player ? player->InputController.Get() : nullptr;
  auto* level = LevelData::GetInstance();
  if (!body || !input || !level) return;
  // Carried over a bridge, knocked down or frozen: the finger comes off the glass.
  if (input->LockInput() || player->IsInMiddle) {
    Release();
    goal_ = Goal::None;
    lastMovedAt_ = now;
    return;
  }
  const auto& me = player->CharacterInGameData();
  const Vec3 here = body->GetTransform().Position();
  const int f = me.FloorNumber;
  if (f < 0 || f >= static_cast<int>(level->platformDetails.size())) return;
  const auto& floor = level->platformDetails[static_cast<size_t>(f)];
  if (f != plannedFloor_) {
    plannedFloor_ = f;
    floorSince_ = now;
    goal_ = Goal::None;
    extraWanted_ = static_cast<int>(Draw(0, 1.5 * level->dumbbellPerLevel));
  }

  // Running into a wall shows as running on the spot.
  const bool running = input->MotorForce() >= 0.1f;
  if (!running || Distance(here, lastPosition_) > 0.4f) {
    lastPosition_ = here;
    lastMovedAt_ = now;
  } else if (now - lastMovedAt_ > 1.5 && goal_ != Goal::Unstick) {
    const float away = static_cast<float>(Draw(0, 6.283));
    goal_ = Goal::Unstick;
    goalUntil_ = now + 0.8;
    goalPoint_ = here + Vec3(std::sin(away) * 10, 0, std::cos(away) * 10);
    lastMovedAt_ = now;
    Platform::Debug::Log("Autoplay: stuck at ({:.1f}, {:.1f}) on floor {}; turning away", here.x, here.z, f);
  }
  prices_.clear();
  closed_.clear();
  if (!game->IsGemLevel()) PriceBridges(floor, *body, me.CollectedItemCount, me.DumbbellColor.ColorId, level->dumbbellPerLevel);
  if (goal_ == Goal::Unstick && now < goalUntil_) {
    Go(now, here, goalPoint_);
    return;
  }

  // The plane's bounds once per look: every object seen is tested against them.
  const FloorArea area(floor);
  LookAround(*body, area, me.Level, level->dumbbellPerLevel, game->IsGemLevel());
  if (!game->IsGemLevel()) {
    if (Object* door = ChooseBridge(now, here, floor, me.CollectedItemCount)) {
      Go(now, here, door->GetTransform().Position());
      return;
    }
    if (const Object* prey = ChooseRacer(now, here, *player)) {
      Go(now, here, prey->GetTransform().Position());
      return;
    }
    CollectiblesOf(floor, area, me.DumbbellColor.ColorId);
  }

  // The best pick for the walk: what it gives over how far it is, now and then the second best.
  if (!candidates_.empty()) {
    auto score = [&](const Candidate& c) { return c.value / (Distance(here, c.at) + 4); };
    const auto kept = std::find_if(candidates_.begin(), candidates_.end(), [&](const auto& c) { return c.target == goalTarget_; });
    if (goal_ == Goal::Collect && kept != candidates_.end() && now < goalUntil_) {
      Go(now, here, kept->at);
      return;
    }
    std::sort(candidates_.begin(), candidates_.end(), [&](const auto& a, const auto& b) { return score(a) > score(b); });
    const size_t pick = candidates_.size() > 1 && Draw(0, 1) < 0.25 ? 1 : 0;
    goal_ = Goal::Collect;
    goalTarget_ = candidates_[pick].target;
    goalUntil_ = now + kCollectSeconds;
    Go(now, here, candidates_[pick].at);
    return;
  }

  // Nothing in sight: stroll about the floor.
  if (goal_ != Goal::Wander || now > goalUntil_ || Distance(here, goalPoint_) < kArrived) {
    const Platform::Bounds b = floor.floor ? floor.floor->Bounds() : Platform::Bounds{here, Vec3(1)};
    goal_ = Goal::Wander;
    goalUntil_ = now + 2.5;
    goalPoint_ = {static_cast<float>(Draw(b.Min().x + 1, b.Max().x - 1)), here.y,
                  static_cast<float>(Draw(b.Min().z + 1, b.Max().z - 5))};
  }
  Go(now, here, goalPoint_);
}

void AutoPlayer::LookAround(Object& body, const FloorArea& floor, int level, int dumbbellPerLevel, bool gemLevel) {
  candidates_.clear();
  hazards_.clear();
  // What an object is comes first: most are none of these, and asking each at every look cost
  // more than all the rest of the look.
  const auto mayBeHazard = [](const Object& o) {
    return o.CompareTag("ItemsBox") || o.CompareTag("MultiplierGate") || o.GetComponent<Selvarin::Game::Obstacles::PunchTrap>();
  };
  for (Object* o : mayBeHazards_.Of(body.GetScene(), mayBeHazard)) {
    if (!o->ActiveInHierarchy()) continue;
    auto spread = [&] {
      const auto* collider = o->GetComponent<Platform::Collider>();
      const Vec3 e = collider ? collider->Bounds().extents : Vec3(1);
      return std::max(e.x, e.z);
    };
    if (gemLevel && o->CompareTag("ItemsBox")) {
      // Where the crate stands, as seen: a box's pivot floats above it, the higher the bigger.
      const auto* collider = o->GetComponent<Platform::Collider>();
      const Vec3 at = collider ? collider->Bounds().center : o->GetTransform().Position();
      if (!floor.Holds(at)) continue;
      if (auto* box = o->GetComponent<Selvarin::Game::World::CoinBoxController>(); box && !box->IsExploding())
        candidates_.push_back({1, box, at});
    } else if (o->CompareTag("MultiplierGate")) {
      const Vec3 at = o->GetTransform().Position();
      if (!floor.Holds(at)) continue;
      auto* gate = o->GetComponent<Selvarin::Game::World::MultiplierGateController>();
      if (!gate || gate->IsExploding()) continue;
      // The label says what it does: "x3", "+5" are worth a walk, "-2", "÷2" are walked round.
      const int gain = Selvarin::Game::World::MultiplierGateController::Reward(gate->type, gate->count, level, dumbbellPerLevel);
      const bool video = gate->advIcon && gate->advIcon->ActiveInHierarchy();
      if (gain > 0 && !video) candidates_.push_back({static_cast<float>(gain), gate, at});
      else if (gain < 0) hazards_.push_back({at, spread() + 1.0f});
    } else if (o->GetComponent<Selvarin::Game::Obstacles::PunchTrap>()) {
      const Vec3 at = o->GetTransform().Position();
      if (floor.Holds(at)) hazards_.push_back({at, spread() + 1.5f});
    }
  }
}

void AutoPlayer::CollectiblesOf(const Selvarin::Game::Managers::PlatformDetailData& floor, const FloorArea& area, int colour) {
  auto consider = [&](const auto& list) {
    for (const auto& record : list) {
      auto* item = record.collectibleItem.Get();
      if (!item || !item->IsActivated() || !item->GetObject().ActiveInHierarchy()) continue;
      const int c = item->DumbbellColor.ColorId;
      if (c != -1 && c != colour) continue;
      const Vec3 at = item->GetTransform().Position();
      // One off the floor (knocked onto a bridge or over the side) is out of reach; one lying on a
      // trap is not worth the blast, nor one before a door it may not go through.
      if (!area.Holds(at)) continue;
      if (std::any_of(hazards_.begin(), hazards_.end(), [&](const Hazard& h) { return Distance(h.at, at) < h.radius; })) continue;
      if (Closed(at)) continue;
      candidates_.push_back({static_cast<float>(std::max(1, item->muscleCount)), item, at});
    }
  };
  consider(floor.collectibleItemsData);
  consider(floor.droppedItems);
}

int AutoPlayer::PriceOf(const Selvarin::Game::Managers::EntranceData& entrance, int count, int colour, int per) {
  Object* door = entrance.placement.Get();
  if (!door || entrance.bridgeEntranceType == BridgeEntranceType::VideoRewardBridge) return -1;
  Platform::Transform* way = door->GetTransform().Parent();
  if (!way) return -1;
  int price = 0;
  guards_.clear();
  way->GetObject().GetComponentsInChildren(guards_, true);
  for (const auto* guard : guards_)
    if (guard->colorId != colour) price += per * guard->levelNeedToDestroy;
  bool open = count > 0 && count >= price;
  // A wall standing across the door is paid on the way in.
  const Platform::Bounds doorway = TriggerBounds(*door);
  if (Platform::Transform* floorObject = way->Parent())
    ForEachStandingWall(*floorObject, [&](const Selvarin::Game::Obstacles::BrickingWall& wall, const Platform::Bounds& across) {
      if (across.Max().x < doorway.Min().x || across.Min().x > doorway.Max().x) return;
      price += 2 * wall.muscleCount;
      open = open && count > wall.muscleCount && count >= price;
    });
  return open ? price : -1;
}

void AutoPlayer::PriceBridges(const Selvarin::Game::Managers::PlatformDetailData& floor, const Object& body, int count,
                              int colour, int dumbbellPerLevel) {
  const auto* collider = body.GetComponent<Platform::Collider>();
  const float reach = (collider ? std::max(collider->Bounds().extents.x, collider->Bounds().extents.z) : 0.5f) + 1.0f;
  for (const auto& entrance : floor.entrances) {
    prices_.push_back(PriceOf(entrance, count, colour, std::max(1, dumbbellPerLevel)));
    Object* door = entrance.placement.Get();
    if (prices_.back() >= 0 || !door) continue;
    // The floor in front of its door, and of a wall across it, is kept clear of.
    Platform::Bounds front = TriggerBounds(*door);
    if (Platform::Transform* floorObject = door->GetTransform().Parent() ? door->GetTransform().Parent()->Parent() : nullptr)
      ForEachStandingWall(*floorObject, [&](const Selvarin::Game::Obstacles::BrickingWall&, const Platform::Bounds& b) {
        if (b.Max().x >= front.Min().x && b.Min().x <= front.Max().x)
          front = Platform::Bounds::FromMinMax(glm::min(front.Min(), b.Min()), glm::max(front.Max(), b.Max()));
      });
    closed_.push_back({front.Min().x - reach, front.Max().x + reach, front.Min().z - reach});
  }
}

bool AutoPlayer::Closed(Vec3 at) const {
  return std::any_of(closed_.begin(), closed_.end(), [&](const Front& c) { return c.Holds(at); });
}

Object* AutoPlayer::ChooseBridge(double now, Vec3 here, const Selvarin::Game::Managers::PlatformDetailData& floor, int count) {
  // A bridge it can beat, by the guard levels and wall numbers on show; the cheapest, then the nearest.
  int best = -1;
  int bestPrice = std::numeric_limits<int>::max();
  float bestDistance = 0;
  for (size_t i = 0; i < floor.entrances.size() && i < prices_.size(); ++i) {
    const int price = prices_[i];
    if (price < 0) continue;
    const float d = Distance(here, floor.entrances[i].placement->GetTransform().Position());
    if (price < bestPrice || (price == bestPrice && d < bestDistance)) {
      best = static_cast<int>(i);
      bestPrice = price;
      bestDistance = d;
    }
  }
  const bool patient = now - floorSince_ < kBridgePatience;
  if (goal_ == Goal::Bridge && bridge_ != best) goal_ = Goal::None;  // it no longer looks beatable
  if (best >= 0 && goal_ != Goal::Bridge && (count >= bestPrice + extraWanted_ || !patient)) {
    goal_ = Goal::Bridge;
    bridge_ = best;
    Platform::Debug::Log("Autoplay: going for bridge {} of floor {} ({} dumbbells for {} units of guards and walls)", best,
                         plannedFloor_, count, bestPrice);
  }
  return goal_ == Goal::Bridge ? floor.entrances[static_cast<size_t>(bridge_)].placement.Get() : nullptr;
}

const Object* AutoPlayer::ChooseRacer(double now, Vec3 here, const CharacterGameLogic& player) {
  // A weaker racer close by: the level over its head is lower than its own.
  auto* game = SelvarinGameManager::GetInstance();
  const auto& me = player.CharacterInGameData();
  auto weaker = [&](const CharacterGameLogic& other) {
    const auto& them = other.CharacterInGameData();
    return &other != &player && other.Character && !other.IsInMiddle && them.FloorNumber == me.FloorNumber &&
           them.Level < me.Level;
  };
  if (goal_ == Goal::Racer) {
    for (const auto& [id, other] : game->AiGameLogics())
      if (other.get() == goalTarget_ && weaker(*other) && now < goalUntil_) return other->Character.Get();
    goal_ = Goal::None;
    chaseCooldownUntil_ = now + kChaseRest;
  }
  if (now < chaseCooldownUntil_) return nullptr;
  const CharacterGameLogic* prey = nullptr;
  float nearest = kChaseRange;
  for (const auto& [id, other] : game->AiGameLogics()) {
    if (!weaker(*other)) continue;
    const float d = Distance(here, other->Character->GetTransform().Position());
    if (d < nearest) {
      nearest = d;
      prey = other.get();
    }
  }
  if (!prey) return nullptr;
  goal_ = Goal::Racer;
  goalTarget_ = prey;
  goalUntil_ = now + kChaseSeconds;
  return prey->Character.Get();
}

void AutoPlayer::Go(double now, Vec3 here, Vec3 target) {
  // Never onto a bridge it cannot pay for: out of the floor before its door at once, no target
  // there, and round it rather than across its corner on the way to the next door.
  for (const Front& c : closed_) {
    if (c.Holds(here)) {
      Steer(now, 180);
      return;
    }
    if (c.Holds(target)) target.z = c.zFrom - 0.5f;
  }
  for (const Front& c : closed_) {
    if (here.z >= c.zFrom || target.z <= c.zFrom) continue;
    const float x = here.x + (target.x - here.x) * (c.zFrom - here.z) / (target.z - here.z);
    if (x > c.xMin && x < c.xMax) target = Vec3(target.x, target.y, c.zFrom - 1.0f);
  }
  // Round the nearest hazard that lies across the way: aim past its side, the side it is on.
  const Vec2 way(target.x - here.x, target.z - here.z);
  const float length = glm::length(way);
  const Hazard* across = nullptr;
  float along = length;
  Vec2 side(0);
  if (length > 0.01f)
    for (const auto& h : hazards_) {
      const Vec2 v(h.at.x - here.x, h.at.z - here.z);
      const Vec2 dir = way / length;
      const float t = glm::dot(v, dir);
      const Vec2 off = v - dir * t;
      if (glm::length(v) < h.radius) {  // already on it: straight out
        Steer(now, HeadingTo(h.at, here));
        return;
      }
      if (t < 0 || t > length + h.radius || glm::length(off) > h.radius || t > along) continue;
      across = &h;
      along = t;
      side = glm::length(off) > 0.01f ? -off / glm::length(off) : Vec2(-dir.y, dir.x);
    }
  if (across) {
    const Vec2 past = Vec2(across->at.x, across->at.z) + side * (across->radius + 1.0f);
    Steer(now, HeadingTo(here, Vec3(past.x, here.y, past.y)));
    return;
  }
  Steer(now, HeadingTo(here, target));
}

void AutoPlayer::Steer(double now, float heading) {
  const auto& facts = Platform::Device::Facts();
  if (!fingerDown_) {
    fingerDown_ = true;
    fingerDownAt_ = now;
    finger_ = {facts.screenWidth * 0.5f, facts.screenHeight * 0.3f};
    input_.InjectTouch(0, PointerAction::Down, finger_);
    return;
  }
  if (now - fingerDownAt_ < 0.2) return;  // a drag this early is not read yet
  auto* joyStick = Selvarin::Game::Character::JoyStickController::GetInstance();
  auto* game = SelvarinGameManager::GetInstance();
  auto* input = game && game->RealPlayer ? game->RealPlayer->InputController.Get() : nullptr;
  if (!input || input->MotorForce() < 0.1f || !joyStick) {
    // The first drag starts the run and puts the joystick under the finger.
    finger_.x += 4;
    input_.InjectTouch(0, PointerAction::Move, finger_);
    return;
  }
  float radius = facts.screenWidth * 0.08f;
  if (const auto* moving = joyStick->movingJoyStick.Get())
    if (const auto* rect = moving->GetComponent<Platform::Ui::RectTransform>())
      radius = std::max(8.0f, rect->ScreenRect().width * 0.4f);
  const float h = heading * 3.14159265f / 180.0f;
  const Vec2 at = joyStick->CurrentPosition() + radius * Vec2(std::sin(h), std::cos(h));
  if (glm::distance(at, finger_) < 1) return;
  finger_ = at;
  input_.InjectTouch(0, PointerAction::Move, finger_);
}

}  // namespace Autoplay
