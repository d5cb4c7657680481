#pragma once
// The terms-of-service and privacy dialog shown before advertising starts.
#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/services/ServicesConfig.h"

namespace Platform {

/// Draws the dialog; its close button calls ConsentDialog::Close, its links OpenLink.
class ConsentDialogView {
 public:
  virtual ~ConsentDialogView() = default;
  virtual void Show(const std::string& termsUrl, const std::string& privacyUrl) = 0;
  virtual void Hide() = 0;
};

class ConsentDialog final : public Component {
 public:
  explicit ConsentDialog(ConsentConfig config) : config_(std::move(config)) {}

  /// Shows the dialog; `onClosed` runs once, when the player closes it.
  void ShowTermsOfServiceDialog(std::function<void()> onClosed);
  bool IsShowing() const { return showing_; }
  /// The player closes the dialog.
  void Close();
  /// The player follows one of the two links (recorded in the log).
  void OpenLink(bool privacy) const;
  const std::string& TermsUrl() const { return config_.termsUrl; }
  const std::string& PrivacyUrl() const { return config_.privacyUrl; }
  void SetView(ConsentDialogView* view) { view_ = view; }

 private:
  ConsentConfig config_;
  std::function<void()> onClosed_;
  ConsentDialogView* view_ = nullptr;
  bool showing_ = false;
};

}  // namespace Platform
