/*
 * Drives the game through a fixed list of screens, takes a picture of each and writes what was
 * seen to tour.json. PollInput sends the touches that are due, then hands the current step to
 * Work; when a screen's steps are all done it requests the picture, which FrameEnd checks and
 * records before NextScreen moves on. A step that fails or runs out of time goes to GiveUp, which
 * lists the screen as missed and carries on with the next one. The screen and step indices, the
 * queued touches and the last look at the screen are shared by these methods. Finish comes last,
 * because it counts the screens not yet done as missed.
 */
#include "autoplay/Tour.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string_view>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "autoplay/ScreenReading.h"
#include "characters/CharacterGameLogic.h"
#include "content/scenes/EndDialogScenes.h"
#include "core/GameState.h"
#include "managers/SelvarinGameManager.h"
#include "obstacles/BodyGuard.h"
#include "persistence/AnalyticsDataService.h"
#include "persistence/PlayerDataService.h"
#include "platform/core/Device.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/View.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Renderer.h"
#include "platform/services/LocalAdService.h"
#include "platform/services/Services.h"
#include "platform/services/views/AdOverlayCanvas.h"
#include "platform/services/views/ConsentDialogCanvas.h"
#include "platform/services/views/ServiceViews.h"
#include "platform/ui/LabelKeepOut.h"
#include "platform/ui/RectTransform.h"
#include "ui/Dialogs.h"
#include "ui/ShopController.h"

