#pragma once
// The screen tour: in a window, the game is walked through every screen a player can reach, by
// taps on the real buttons and by races the autoplay bot plays, and each screen is saved as
// DIR/NN-name.png (NN its place in the list) with DIR/tour.json naming what was saved. The
// screens and the way to each are one table (TourScreens), so a new screen is one more row.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "autoplay/AutoPlayer.h"
#include "platform/core/Engine.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/ui/ScreenContent.h"

namespace Platform {
class GlRenderer;
class InputSystem;
class Object;
}  // namespace Platform

namespace Selvarin::Game::Managers {
class SelvarinGameManager;
}

namespace Autoplay {

/// One thing the tour does on its way to a screen. Steps that wait give up after `seconds`
/// (kStepPatience when 0), and the screen is then reported as not reached.
struct TourStep {
  enum class Do {
    Consent,        // waits for the consent dialog
    AcceptConsent,  // the consent dialog's accept button, when the dialog is up
    Menu,           // the main menu takes taps (what opens over it is closed); `count` 1: a level scene loaded after this step began
    Tap,            // taps `object` once it is shown
    Dismiss,        // taps `object` if it is shown now, else does nothing
    TapLevel,       // taps the level clear of the buttons, which starts the run
    TapCoinCard,    // taps a card of the open shop tab that costs more coins than the player has
    Type,           // clears the field with the keyboard's focus and types `text`
    Until,          // waits for `object` to be shown
    Wait,           // waits `seconds`
    Play,           // the bot plays for `seconds`
    PlayToBridge,   // the bot plays until the player fights a bridge's guard
    PlayToWin,      // the bot plays races (continuing past lost ones) until a win with a winning streak of `count`
    PlayUntil,      // the bot plays until `object` is shown
  };
  Do what;
  const char* scene = nullptr;   // where `object` is looked for; null: every open scene
  const char* object = nullptr;  // an object's name, or names down the tree: "parent/child"
  double seconds = 0;
  const char* text = nullptr;
  int count = 0;
};

/// A screen: the steps that lead to it from the screen before, then its picture.
struct TourScreen {
  const char* name;
  std::vector<TourStep> steps;
};

/// Every screen of the tour, in the order it visits them.
const std::vector<TourScreen>& TourScreens();

/// A saved screen, as tour.json lists it.
struct TourShot {
  std::string screen;
  std::string file;  // the PNG's name inside the tour's folder
  double seconds = 0;  // game time when it was taken
  int width = 0, height = 0;  // the picture, in pixels
  std::vector<Platform::Ui::ShownText> texts;
  std::vector<Platform::Ui::ShownButton> buttons;
  std::optional<Platform::Ui::Rect> banner;  // the ad banner, while it shows
  std::optional<Platform::Ui::Rect> player;  // the player's figure, kept clear of other labels
};

/// The language a text is written in: "zh" with any Chinese character, else "en" with a word of
/// two or more Latin letters, else "none" (numbers, signs, units such as "m" or "x3").
const char* TextLanguage(std::string_view text);

/// A fresh data folder for a tour, under the system's temporary folder, removed with its object.
class TourDataFolder {
 public:
  /// Makes the folder; throws std::filesystem::filesystem_error when it cannot.
  TourDataFolder();
  ~TourDataFolder();
  TourDataFolder(const TourDataFolder&) = delete;
  TourDataFolder& operator=(const TourDataFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

class Tour final : public Platform::EngineSystem {
 public:
  /// Waits this long (seconds of the fixed clock) for a step before it gives the screen up.
  static constexpr double kStepPatience = 30;

  /// Visits the screens through `input` and saves them with `renderer` into `dir`; the bot's
  /// choices come from `seed`. Asks the engine to quit after the last screen.
  Tour(Platform::InputSystem& input, Platform::GlRenderer& renderer, std::filesystem::path dir, uint64_t seed);

  /// Releases due touches, works on the current step and decides whether this frame is drawn.
  void PollInput() override;
  /// Checks the picture asked for in this frame.
  void FrameEnd() override;

  /// Writes tour.json; the names of the screens it did not reach (empty when it reached all).
  std::vector<std::string> Finish();

 private:
  enum class Outcome { Running, Done, Failed };
  struct Pending {
    double at;
    int action;  // Platform::PointerAction
    Platform::Vec2 position;
  };

  Outcome Work(const TourStep& step, double now);
  Outcome PlayToWin(const TourStep& step, double now);
  void BeginStep(double now);
  void NextScreen();
  void GiveUp(const std::string& reason);
  bool Busy() const;
  void Tap(double now, Platform::Vec2 at);
  bool TapObject(double now, const char* scene, const char* path);

  Platform::InputSystem& input_;
  Platform::GlRenderer& renderer_;
  std::filesystem::path dir_;
  AutoPlayer bot_;
  std::vector<Pending> pending_;
  size_t screen_ = 0;
  size_t step_ = 0;
  double stepSince_ = 0;
  double nextLook_ = 0;
  int typed_ = -1;  // Type: key presses sent so far
  bool look_ = false;    // this frame the tour looks at the screen
  // What the last look saw.
  bool busy_ = false;
  bool endDialogOpen_ = false;
  bool tapped_ = false;  // a step's own tap has gone out
  bool botLifted_ = false;  // the bot's finger was taken off at the end of its race
  Platform::Ref<Selvarin::Game::Managers::SelvarinGameManager> oldGame_;  // Menu: the level scene before
  bool shooting_ = false;  // the picture is taken at the end of this frame
  bool finished_ = false;
  std::vector<TourShot> shots_;
  std::vector<std::string> missed_;
  std::chrono::steady_clock::time_point lastDrawn_{};
};

}  // namespace Autoplay
