/*
 * Holds the game's texts as one constant table, a row per TextId with an English and a Chinese
 * column, and looks them up by using the id as the row number. A compile-time check keeps the
 * table and the enum in step, which is what lets the lookup go without a search. The language
 * shown now is a single global that Tr reads on each call, and a counter beside it goes up with
 * each real change so that built texts can be recognised as stale. Two small functions translate
 * between languages and their codes.
 */
#include "platform/core/Texts.h"

#include <array>
#include <cctype>
#include <string>

namespace Platform {

namespace {

// The lookup never reads id; it is there so that InEnumOrder can compare a row with its position.
// Both texts point to string literals, which live as long as the program, so callers may keep the
// pointers and must not free them.
struct Row {
  TextId id;
  const char* english;
  const char* chinese;
};

using T = TextId;
// The Chinese column is the reference; the English one says the same.
constexpr Row kRows[] = {
    {T::Continue, "Continue", "继续"},
    {T::NoThanks, "No, thanks!", "不,谢谢!"},
    {T::Ok, "OK", "好的"},
    {T::Accept, "Accept", "同意"},
    {T::Cancel, "Cancel", "取消"},
    {T::Play, "Play", "开始"},
    {T::Claim, "Claim", "领取"},
    {T::Submit, "Submit", "提交"},
    {T::CoinsSuffix, " coins", " 金币"},
    {T::CoinsAmount, "{} coins", "{} 金币"},
    {T::CoinsTight, "{} coins", "{}金币"},
    {T::LevelNumber, "Level {}", "关卡 {}"},
    {T::Metres, "{} m", "{} 米"},
    {T::Kilometres, "{} km", "{} 公里"},
    {T::RankNumber, "#{}", "#{}"},
    {T::You, "You", "你"},
    {T::TimesMultiplier, "X {} =", "X {} ="},
    {T::PercentGain, "+{}%", "+{}%"},

    {T::TapToPlay, "Tap to play", "点击开始"},
    {T::NewItem, "NEW ITEM!", "新物品!"},
    {T::RewardSubtitle, "Every level you finish opens a share", "每完成一关就打开一部分"},
    {T::Collect, "COLLECT", "领取"},
    {T::LanguageButton, "EN", "中文"},
    {T::ResetTitle, "Reset this level", "重置当前关卡"},
    {T::ResetQuestion, "Are you sure?", "你确定吗?"},

    {T::TabStickers, "Stickers", "贴纸"},
    {T::TabColours, "Colours", "颜色"},
    {T::TabHeads, "Heads", "头像"},
    {T::NotEnoughCoinsTitle, "Not enough coins", "金币不足"},
    {T::NotEnoughCoinsBody, "You don't have enough coins.", "你的金币不够。"},
    {T::Locked, "Locked", "未解锁"},

    {T::RateTitle, "Enjoying Dumbbell Dash?", "喜欢哑铃冲刺吗?"},
    {T::RateBody, "Tap the stars to rate the game.", "点击星星给游戏评分。"},
    {T::ThankYou, "Thank you!", "谢谢!"},
    {T::ThanksBody, "Your stars help other players find the game.", "你的评分能帮其他玩家找到这款游戏。"},
    {T::WeeklyTitle, "Weekly Gifts", "每周礼物"},
    {T::WeeklyDay, "Day {}: {}", "第 {} 天:{}"},
    {T::ShopItem, "Shop item", "商店物品"},
    {T::GiftSticker, "a sticker", "一张贴纸"},
    {T::GiftColour, "a colour", "一种颜色"},
    {T::GiftHead, "a head", "一个头像"},

    {T::LevelComplete, "LEVEL COMPLETE!", "过关了!"},
    {T::BonusCollected, "BONUS COLLECTED!", "奖励到手!"},
    {T::BonusLevelTitle, "BONUS LEVEL!", "奖励关卡!"},
    {T::BurstBoxes, "Burst coin boxes\nfor 30 seconds", "30 秒内\n打爆金币箱"},
    {T::YouLost, "YOU LOST!", "你输了!"},
    {T::AnotherRacerFirst, "Another racer reached the finish first", "另一位选手先到达了终点"},
    {T::FirstFinisher, "{} reached the finish first", "{}先到达了终点"},
    {T::KeepOrTriple, "Keep your coins, or triple them:", "保留金币,或者翻三倍:"},
    {T::LoadingVideo, "Loading video...", "视频加载中..."},
    {T::WorldRanking, "WORLD RANKING", "世界排名"},

    {T::RaceTimer, "00:{} s", "00:{} 秒"},
    {T::NoInternet, "No Internet", "没有网络"},
    {T::GateVideo, "▶ AD", "▶ 广告"},
    {T::PlaceFirst, "1st", "第 1 名"},
    {T::PlaceSecond, "2nd", "第 2 名"},
    {T::PlaceThird, "3rd", "第 3 名"},
    {T::PlaceFourth, "4th", "第 4 名"},
    {T::PlaceFifth, "5th", "第 5 名"},
    {T::PlaceSixth, "6th", "第 6 名"},
    {T::HintDrag, "Drag to run", "按住拖动来奔跑"},
    {T::HintCollect, "Collect your colour!", "收集你的颜色!"},
    {T::HintGuards, "Guards {} · you {}", "守卫 {} · 你 {}"},
    {T::HintBeatGuards, "Beat every guard: your number must be higher", "打败每个守卫:你的数字必须更大"},
    {T::HintThrownBack, "Thrown back: your dumbbells ran out on the bridge", "被弹回:你的哑铃在桥上用光了"},
    {T::HintPunched, "Punched over! A stronger racer made you drop your dumbbells", "被打倒了!更强的选手让你掉了哑铃"},
    {T::HintGateGain, "Gate {}: more dumbbells!", "门 {}:哑铃变多了!"},
    {T::HintGateLoss, "Gate {}: fewer dumbbells", "门 {}:哑铃变少了"},
    {T::HintBridgeRefused, "Carry dumbbells to go onto a bridge", "带上哑铃才能上桥"},

    {T::GameTitle, "Dumbbell Dash", "哑铃冲刺"},
    {T::BootFailed, "The game could not start.\n{}", "游戏无法启动。\n{}"},
    {T::SavedGameRepaired, "Saved game repaired", "存档已修复"},
    {T::ProgressNotSaved, "Progress is not being saved: free some space on this device", "进度没有保存:请在设备上腾出一些空间"},
    {T::SaveWentBack, "Your saved game could not be opened, so the game went back to your last good save.",
     "你的存档无法打开,游戏已回到上一次完好的存档。"},
    {T::SaveStartedAfresh, "Your saved game could not be opened and there was no good copy of it, so the game starts afresh.",
     "你的存档无法打开,也没有完好的备份,游戏将重新开始。"},
    {T::SaveDamagedKept, " The damaged file was kept as {}.", "损坏的文件已保存为 {}。"},

    {T::ConsentTitle, "Terms of Service & Privacy", "服务条款与隐私"},
    {T::ConsentBody,
     "Welcome to Dumbbell Dash! Before you start racing, please read our Terms of Service and Privacy Policy. They explain "
     "the rules of the game and how we show ads. Tap Accept to agree and jump in.",
     "欢迎来到哑铃冲刺!开始比赛之前,请阅读我们的服务条款和隐私政策。它们说明了游戏规则以及我们如何展示广告。点击“同意”即可开始。"},
    {T::TermsLink, "Terms of Service", "服务条款"},
    {T::PrivacyLink, "Privacy Policy", "隐私政策"},
    {T::Back, "Back", "返回"},
    {T::TermsParagraph1, "Dumbbell Dash is a game you play on this device, for free.", "《哑铃冲刺》是一款在本设备上玩的游戏,你可以免费游玩。"},
    {T::TermsParagraph2, "The game shows advertisements; some of them you may choose to watch for coins. Coins and shop items have no money value and cannot be exchanged or refunded.", "游戏会显示广告,其中一些你可以选择观看以获得游戏金币。金币和商店物品没有金钱价值,不能兑换或退款。"},
    {T::TermsParagraph3, "Please play safely: take breaks, and watch your surroundings when you play on the move.", "请注意安全:适时休息;边走边玩时请留意周围。"},
    {T::TermsParagraph4, "The game is offered as it is. We try to keep it working but cannot promise it is free of faults; progress can be lost if the device or its storage fails.", "游戏按现状提供。我们尽力让它正常运行,但不能保证没有错误;设备或存储出故障时,进度可能丢失。"},
    {T::TermsParagraph5, "These terms may change with an update of the game; the terms shown in the game are the ones that apply.", "这些条款可能随游戏更新而改变;以游戏中显示的条款为准。"},
    {T::PrivacyParagraph1, "Everything the game stores stays on this device: your progress, coins and shop items in its database, your settings, and a record of game events in its data folder.", "游戏存储的一切都留在本设备上:数据库中的进度、金币和商店物品,你的设置,以及数据文件夹中的游戏事件记录。"},
    {T::PrivacyParagraph2, "The game sends nothing off the device. The advertising, analytics and other services it uses are stand-ins that run on the device itself.", "游戏不会把任何数据发送到设备之外。它使用的广告、统计和其他服务都是在设备上运行的本地替身。"},
    {T::PrivacyParagraph3, "The one exception is an internet check a developer can switch on in services.json: it only asks the address written there whether it answers, and sends nothing else.", "唯一的例外是开发者可以在 services.json 中打开的网络检查:它只询问那里写的地址是否应答,不发送其他内容。"},
    {T::PrivacyParagraph4, "The game makes a random advertising id when it is installed and keeps it with your settings. It never asks for your name, e-mail, contacts or location.", "游戏在安装时生成一个随机的广告编号,与你的设置保存在一起。它不会询问你的姓名、电子邮件、联系人或位置。"},
    {T::PrivacyParagraph5, "To remove everything the game has stored, delete the game's data folder or uninstall the game.", "要删除游戏存储的一切,请删除游戏的数据文件夹或卸载游戏。"},
    {T::AdTitle, "SNAIL SPRINT", "蜗牛快跑"},
    {T::AdTagline, "The slowest race on Earth just got fast!", "世界上最慢的比赛变快了!"},
    {T::AdBadge, "Ad", "广告"},
    {T::AdPlayFree, "PLAY FREE", "免费玩"},
    {T::AdBanner, "Snail Sprint: play free", "蜗牛快跑:免费玩"},
    {T::AdRewardIn, "Reward in {}", "{} 秒后得奖励"},
    {T::AdSecondsLeft, "Ad {}", "广告 {}"},

    {T::TestButton, "Test", "测试"},
    {T::TestMenuTitle, "Test menu", "测试菜单"},
    {T::TestLevel, "Level", "关卡"},
    {T::TestCoins, "Coins", "金币"},
    {T::TestBannerAds, "Banner ads", "横幅广告"},
    {T::TestInterstitialAds, "Interstitial ads", "插屏广告"},
    {T::TestRewardedVideos, "Rewarded videos", "激励视频"},
    {T::TestDisableUi, "Disable UI", "隐藏界面"},
    {T::TestUnlockAll, "Unlock all shop items", "解锁全部商店物品"},
    {T::TestApply, "Accept", "确定"},
    {T::TestLevelRefused, "Level must be a whole number from 1 to {}, not \"{}\"", "关卡必须是 1 到 {} 的整数,不能是“{}”"},
    {T::TestCoinsRefused, "Coins must be a whole number from 0 up, not \"{}\"", "金币必须是不小于 0 的整数,不能是“{}”"},

    {T::ShowcaseStrength, "Strength", "力量"},
    {T::ShowcaseSound, "Sound", "声音"},
};

// Proves at compile time that row i belongs to the TextId with value i: Continue is 0 and must
// come first, NoThanks is 1, Ok is 2. To add a text, put its enumerator and its row at the same
// place in both lists.
constexpr bool InEnumOrder() {
  // The loop alone would not notice a missing last row, since the rows before it would still
  // match, and looking up that last text would then read past the table.
  if (std::size(kRows) != static_cast<size_t>(kTextCount)) return false;
  for (size_t i = 0; i < std::size(kRows); ++i)
    if (static_cast<size_t>(kRows[i].id) != i) return false;
  return true;
}
// Swapping two rows, or adding an enumerator without its row, stops the build here instead of
// showing the wrong text in the game.
static_assert(InEnumOrder(), "every text has one row, in the order of TextId");

Language g_language = Language::English;

}  // namespace

// The id must name a real text: TextId::Count is one past the last row. For example, TextId::Ok
// has the value 2, so row 2 is taken and Chinese gives its third column, "好的". A language other
// than Chinese gets the English column.
const char* TextIn(Language language, TextId id) {
  const Row& row = kRows[static_cast<size_t>(id)];
  return language == Language::Chinese ? row.chinese : row.english;
}

// The language is read at the moment of the call, so a pointer obtained earlier keeps its old
// language after a switch. TrF uses this result as its fmt format string, so both columns of a row
// must suit the same values in the same order: WeeklyDay takes the day first and the gift second
// in either language. A placeholder left without a value makes fmt throw.
const char* Tr(TextId id) { return TextIn(g_language, id); }

Language CurrentLanguage() { return g_language; }

// Starts at 0 together with English. Being unsigned it wraps round on overflow, so compare two
// revisions for being different, not for which is larger.
unsigned g_languageRevision = 0;

void SetLanguage(Language language) {
  // Compared before the assignment below, which would otherwise hide the change. Choosing the
  // language already shown leaves the counter alone, so nothing is rebuilt for it. From the start,
  // setting English keeps 0, Chinese makes it 1 and English again makes it 2; a text built at 0
  // then counts as stale although its language is back.
  if (language != g_language) ++g_languageRevision;
  g_language = language;
}

// Store this number next to a built text and build the text again once the number differs.
unsigned LanguageRevision() { return g_languageRevision; }

// LanguageFromCode reads both of these codes back to the same language, so a stored code survives
// a round trip; keep the two functions in step when a language is added.
const char* LanguageCode(Language language) { return language == Language::Chinese ? "zh" : "en"; }

// Only the leading part decides, so region, script and encoding are ignored: "zh_CN.UTF-8" is cut
// at position 2 and gives "zh", and "EN-gb" gives "en".
std::optional<Language> LanguageFromCode(std::string_view code) {
  // The language part of a locale name: up to the first '_', '-', '.' or '@'.
  const size_t end = code.find_first_of("_-.@");
  // Without a separator end is npos, and substr then takes the whole code. A copy is made because
  // the letters are changed in place and a string_view is read-only.
  std::string lang(code.substr(0, end));
  // std::tolower is undefined for negative values other than EOF, and a non-ASCII byte is negative
  // where char is signed, hence the cast to unsigned char first.
  for (char& c : lang) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The whole part must match: "zho" and "english" are not recognised.
  if (lang == "zh") return Language::Chinese;
  if (lang == "en") return Language::English;
  // Reached for an empty code too, and for one that begins with a separator. The caller picks the
  // fallback; the current language is not touched.
  return std::nullopt;
}

}  // namespace Platform