namespace Autoplay {

using Platform::Object;
using Platform::PointerAction;
using Platform::Vec2;
using Selvarin::Game::Managers::GameState;
using Selvarin::Game::Managers::SelvarinGameManager;
using Do = TourStep::Do;

namespace {

namespace UI = Selvarin::Game::UI;
constexpr const char* kLevelComplete = Content::kLevelCompleteDialogScene;
constexpr const char* kLoose = Content::kLooseDialogScene;
// The parent is named as well, so that another Continue button in the same scene is not taken for
// this one.
constexpr const char* kWin = "Ordinary Level Complete/Continue";

constexpr double kTapSeconds = 0.08;    // a finger's down-up
constexpr double kLookSeconds = 0.1;    // how often the tour looks at the screen
constexpr double kRaceSeconds = 1500;   // the most a race step may take, lost races included
constexpr auto kHeartbeat = std::chrono::milliseconds(100);  // the window is redrawn this often between pictures

TourStep Tap(const char* scene, const char* object) { return {.what = Do::Tap, .scene = scene, .object = object}; }
TourStep Dismiss(const char* scene, const char* object) { return {.what = Do::Dismiss, .scene = scene, .object = object}; }
// With seconds left at 0 the step gets the default kStepPatience in PollInput.
TourStep Until(const char* scene, const char* object, double seconds = 0) {
  return {.what = Do::Until, .scene = scene, .object = object, .seconds = seconds};
}
TourStep Wait(double seconds) { return {.what = Do::Wait, .seconds = seconds}; }
// count serves as a flag here: 1 makes Work hold the step until the game manager noted when the
// step began is gone, so the old level cannot pass for the new menu.
TourStep Menu(bool fresh = false) { return {.what = Do::Menu, .count = fresh ? 1 : 0}; }
TourStep Play(double seconds) { return {.what = Do::Play, .seconds = seconds}; }
// count carries the win streak the step must reach, and seconds limits the whole step, not a
// single race.
TourStep PlayToWin(int streak) { return {.what = Do::PlayToWin, .seconds = kRaceSeconds, .count = streak}; }
TourStep Just(Do what, double seconds = 0) { return {.what = what, .seconds = seconds}; }
TourStep Type(const char* text) { return {.what = Do::Type, .text = text}; }
TourStep PlayUntil(const char* scene, const char* object, double seconds) {
  return {.what = Do::PlayUntil, .scene = scene, .object = object, .seconds = seconds};
}

// The level-progress reward over the main menu, with its continue button, and the ranking box.
constexpr const char* kCharacterReward = "CharacterReward";
constexpr const char* kCharacterRewardContinue = "CharacterReward/ContinueButton";
constexpr const char* kRankingBox = "Ranking Box";

// What may open over a fresh menu before it takes taps, and the button a player closes it with.
constexpr std::pair<const char*, const char*> kMenuPopUps[] = {{nullptr, kCharacterRewardContinue},
                                                               {UI::kRateUsDialogScene, "CloseButton"}};

// The first shown object at `path` ("a/b": a shown b under a shown a) in `scene`, or in any open
// scene when it is null.
Object* Shown(const char* scene, std::string_view path) {
  // Each part of a path may match at any depth below the part before it. For "LevelRow/Field" the
  // slash is at 8, so "LevelRow" is looked up first and "Field" is then searched for under it.
  // Only the first match of the first part is searched, even if another object of that name holds
  // the wanted child.
  const size_t slash = path.find('/');
  const std::string_view first = path.substr(0, slash);
  Object* found = nullptr;
  auto& scenes = Platform::Engine::Current().Scenes();
  if (scene) {
    if (Platform::Scene* s = scenes.Find(scene)) found = FindShownIn(*s, first);
  } else {
    for (const auto& s : scenes.Open())
      if ((found = FindShownIn(*s, first))) break;
    // The persistent scene comes last, so a match in an ordinary open scene wins.
    if (!found) found = FindShownIn(scenes.Persistent(), first);
  }
  while (found && slash != std::string_view::npos) {
    path = path.substr(slash + 1);
    const size_t next = path.find('/');
    found = FindShown(found->GetTransform(), path.substr(0, next));
    if (next == std::string_view::npos) break;
  }
  return found;
}

// The number counts from 1 and has two digits, so sorting the files by name gives the tour's
// order: screen 0 becomes "01-consent.png".
std::string FileOf(size_t screen) { return fmt::format("{:02}-{}.png", screen + 1, TourScreens()[screen].name); }

// The manager's state alone is not enough: the menu's canvas must also be shown, or a tap meant
// for the menu would have nothing to land on.
bool InMenu() {
  auto* game = SelvarinGameManager::GetInstance();
  return game && !game->isGameStarted && GameState::IsRightPlaceToStartGame() && Shown(nullptr, "MainMenuCanvas");
}

bool EndDialogOpen() { return OpenScene(kLevelComplete) || OpenScene(kLoose); }

// The player rides a bridge and a guard beside it is busy with a racer.
bool FightingOnABridge() {
  auto* game = SelvarinGameManager::GetInstance();
  auto* player = game ? game->RealPlayer : nullptr;
  if (!player || !player->IsInMiddle || !player->Character) return false;
  const Platform::Vec3 here = player->Character->GetTransform().Position();
  // Guards are looked for in the scene the player's body is in, and one counts only while it is
  // hitting and less than 6 units away, so a fight elsewhere in the level does not end the step.
  for (const auto& o : player->Character->GetScene().Objects()) {
    auto* guard = o->GetComponent<Selvarin::Game::Obstacles::BodyGuard>();
    if (guard && guard->IsHitting() && glm::distance(o->GetTransform().Position(), here) < 6) return true;
  }
  return false;
}

// A coin card of the open shop tab, on screen, that the player cannot pay for.
Object* UnaffordableCard() {
  Platform::Scene* shop = OpenScene("Shop");
  if (!shop) return nullptr;
  const int coins = Selvarin::Database::PlayerDataService::GetInstance(0).GetPlayer().coin;
  const float height = static_cast<float>(Platform::Device::Facts().screenHeight);
  for (const auto& o : shop->Objects()) {
    const auto* card = o->GetComponent<UI::ShopItemController>();
    if (!card || !o->ActiveInHierarchy() || card->IsBought() || card->IsLocked()) continue;
    const auto& item = card->Item();
    // The price must be above the player's coins, as an equal price can be paid: with 100 coins a
    // card at 100 is passed over and one at 101 is taken.
    if (item.priceType != Selvarin::Database::Tables::PriceType::Coin || item.price <= coins) continue;
    const auto at = CentreOf(o.get());
    // The shop may hold cards above or below the visible part; a tap at their centre would fall
    // outside the screen.
    if (at && at->y > 0 && at->y < height) return o.get();
  }
  return nullptr;
}

}  // namespace

// Gives "zh" at the first character in the Chinese range, whatever came before it, "en" if two
// ASCII letters stand side by side somewhere, and "none" otherwise. So "Lv 3" is "en", while "x3"
// and "120" are "none", because a lone letter is not counted as a word.
const char* TextLanguage(std::string_view text) {
  int letters = 0;
  bool latinWord = false;
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    // Chinese characters and full-width punctuation start at U+2E80: three bytes or more in UTF-8.
    if (c >= 0xE0) {
      // Only the first two bytes are decoded; the low six bits stay 0, which is enough because
      // 0x2E80 is a multiple of 64. The bytes E4 B8 AD give 0x4E00 and count as Chinese, while a
      // dash, E2 80 94, gives 0x2000 and does not. If the text ends after the lead byte, that byte
      // is used again instead of reading past the end.
      const unsigned cp = (c & 0x0Fu) << 12 | (static_cast<unsigned char>(text[i + 1 < text.size() ? i + 1 : i]) & 0x3Fu) << 6;
      if (c >= 0xF0 || cp >= 0x2E80) return "zh";
    }
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    // A digit, a space or an accented letter breaks the run.
    letters = letter ? letters + 1 : 0;
    if (letters >= 2) latinWord = true;
    // The lead byte tells the length of the character, so the loop steps over its remaining bytes.
    i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  }
  return latinWord ? "en" : "none";
}

