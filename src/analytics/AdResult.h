#pragma once
// Progress and result of an advertisement, shared by the ad bridge and the analytics.
namespace SelvarinKit::Analytics {

enum class AdResult { None = 0, Success = 1, NotAvailable = 2, Start = 3, Cancel = 4, Watched = 5, Clicked = 6, Failed = 7 };
enum class AdType { Interstitial = 0, Rewarded = 1 };

/// The outcome names sent in the advertisement events.
const char* AdResultName(AdResult result);
const char* AdTypeName(AdType type);

}  // namespace SelvarinKit::Analytics
