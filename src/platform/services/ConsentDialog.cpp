/*
 * Tracks whether the consent dialog is open and runs the caller's callback on closing; the view is
 * optional, so this works without one.
 */
#include "platform/services/ConsentDialog.h"

#include "platform/core/Log.h"

namespace Platform {

void ConsentDialog::ShowTermsOfServiceDialog(std::function<void()> onClosed) {
  onClosed_ = std::move(onClosed);
  showing_ = true;
  Debug::Log("Consent dialog shown (terms {}, privacy {})", config_.termsUrl, config_.privacyUrl);
  if (view_) view_->Show(config_.termsUrl, config_.privacyUrl);
}

void ConsentDialog::Close() {
  if (!showing_) return;
  showing_ = false;
  if (view_) view_->Hide();
  Debug::Log("Consent dialog closed");
  // Moved out before the call, so a callback that shows the dialog again keeps its newly set
  // handler.
  auto done = std::move(onClosed_);
  onClosed_ = nullptr;
  if (done) done();
}

void ConsentDialog::OpenLink(bool privacy) const {
  Debug::Log("Open link {}", privacy ? config_.privacyUrl : config_.termsUrl);
}

}  // namespace Platform