// The order matters: each screen starts from where the one before it left the game, and its first
// steps usually close what that one opened. Dismiss is used where the thing to close may be
// absent, since it finishes either way. The position in this list also sets the picture's file
// name, so inserting a screen renumbers those after it.
const std::vector<TourScreen>& TourScreens() {
  static const std::vector<TourScreen> screens = {
      // A fresh install asks for consent before anything else.
      {"consent", {Just(Do::Consent)}},
      {"menu", {Just(Do::AcceptConsent), Menu(), Wait(1.5)}},
      {"weekly-gifts", {Menu(), Tap(nullptr, "WeeklyAchievementButton"), Until(UI::kWeeklyAchievementScene, "Gifts"), Wait(0.8)}},
      {"shop-heads",
       {Tap(UI::kWeeklyAchievementScene, "CloseButton"), Menu(), Tap(nullptr, "ShopButton"), Until("Shop", "PageHeads"), Wait(1.2)}},
      {"shop-stickers", {Tap("Shop", "TabStickers"), Wait(1.2)}},
      {"shop-colours", {Tap("Shop", "TabColours"), Wait(1.2)}},
      {"dialog-not-enough-coins", {Just(Do::TapCoinCard), Until(UI::kWarningDialogScene, "OkButton"), Wait(0.6)}},
      {"dialog-warning",
       {Tap(UI::kWarningDialogScene, "OkButton"), Tap("Shop", "CloseButton"), Menu(), Tap(nullptr, "ResetLevelButton"),
        Until(UI::kWarningDialogScene, "AcceptButton"), Wait(0.6)}},
      {"race-start", {Tap(UI::kWarningDialogScene, "CloseButton"), Menu(), Just(Do::TapLevel), Wait(0.8)}},
      // The player stands still at the start line until an opponent reaches the finish.
      {"lose", {Until(kLoose, "Continue", kRaceSeconds), Wait(1.5)}},
      {"race", {Tap(kLoose, "Continue"), Menu(true), Play(14)}},
      {"bridge", {Just(Do::PlayToBridge, kRaceSeconds)}},
      {"win", {PlayToWin(1), Wait(1.5)}},
      {"ranking", {Until(nullptr, kRankingBox, 3), Wait(1)}},
      // The first completed level opens the level-progress reward over the next menu.
      {"level-reward", {Tap(kLevelComplete, kWin), Until(nullptr, kCharacterReward, 20), Wait(2)}},
      // Closing that reward after a second win in a row asks for a rating.
      {"rate-us",
       {Dismiss(nullptr, kCharacterRewardContinue), PlayToWin(2), Tap(kLevelComplete, kWin), Tap(nullptr, kCharacterRewardContinue),
        Until(UI::kRateUsDialogScene, "VoteDialog"), Wait(0.8)}},
      // The menu's level label with its dots, two levels on.
      {"level-number", {Dismiss(UI::kRateUsDialogScene, "CloseButton"), Menu(), Until(nullptr, "GameLevelText", 3), Wait(0.8)}},
      // Level 5 is the boss level before the first gem level.
      {"test-menu",
       {Dismiss(UI::kRateUsDialogScene, "CloseButton"), Menu(), Tap(nullptr, "ShowTestMenu"), Until(nullptr, "TestMenuPanel"),
        Tap(nullptr, "LevelRow/Field"), Type("5"), Wait(0.6)}},
      {"gem-level-offer",
       {Tap(nullptr, "TestMenuAccept"), Menu(true), Tap(nullptr, "StartStrongerButton"), Wait(0.5), PlayToWin(1),
        Tap(kLevelComplete, kWin), Until(kLevelComplete, "Gem Level Dialog", 20), Wait(0.8)}},
      {"gem-level", {Tap(kLevelComplete, "Gem Level Dialog/Play"), Menu(true), Just(Do::TapLevel), Play(8)}},
      {"gem-level-complete", {PlayUntil(kLevelComplete, "Gem Level Complete", 90), Wait(1.5)}},
  };
  return screens;
}

