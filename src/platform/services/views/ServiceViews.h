#pragma once
// Puts the local service stand-ins on screen with the UI toolkit.
namespace Platform {

class AdOverlayCanvas;
class ConsentDialogCanvas;

/// Adds the ad overlay, banner and consent dialog views to the running services (after
/// Services::Start, windowed or headless); calling it again changes nothing.
void AttachServiceViews();
/// The views attached to the running services, or null.
AdOverlayCanvas* CurrentAdOverlay();
ConsentDialogCanvas* CurrentConsentDialog();

}  // namespace Platform
