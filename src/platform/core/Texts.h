#pragma once
// Every text a player reads, in each language the game speaks, and the language shown now.
// One language at a time: a screen built while English is chosen shows only English.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

namespace Platform {

enum class Language : uint8_t { English, Chinese };

/// The player-visible texts; a text with "{}" takes its values through fmt.
enum class TextId : uint16_t {
  // Shared words and amounts
  Continue, NoThanks, Ok, Accept, Cancel, Play, Claim, Submit, CoinsSuffix, CoinsAmount, CoinsTight, LevelNumber,
  Metres, Kilometres, RankNumber, You, TimesMultiplier, PercentGain,
  // Main menu and its reward
  TapToPlay, NewItem, RewardSubtitle, Collect, LanguageButton, ResetTitle, ResetQuestion,
  // Shop
  TabStickers, TabColours, TabHeads, NotEnoughCoinsTitle, NotEnoughCoinsBody, Locked,
  // Dialogs
  RateTitle, RateBody, ThankYou, ThanksBody, WeeklyTitle, WeeklyDay, ShopItem, GiftSticker, GiftColour, GiftHead,
  // End screens
  LevelComplete, BonusCollected, BonusLevelTitle, BurstBoxes, YouLost, AnotherRacerFirst, FirstFinisher, KeepOrTriple, LoadingVideo,
  WorldRanking,
  // Race
  RaceTimer, NoInternet, GateVideo, PlaceFirst, PlaceSecond, PlaceThird, PlaceFourth, PlaceFifth, PlaceSixth,
  HintDrag, HintCollect, HintGuards, HintBeatGuards, HintThrownBack, HintPunched, HintGateGain, HintGateLoss,
  HintBridgeRefused,
  // Start-up and repair
  GameTitle, BootFailed, SavedGameRepaired, ProgressNotSaved, SaveWentBack, SaveStartedAfresh, SaveDamagedKept,
  // Consent and the stand-in ads
  ConsentTitle, ConsentBody, TermsLink, PrivacyLink, Back,
  TermsParagraph1, TermsParagraph2, TermsParagraph3, TermsParagraph4, TermsParagraph5, PrivacyParagraph1, PrivacyParagraph2, PrivacyParagraph3, PrivacyParagraph4, PrivacyParagraph5, AdTitle, AdTagline, AdBadge, AdPlayFree, AdBanner,
  AdRewardIn, AdSecondsLeft,
  // Test menu
  TestButton, TestMenuTitle, TestLevel, TestCoins, TestBannerAds, TestInterstitialAds, TestRewardedVideos,
  TestDisableUi, TestUnlockAll, TestApply, TestLevelRefused, TestCoinsRefused,
  // The platform showcase
  ShowcaseStrength, ShowcaseSound,
  Count
};

inline constexpr int kTextCount = static_cast<int>(TextId::Count);

/// The text of `id` in the language shown now.
const char* Tr(TextId id);
/// The text of `id` in the language shown now, its "{}" filled with `values`.
template <class... Values>
std::string TrF(TextId id, const Values&... values) {
  return fmt::vformat(Tr(id), fmt::make_format_args(values...));
}
/// The text of `id` in `language`.
const char* TextIn(Language language, TextId id);
/// The language shown now (English until set).
Language CurrentLanguage();
/// Chooses the language of every text built from now on.
void SetLanguage(Language language);
/// Counts the changes of language, so a text built earlier can tell it is out of date.
unsigned LanguageRevision();
/// "en" or "zh", as settings.json and the command line write it.
const char* LanguageCode(Language language);
/// The language of a code or locale name ("en", "zh", "zh_CN.UTF-8", "zh-Hans", "en-GB"), if the game speaks it.
std::optional<Language> LanguageFromCode(std::string_view code);

}  // namespace Platform