TourDataFolder::TourDataFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "dumbbell-dash-tour-XXXXXX").string();
  // mkdtemp creates the folder and writes the name it chose over the X characters, so pattern
  // holds the real path afterwards.
  if (!mkdtemp(pattern.data()))
    throw std::filesystem::filesystem_error("cannot make a data folder for the tour", pattern,
                                            std::error_code(errno, std::generic_category()));
  path_ = pattern;
}

// Takes the folder with everything in it. Errors go into ec and are dropped, because a destructor
// must not throw.
TourDataFolder::~TourDataFolder() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

Tour::Tour(Platform::InputSystem& input, Platform::GlRenderer& renderer, std::filesystem::path dir, uint64_t seed)
    : input_(input), renderer_(renderer), dir_(std::move(dir)), bot_(input, seed) {
  pending_.reserve(8);
  // Pictures of an earlier tour into the same folder would pass for this one's.
  std::error_code ec;
  // With an error code passed in, a picture or folder that does not exist yet does not stop the
  // tour from starting.
  for (size_t i = 0; i < TourScreens().size(); ++i)
    std::filesystem::remove(dir_ / FileOf(i), ec);
  std::filesystem::remove(dir_ / "tour.json", ec);
}

bool ConsentUp() {
  auto* consent = Platform::CurrentConsentDialog();
  return consent && consent->IsVisible();
}

// While this holds, Work keeps back the tour's own taps and PollInput keeps back the picture.
bool Tour::Busy() const {
  if (Platform::Services::LocalAds().IsShowingAd()) return true;
  return OpenScene(Content::kVideoLoadingDialogScene) != nullptr;
}

// Only queues the touch; PollInput sends it. A tap at 10.00 s goes down then and is lifted at
// 10.08 s or on the first poll after that. The queue must stay in order of time, which holds
// because steps are worked on only while it is empty.
void Tour::Tap(double now, Vec2 at) {
  pending_.push_back({now, static_cast<int>(PointerAction::Down), at});
  pending_.push_back({now + kTapSeconds, static_cast<int>(PointerAction::Up), at});
}

// False means nothing was queued, so a caller can simply try again at the next look.
bool Tour::TapObject(double now, const char* scene, const char* path) {
  const auto at = CentreOf(Shown(scene, path));
  if (!at) return false;
  Tap(now, *at);
  return true;
}

// Resets what belongs to a single step. typed_ starts at -1 because Work increments it before
// comparing. The manager is noted right after the previous step queued its tap, before that tap is
// sent, so a following fresh Menu step can tell the old level from the new one.
void Tour::BeginStep(double now) {
  stepSince_ = now;
  typed_ = -1;
  tapped_ = false;
  oldGame_ = SelvarinGameManager::GetInstance();
}

// The name is read before NextScreen moves the index on.
void Tour::GiveUp(const std::string& reason) {
  const char* name = TourScreens()[screen_].name;
  std::cerr << "dumbbell-dash: tour: could not reach " << name << ": " << reason << "\n";
  missed_.emplace_back(name);
  NextScreen();
}

void Tour::NextScreen() {
  ++screen_;
  step_ = 0;
  BeginStep(Platform::Time::RealTime());
  // Past the last screen the index is no longer valid for the list; finished_ keeps PollInput from
  // using it while the engine shuts down.
  if (screen_ >= TourScreens().size()) {
    finished_ = true;
    Platform::Engine::Current().RequestQuit();
  }
}

