/*
 * Hangs the ad overlay and the consent dialog on the object that carries the local ad service, and
 * registers each with its own service as the view to drive. A view is added only where that object
 * lacks one. The two lookups find the views again through the same object, so no pointer is stored
 * here.
 */
#include "platform/services/views/ServiceViews.h"

#include "platform/core/Object.h"
#include "platform/services/Services.h"
#include "platform/services/views/AdOverlayCanvas.h"
#include "platform/services/views/ConsentDialogCanvas.h"

namespace Platform {

void AttachServiceViews() {
  LocalAdService& ads = Services::LocalAds();
  ConsentDialog& consent = Services::Consent();
  // On the services' own object, so the views live and die with the stand-ins they draw.
  Object& object = ads.GetObject();
  if (!object.GetComponent<AdOverlayCanvas>()) {
    AdOverlayCanvas& overlay = object.AddComponent<AdOverlayCanvas>(ads);
    ads.SetOverlayView(&overlay);
    // An ad may already be running when its view arrives, so the present state is replayed once.
    if (ads.IsShowingAd()) overlay.ShowAd(ads.ShowingKind(), ads.SecondsLeft());
  }
  if (!object.GetComponent<ConsentDialogCanvas>()) {
    ConsentDialogCanvas& dialog = object.AddComponent<ConsentDialogCanvas>(consent);
    consent.SetView(&dialog);
    if (consent.IsShowing()) dialog.Show(consent.TermsUrl(), consent.PrivacyUrl());
  }
}

AdOverlayCanvas* CurrentAdOverlay() {
  // The started check runs first, so LocalAds() is not called while the services are down.
  return Services::IsStarted() ? Services::LocalAds().GetObject().GetComponent<AdOverlayCanvas>() : nullptr;
}

ConsentDialogCanvas* CurrentConsentDialog() {
  return Services::IsStarted() ? Services::LocalAds().GetObject().GetComponent<ConsentDialogCanvas>() : nullptr;
}

}  // namespace Platform
