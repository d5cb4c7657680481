#pragma once
// Outlives the loading scene: once the level opens, tells the player when this start had to
// repair a damaged save, and each time a fresh menu takes taps (after a start, after each race)
// keeps the last good copy of the save.
#include <string>

#include "platform/core/Component.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace Selvarin::Game::Managers {

class SavedGameKeeper final : public Platform::Component {
 public:
  /// Over the level and its menu, under the consent dialog.
  static constexpr int kSortOrder = 30500;

  /// Made by the boot, on an object kept across scene changes.
  static SavedGameKeeper& CreateInstance();
  /// The keeper of this start, or null.
  static SavedGameKeeper* GetInstance();

  /// The dialog about a repaired save, while it shows.
  bool IsNoticeVisible() const;
  const std::string& NoticeText() const;
  Platform::Ui::Button* OkButton() { return ok_; }

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  Platform::Sequence KeepWhenTheMenuIsReached();
  void ShowNotice(const std::string& text);

  Platform::Ui::Canvas* canvas_ = nullptr;
  Platform::Ui::Text* body_ = nullptr;
  Platform::Ui::Button* ok_ = nullptr;
};

}  // namespace Selvarin::Game::Managers