void Tour::PollInput() {
  const double now = Platform::Time::RealTime();
  size_t sent = 0;
  // Sends every touch that is due, so after a long frame the down and the up of a tap can go out
  // in the same call.
  while (sent < pending_.size() && pending_[sent].at <= now) {
    input_.InjectTouch(0, static_cast<PointerAction>(pending_[sent].action), pending_[sent].position);
    ++sent;
  }
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(sent));

  // Only the pictures need the GPU; between them the window shows a frame now and then.
  const auto wall = std::chrono::steady_clock::now();
  const bool heartbeat = wall - lastDrawn_ >= kHeartbeat;
  renderer_.SetDrawing(heartbeat);
  if (heartbeat) lastDrawn_ = wall;

  // No step goes on until the finger is up, so that each step sees the screen after the tap of the
  // one before it.
  if (finished_ || !pending_.empty()) return;
  const auto& screens = TourScreens();
  const TourScreen& screen = screens[screen_];
  // The bot plays every frame; the tour itself looks at the screen a few times a second.
  look_ = now >= nextLook_;
  if (look_) {
    nextLook_ = now + kLookSeconds;
    // These answers are kept until the next look. Steps that play run every frame on them, so they
    // can be up to about kLookSeconds old.
    busy_ = Busy();
    endDialogOpen_ = EndDialogOpen();
  }

  if (step_ < screen.steps.size()) {
    const TourStep& step = screen.steps[step_];
    const bool playing = step.what == Do::Play || step.what == Do::PlayToBridge || step.what == Do::PlayToWin ||
                         step.what == Do::PlayUntil;
    if (!playing && !look_) return;
    const double patience = step.seconds > 0 ? step.seconds : kStepPatience;
    // For Wait and Play seconds is a length to fill, so it must not serve as a limit too. For the
    // others it is the time allowed: an Until with 3 is given up after 3 s.
    if (step.what != Do::Wait && step.what != Do::Play && now - stepSince_ > patience) {
      GiveUp(fmt::format("step {} ({}) waited {:.0f} s", step_ + 1, step.object ? step.object : "no object", patience));
      return;
    }
    switch (Work(step, now)) {
      case Outcome::Running: return;
      case Outcome::Failed: GiveUp(fmt::format("step {} ({}) failed", step_ + 1, step.object ? step.object : "no object")); return;
      case Outcome::Done:
        ++step_;
        // The clock restarts here, so the patience of one step does not eat into that of the next,
        // which is first worked on in a later frame.
        BeginStep(now);
        return;
    }
  }
  // Every step done: the picture, once nothing stands in front of the screen.
  if (!look_ || busy_) return;
  // Overrides the heartbeat's choice made above for this frame, as the picture needs it drawn. It
  // also counts as a heartbeat.
  renderer_.SetDrawing(true);
  lastDrawn_ = wall;
  renderer_.RequestScreenshot(dir_ / FileOf(screen_), Platform::Time::FrameCount());
  // Switched on just for the frame of the picture; FrameEnd switches it off again whether or not
  // the picture was saved.
  Platform::Ui::ListShownTexts(true);
  shooting_ = true;
}

void Tour::FrameEnd() {
  // Runs after the renderer's FrameEnd, which saved the picture.
  if (!shooting_) return;
  shooting_ = false;
  const TourScreen& screen = TourScreens()[screen_];
  if (!renderer_.ScreenshotSaved()) {
    Platform::Ui::ListShownTexts(false);
    GiveUp("the picture was not saved: " + renderer_.ScreenshotError());
    return;
  }
  const std::string file = FileOf(screen_);
  const Platform::ViewState& view = Platform::CurrentView();
  // Texts and buttons are gathered in the frame of the picture itself, so their rectangles match
  // what it shows.
  shots_.push_back({screen.name, file, Platform::Time::Now(), view.width, view.height, Platform::Ui::ShownTexts(),
                    Platform::Ui::ReachableButtons(), std::nullopt, std::nullopt});
  // A width of 0 means there is no figure to keep clear of; player then stays empty and Finish
  // leaves its key out.
  if (const Platform::Ui::Rect figure = Platform::Ui::WorldLabelKeepOut(); figure.width > 0)
    shots_.back().player = Platform::Ui::ToPicture(figure);
  if (auto* ads = Platform::CurrentAdOverlay(); ads && ads->IsBannerVisible())
    shots_.back().banner = Platform::Ui::ToPicture(ads->BannerScreenRect());
  Platform::Ui::ListShownTexts(false);
  std::cout << "tour: " << file << " at " << fmt::format("{:.1f}", Platform::Time::Now()) << " s\n";
  NextScreen();
}

