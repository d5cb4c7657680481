// The screen tour reads its own screens: in both languages every text it lists is in that
// language, large enough to read on a phone and clear of the screen's top; every button lies on
// the screen and apart from the others; and no world label sits over the HUD.
#include <cstdlib>
#include <fstream>
#include <string>

#include <sys/wait.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <stb_image.h>

#include "autoplay/Tour.h"
#include "platform/core/Texts.h"
#include "support/TestEngine.h"

namespace {

using nlohmann::json;

// A rectangle in picture pixels, read from a four-number list in the order x, y, width, height.
// The y axis runs down from the top of the screen, which the checks on the top and bottom edges
// rely on.
struct Box {
  double x, y, w, h;
  static Box Of(const json& r) { return {r.at(0), r.at(1), r.at(2), r.at(3)}; }
  // The comparisons are strict, so boxes that only share an edge do not meet: one spanning x 0 to
  // 10 and one starting at x 10 count as apart.
  bool Meets(const Box& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
};

// Both tours run once, side by side.
class TourLayoutTest : public ::testing::Test {
 protected:
  // googletest calls this once before the suite's first test. Without a display it leaves `dir_`
  // null and `tours_` empty, and SetUp then skips the test.
  static void SetUpTestSuite() {
    if (!std::getenv("DISPLAY")) return;
    dir_ = new Testing::TempDir();
    std::string command;
    for (const char* language : {"en", "zh"})
      command += fmt::format("{} --tour '{}' --data-dir '{}' --seed 7 --language {} >/dev/null 2>&1 & ", DD_GAME_BINARY,
                             (dir_->Path() / language).string(), (dir_->Path() / fmt::format("data-{}", language)).string(), language);
    // Each tour was started in the background with `&`; `wait` holds the shell until both have
    // exited. Without it the reports below would be read before the tours had written them.
    command += "wait";
    std::system(command.c_str());
    for (const char* language : {"en", "zh"}) {
      std::ifstream in(dir_->Path() / language / "tour.json");
      // A missing report becomes an empty array, so a tour that failed to write one shows up in
      // SetUp's count of screens.
      tours_[language] = in ? json::parse(in) : json::array();
    }
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (scripts/test starts Xvfb)";
    // A fatal failure in SetUp keeps the test body from running, so the body can count on every
    // screen being present, as its lookup of the menu by index does.
    for (const char* language : {"en", "zh"})
      ASSERT_EQ(tours_[language].size(), Autoplay::TourScreens().size()) << "the " << language << " tour missed screens";
  }
  // Calls `fn` with the language, the screen's entry and its width and height, for every screen of
  // both tours. The trace adds the language and screen name to any failure inside `fn`.
  template <class Fn>
  static void EachScreen(Fn&& fn) {
    for (const auto& [language, tour] : tours_.items())
      for (const json& shot : tour) {
        SCOPED_TRACE(language + " " + shot.at("screen").get<std::string>());
        fn(language, shot, shot.at("size").at(0).get<double>(), shot.at("size").at(1).get<double>());
      }
  }
  // Static because the suite's set-up fills them before any test object exists; `dir_` is owned
  // here and freed in TearDownTestSuite.
  static inline Testing::TempDir* dir_ = nullptr;
  static inline json tours_ = json::object();
};

// One test for all the checks: each of ctest's test processes would run both tours again.
TEST_F(TourLayoutTest, BothToursReadWellOnAPhone) {
  {
    SCOPED_TRACE("every screen lists its size texts and buttons in picture pixels");
    EachScreen([&](const std::string& language, const json& shot, double w, double h) {
      int pw = 0, ph = 0, n = 0;
      unsigned char* pixels = stbi_load((dir_->Path() / language / shot.at("file").get<std::string>()).string().c_str(), &pw, &ph, &n, 4);
      // Inside the lambda a failed ASSERT returns from this call only, so the remaining screens
      // are still checked.
      ASSERT_NE(pixels, nullptr);
      stbi_image_free(pixels);
      // The size in the report must equal that of the saved picture, because every rectangle and
      // limit below is measured against it.
      EXPECT_EQ(w, pw);
      EXPECT_EQ(h, ph);
      EXPECT_FALSE(shot.at("texts").empty());
      for (const json& t : shot.at("texts")) {
        const Box b = Box::Of(t.at("rect"));
        EXPECT_TRUE(b.x >= 0 && b.y >= 0 && b.x + b.w <= w + 0.1 && b.y + b.h <= h + 0.1) << t.dump();
        EXPECT_GT(t.at("glyph_height").get<double>(), 0) << t.dump();
      }
    });
    // The screens a player meets first carry their buttons.
    const json& menu = tours_["en"].at(1);
    // This ASSERT stands outside a lambda, so it ends the whole test if the second screen is not
    // the menu.
    ASSERT_EQ(menu.at("screen"), "menu");
    std::vector<std::string> names;
    for (const json& b : menu.at("buttons")) names.push_back(b.at("name"));
    for (const char* expected : {"SoundButton", "ShopButton", "LanguageButton", "WeeklyAchievementButton"})
      EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
  }
  {
    SCOPED_TRACE("no screen shows the other language");
    EachScreen([&](const std::string& language, const json& shot, double, double) {
      const std::string other = language == "en" ? "zh" : "en";
      bool own = false;
      for (const json& t : shot.at("texts")) {
        // A text may also be marked "none", as numbers and symbols are, so this only rules out the
        // other language; `own` then demands at least one text in the right one.
        EXPECT_NE(t.at("language"), other) << t.at("text");
        own = own || t.at("language") == language;
      }
      EXPECT_TRUE(own) << "no text in " << language;
    });
  }
  {
    SCOPED_TRACE("no text a player reads is smaller than a fortieth of the screen");
    // World labels shrink with distance like the things they name; the nearby ones are drawn large.
    EachScreen([&](const std::string&, const json& shot, double, double h) {
      for (const json& t : shot.at("texts"))
        if (!t.value("world", false)) {
          // A fortieth is 0.025, less half a pixel for rounding: on a screen 1920 high, glyphs
          // must be at least 47.5 pixels tall. Texts without a "world" key count as part of the
          // HUD.
          EXPECT_GE(t.at("glyph_height").get<double>(), 0.025 * h - 0.5) << t.at("text");
        }
    });
  }
  {
    SCOPED_TRACE("nothing to read or tap in the top four percent");
    EachScreen([&](const std::string&, const json& shot, double, double h) {
      for (const json& t : shot.at("texts"))
        if (!t.value("world", false)) {
          // On a screen 1920 high, a text or button must start at 76.8 pixels or lower.
          EXPECT_GE(Box::Of(t.at("rect")).y, 0.04 * h) << t.at("text");
        }
      for (const json& b : shot.at("buttons")) EXPECT_GE(Box::Of(b.at("rect")).y, 0.04 * h) << b.at("name");
    });
  }
  {
    SCOPED_TRACE("buttons lie on the screen and apart from each other");
    EachScreen([&](const std::string&, const json& shot, double w, double h) {
      const json& buttons = shot.at("buttons");
      for (size_t i = 0; i < buttons.size(); ++i) {
        const Box a = Box::Of(buttons[i].at("rect"));
        EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.w <= w && a.y + a.h <= h) << buttons[i].dump();
        // Starting at i + 1 compares each pair once and never a button with itself.
        for (size_t k = i + 1; k < buttons.size(); ++k)
          EXPECT_FALSE(a.Meets(Box::Of(buttons[k].at("rect")))) << buttons[i].at("name") << " and " << buttons[k].at("name");
      }
    });
  }
  {
    SCOPED_TRACE("nothing to read or tap under the banner");
    int banners = 0;
    EachScreen([&](const std::string& language, const json& shot, double w, double h) {
      // Screens without a banner are passed over, so the count after the loop makes sure the check
      // met at least one.
      if (!shot.contains("banner")) return;
      ++banners;
      const Box banner = Box::Of(shot.at("banner"));
      EXPECT_TRUE(banner.w > 0.9 * w && banner.y + banner.h > h - 1) << "the banner spans the screen's bottom: " << shot.at("banner");
      const auto lang = language == "zh" ? Platform::Language::Chinese : Platform::Language::English;
      // The banner's own two texts naturally lie inside it. They are recognised by their wording
      // in the tour's language and left out of the overlap check.
      const std::string own[] = {Platform::TextIn(lang, Platform::TextId::AdBanner), Platform::TextIn(lang, Platform::TextId::AdBadge)};
      for (const json& t : shot.at("texts"))
        if (std::find(std::begin(own), std::end(own), t.at("text")) == std::end(own)) {
          EXPECT_FALSE(Box::Of(t.at("rect")).Meets(banner)) << t.dump();
        }
      for (const json& b : shot.at("buttons")) EXPECT_FALSE(Box::Of(b.at("rect")).Meets(banner)) << b.at("name");
    });
    EXPECT_GT(banners, 0) << "the banner shows over the menu and the races";
  }
  {
    SCOPED_TRACE("no other label covers the player");
    int races = 0;
    EachScreen([&](const std::string&, const json& shot, double, double) {
      if (!shot.contains("player")) return;
      ++races;
      const Box player = Box::Of(shot.at("player"));
      for (const json& t : shot.at("texts"))
        if (t.value("world", false) && !t.value("players_own", false)) {
          EXPECT_FALSE(Box::Of(t.at("label")).Meets(player)) << t.dump() << " over the player at " << shot.at("player");
        }
    });
    EXPECT_GT(races, 0) << "the races list the player's figure";
  }
  {
    SCOPED_TRACE("world labels never cover the hud");
    bool sawLabels = false;
    EachScreen([&](const std::string&, const json& shot, double, double) {
      // Buttons and all texts not marked as world texts form the HUD, gathered first so that each
      // world label is compared with the whole of it.
      std::vector<Box> hud;
      for (const json& b : shot.at("buttons")) hud.push_back(Box::Of(b.at("rect")));
      for (const json& t : shot.at("texts"))
        if (!t.value("world", false)) hud.push_back(Box::Of(t.at("rect")));
      for (const json& t : shot.at("texts")) {
        if (!t.value("world", false)) continue;
        sawLabels = true;
        // The whole label, its plate too.
        for (const Box& b : hud) EXPECT_FALSE(Box::Of(t.at("label")).Meets(b)) << t.dump();
      }
    });
    EXPECT_TRUE(sawLabels) << "the races' head and box numbers are listed as world texts";
  }
}

// Every text has both languages, each written in its own script, with the same values to fill in.
TEST(TextTableTest, EveryTextExistsInBothLanguagesInItsOwnScript) {
  for (int i = 0; i < Platform::kTextCount; ++i) {
    // The cast relies on the text ids running without gaps from 0 to kTextCount - 1.
    const auto id = static_cast<Platform::TextId>(i);
    const std::string en = Platform::TextIn(Platform::Language::English, id);
    const std::string zh = Platform::TextIn(Platform::Language::Chinese, id);
    SCOPED_TRACE(en);
    EXPECT_FALSE(en.empty());
    EXPECT_FALSE(zh.empty());
    // Only the wrong language is refused, not "none", so a text made up of symbols or numbers
    // passes in both columns.
    EXPECT_STRNE(Autoplay::TextLanguage(en), "zh");
    EXPECT_STRNE(Autoplay::TextLanguage(zh), "en") << zh;
    // Counting opening braces catches a translation that drops or adds a placeholder, but not one
    // that changes their order.
    auto holes = [](const std::string& s) { return std::count(s.begin(), s.end(), '{'); };
    EXPECT_EQ(holes(en), holes(zh)) << zh;
  }
}

TEST(TextTableTest, TheLanguageOfATextIsItsScript) {
  // Chinese characters decide the language even beside digits. Latin script needs more than a lone
  // letter: "OK" is English, while "x3" and "12 m" belong to neither language.
  struct Case {
    const char* text;
    const char* language;
  } cases[] = {{"继续", "zh"}, {"150 金币", "zh"}, {"Continue", "en"}, {"Level 3", "en"}, {"x3", "none"}, {"÷2", "none"},
               {"12 m", "none"}, {"00:30 s", "none"}, {"#4", "none"}, {"✕", "none"}, {"OK", "en"}, {"", "none"}};
  for (const Case& c : cases) EXPECT_STREQ(Autoplay::TextLanguage(c.text), c.language) << c.text;
}

TEST(TextTableTest, LocaleNamesPickTheLanguage) {
  using Platform::Language;
  // Only the leading language part counts, whatever its case and whether `_` or `-` follows it.
  // Other languages give no value instead of falling back to English, which leaves the choice of a
  // default to the caller.
  EXPECT_EQ(Platform::LanguageFromCode("zh_CN.UTF-8"), Language::Chinese);
  EXPECT_EQ(Platform::LanguageFromCode("zh-Hans"), Language::Chinese);
  EXPECT_EQ(Platform::LanguageFromCode("en-GB"), Language::English);
  EXPECT_EQ(Platform::LanguageFromCode("EN"), Language::English);
  EXPECT_EQ(Platform::LanguageFromCode("fr_FR"), std::nullopt);
  EXPECT_EQ(Platform::LanguageFromCode("C"), std::nullopt);
  EXPECT_EQ(Platform::LanguageFromCode(""), std::nullopt);
}

}  // namespace
