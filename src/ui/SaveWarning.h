#pragma once
// A strip over every screen while the player's progress is not reaching the disk (a full disk):
// the game plays on and tries again at each save, and the player knows to free some space.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Platform::Ui {
class Text;
}

namespace SelvarinKit::Menu {

class SaveWarning final : public Platform::Component {
 public:
  /// Above the menus and dialogs, below the advertisement overlay and the consent dialog.
  static constexpr int kSortOrder = 29000;

  /// Whether the strip shows now.
  bool Showing() const { return showing_; }

 protected:
  void OnCreate() override;
  void OnUpdate() override;

 private:
  Platform::Ref<Platform::Object> strip_;
  Platform::Ref<Platform::Ui::Text> text_;
  bool showing_ = false;
};

}  // namespace SelvarinKit::Menu