// The work is split over two switches. The first takes the steps that must go on whatever covers
// the screen: the consent steps, plain waits and those where the bot plays. The rest tap or read
// the screen and come after the check for ads and the consent dialog.
Tour::Outcome Tour::Work(const TourStep& step, double now) {
  switch (step.what) {
    case Do::Consent: return ConsentUp() ? Outcome::Done : Outcome::Running;
    case Do::AcceptConsent: {
      auto* consent = Platform::CurrentConsentDialog();
      // Without a visible dialog the step ends after a second, so a start where consent is not
      // asked for does not use up its patience. After the tap it ends as soon as the dialog is
      // gone.
      if (!consent || !consent->IsVisible()) return tapped_ || now - stepSince_ > 1 ? Outcome::Done : Outcome::Running;
      // The dialog may stay up for a while after the tap; it must not be tapped again.
      if (tapped_) return Outcome::Running;
      const auto at = CentreOf(&consent->AcceptButton().GetObject());
      if (!at) return Outcome::Failed;
      Tap(now, *at);
      tapped_ = true;
      return Outcome::Running;
    }
    case Do::Wait: return now - stepSince_ >= step.seconds ? Outcome::Done : Outcome::Running;
    case Do::Play:
      // The race ended before its time was up, so a picture of a running race can no longer be
      // had.
      if (endDialogOpen_) return Outcome::Failed;
      bot_.PollInput();
      return now - stepSince_ >= step.seconds ? Outcome::Done : Outcome::Running;
    case Do::PlayToBridge:
      if (endDialogOpen_) return Outcome::Failed;
      // Finding a guard walks all the objects of the scene, so it is done only on a look and not
      // in every frame.
      if (look_ && FightingOnABridge()) return Outcome::Done;
      bot_.PollInput();
      return Outcome::Running;
    case Do::PlayUntil:
      // Tested before the end dialog, because the object waited for may itself be part of that
      // dialog, as with "Gem Level Complete".
      if (look_ && Shown(step.scene, step.object)) return Outcome::Done;
      if (endDialogOpen_) return Outcome::Running;  // the end screens are the tour's to tap
      bot_.PollInput();
      return Outcome::Running;
    case Do::PlayToWin: return PlayToWin(step, now);
    default: break;
  }
  // Nothing else can be done while something covers the screen.
  if (busy_ || ConsentUp()) return Outcome::Running;
  switch (step.what) {
    case Do::Menu:
      if (step.count && oldGame_) return Outcome::Running;  // the old level scene is still up
      if (InMenu()) return Outcome::Done;
      // At most one pop-up is tapped per look. The step stays on until InMenu holds, so pop-ups
      // that open one after the other are closed in turn.
      for (const auto& [scene, button] : kMenuPopUps)
        if (TapObject(now, scene, button)) break;
      return Outcome::Running;
    // Done means the tap was queued, not that it had an effect; a following Until or Menu step
    // finds that out.
    case Do::Tap: return TapObject(now, step.scene, step.object) ? Outcome::Done : Outcome::Running;
    case Do::Dismiss:
      TapObject(now, step.scene, step.object);
      return Outcome::Done;
    case Do::TapLevel: {
      if (!InMenu()) return Outcome::Running;
      const auto& facts = Platform::Device::Facts();
      // A point given as a share of the screen: at 1000 by 2000 pixels it is (500, 840).
      Tap(now, {facts.screenWidth * 0.5f, facts.screenHeight * 0.42f});
      return Outcome::Done;
    }
    case Do::TapCoinCard: {
      const auto at = CentreOf(UnaffordableCard());
      if (!at) return Outcome::Running;
      Tap(now, *at);
      return Outcome::Done;
    }
    case Do::Type:
      // One key press a frame: a few backspaces empty the field, then the text goes in.
      if (++typed_ < 8) {
        input_.InjectKey(Platform::Key::Backspace);
        // Type is worked on only when the tour looks; making the next look due at once gives it a
        // key press every frame.
        nextLook_ = now;
        return Outcome::Running;
      }
      input_.InjectText(step.text ? step.text : "");
      return Outcome::Done;
    case Do::Until: return Shown(step.scene, step.object) ? Outcome::Done : Outcome::Running;
    default: break;
  }
  return Outcome::Failed;
}

// Plays race after race until a win brings the streak to step.count, and leaves that win's dialog
// open for the picture or the next step. Ads are dealt with first, as they can lie over an end
// dialog, then the race itself, then the dialogs. A lost race is not a failure here; only the
// step's patience ends the attempts.
Tour::Outcome Tour::PlayToWin(const TourStep& step, double now) {
  if (busy_) {
    bot_.PollInput();  // the bot watches rewarded videos to their end and closes interstitials
    return Outcome::Running;
  }
  if (!endDialogOpen_) {
    // Cleared while no end dialog is up, so each new dialog gets one lift of the finger and one
    // tap.
    tapped_ = false;
    botLifted_ = false;
    // A level completed on the way may open the level-progress reward over the next menu.
    if (look_ && TapObject(now, nullptr, kCharacterRewardContinue)) return Outcome::Running;
    bot_.PollInput();
    return Outcome::Running;
  }
  if (!look_) return Outcome::Running;
  if (!botLifted_) {
    // A race lost while the bot steered leaves its finger on the glass.
    const auto& facts = Platform::Device::Facts();
    // The tour's taps use the same touch number 0, so the old touch is ended first and the button
    // is left for a later look.
    input_.InjectTouch(0, PointerAction::Cancel, {facts.screenWidth * 0.5f, facts.screenHeight * 0.5f});
    botLifted_ = true;
    return Outcome::Running;
  }
  if (Shown(kLevelComplete, kWin)) {
    // With a count of 2, a streak of 1 leads to a tap on Continue and another race, while a streak
    // of 2 ends the step without touching the dialog.
    if (Selvarin::Database::AnalyticsDataService::GetInstance(0).GetPlayerAnalytics().winStreak >= step.count)
      return Outcome::Done;
    // Not the streak asked for: on to the next race.
    if (!tapped_) tapped_ = TapObject(now, kLevelComplete, kWin);
    return Outcome::Running;
  }
  if (OpenScene(kLoose)) {
    // tapped_ is set only if the button was found, so a button that appears late is tried again at
    // each look, but tapped just once.
    if (!tapped_) tapped_ = TapObject(now, kLoose, "Continue");
    return Outcome::Running;
  }
  return Outcome::Running;  // paying out
}

std::vector<std::string> Tour::Finish() {
  // Screens after the last one worked on were never tried.
  for (size_t i = screen_; i < TourScreens().size(); ++i) missed_.emplace_back(TourScreens()[i].name);
  // Moved to the end so that a second call would not list the same screens as missed again.
  screen_ = TourScreens().size();
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  // A rectangle is written as an array in the order x, y, width, height.
  auto rect = [](const Platform::Ui::Rect& r) {
    auto px = [](float v) { return std::round(v * 10) / 10; };
    return nlohmann::ordered_json::array({px(r.x), px(r.y), px(r.width), px(r.height)});
  };
  for (const TourShot& shot : shots_) {
    nlohmann::ordered_json texts = nlohmann::ordered_json::array(), buttons = nlohmann::ordered_json::array();
    for (const auto& t : shot.texts) {
      nlohmann::ordered_json entry = {{"text", t.text},
                                      {"language", TextLanguage(t.text)},
                                      {"rect", rect(t.rect)},
                                      {"glyph_height", std::round(t.glyphHeight * 10) / 10}};
      // The optional keys are written only where they apply, so a reader must take a missing
      // "world" or "players_own" as false, and a missing "banner" or "player" as none in the
      // picture.
      if (t.world) entry["world"] = true;
      if (t.world) entry["label"] = rect(t.label);
      if (t.keepOutOwner) entry["players_own"] = true;
      texts.push_back(std::move(entry));
    }
    for (const auto& b : shot.buttons) buttons.push_back({{"name", b.name}, {"rect", rect(b.rect)}});
    nlohmann::ordered_json entry = {{"screen", shot.screen},
                                    {"file", shot.file},
                                    {"seconds", std::round(shot.seconds * 100) / 100},
                                    {"size", {shot.width, shot.height}},
                                    {"texts", std::move(texts)},
                                    {"buttons", std::move(buttons)}};
    if (shot.banner) entry["banner"] = rect(*shot.banner);
    if (shot.player) entry["player"] = rect(*shot.player);
    list.push_back(std::move(entry));
  }
  std::ofstream out(dir_ / "tour.json");
  out << list.dump(2) << "\n";
  // A file that could not be opened leaves the stream failed as well, so both cases end up here
  // and are reported among the missed screens instead of being thrown.
  if (!out) missed_.emplace_back("tour.json (cannot write " + (dir_ / "tour.json").string() + ")");
  return missed_;
}

}  // namespace Autoplay
