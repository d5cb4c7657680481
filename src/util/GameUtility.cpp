/*
 * Gathers free functions for random placement in volumes, colour and vector texts, angles,
 * haptics, names and the weekly gift's timer. Colour and vector texts go through ParsePieces,
 * which bounds the length, strips decoration, splits at commas and parses. Placement goes through
 * RandomPointInBox, which redraws until a point fits. The haptics player and the internet source
 * are replaceable functions with working defaults, so callers need not wait for them to be plugged
 * in.
 */
#include "util/GameUtility.h"

#include "platform/core/Texts.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <set>
#include <string>

#include <fmt/format.h>

#include "platform/core/Device.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Settings.h"
#include "platform/core/Transform.h"
#include "platform/physics/Physics.h"
#include "util/LanguageUtility.h"

namespace SelvarinKit::Utility::GameUtility {

using Platform::Vec2;
using Platform::Vec3;

namespace {

constexpr float kRadToDeg = 57.29578f;

// One pass over the text: each removed token is skipped where it starts, so the cost grows with
// the text's length times the few short tokens, never with the square of the length.
std::string Stripped(std::string_view text, std::initializer_list<std::string_view> removed) {
  std::string s;
  s.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    size_t skip = 0;
    // The first token in list order that matches wins. Near the end of the text compare sees only
    // what is left, so a longer token simply does not match.
    for (std::string_view r : removed)
      if (text.compare(i, r.size(), r) == 0) {
        skip = r.size();
        break;
      }
    if (skip) i += skip;
    else s.push_back(text[i++]);
  }
  return s;
}

// Empty pieces are kept: "a,,b" gives three pieces and an empty text gives one. The pieces are
// views into the argument, whose characters must outlive them.
std::vector<std::string_view> Split(std::string_view s, char separator) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  while (true) {
    const size_t at = s.find(separator, start);
    pieces.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  return pieces;
}

void CheckLength(std::string_view text, size_t limit, std::string_view what) {
  if (text.size() > limit)
    throw std::invalid_argument(fmt::format("{} text of {} characters is longer than the {} allowed", what,
                                            text.size(), limit));
}

std::vector<float> ParsePieces(std::string_view text, std::initializer_list<std::string_view> removed,
                               size_t needed, std::string_view what) {
  CheckLength(text, kMaxColorTextLength, what);
  // Has to stay a named local, because the pieces below point into it.
  const std::string clean = Stripped(text, removed);
  const auto pieces = Split(clean, ',');
  // Extra numbers are ignored: a vector text with four uses its first three.
  if (pieces.size() < needed)
    throw std::invalid_argument(
        fmt::format("{} \"{}\" has fewer than {} numbers", what, LanguageUtility::Excerpt(text), needed));
  std::vector<float> values;
  for (size_t i = 0; i < needed; ++i) values.push_back(LanguageUtility::LangIndependentParseFloat(pieces[i]));
  return values;
}

// The tolerance is a millionth of the larger magnitude, about 0.0001 at 100. The tiny floor lets
// two zeros pass the strict comparison.
bool Approximately(float a, float b) {
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), FLT_TRUE_MIN * 8);
}

// Returns a reference so that SetHapticsPlayer can replace the function in place; the static is
// built on first use, whatever the start-up order.
std::function<void(HapticType)>& HapticsPlayer() {
  static std::function<void(HapticType)> player = [](HapticType type) {
    Platform::Debug::Log("Haptic {}", static_cast<int>(type));
  };
  return player;
}

// A text setting holding a whole number from 0 to `highest` ("0" when absent). A damaged one
// counts as 0, so the weekly gift starts its wait again instead of failing every time it is asked.
constexpr int64_t kMostWeeklyGifts = 1'000'000;

int64_t SettingAsInt64(const char* key, int64_t highest) {
  return Platform::Settings::GetTextInt64In(key, 0, 0, highest);
}

std::function<bool()>& InternetSource() {
  static std::function<bool()> source = [] { return true; };
  return source;
}

}  // namespace

// Far from the integer limit, so the win that steps it can never overflow it.
int GetLevelNumber() { return Platform::Settings::GetIntIn("Analytics_Level_Number", 1, 1, 1'000'000'000); }

// The comparison is strict, so a chance of 0 never succeeds, even on a draw of exactly 0.
bool ShouldDoSomethingWithChanceOf(float chance) { return Platform::Random::Range(0.0f, 1.0f) < chance; }

bool IsPointInBox(const Vec3& point, const BoxVolume& box, float yRadis) {
  // An unchanged x and z mean the point is inside the box or straight above or below it. With a
  // top at 2 and yRadis 0.3, a height of 2.2 passes and 2.5 does not.
  const Vec3 c = box.ClosestPoint(point);
  return Approximately(point.x, c.x) && Approximately(point.z, c.z) && std::fabs(point.y - c.y) < yRadis;
}

Vec3 RandomPointInBox(const BoxVolume& box, bool isRandomYPosition, float y, float margin) {
  // There is no limit on attempts: the loop ends only when a draw is accepted, so the box must
  // fill a fair share of its margin-reduced bounds.
  while (true) {
    const WorldBounds b = box.Bounds();
    const float x = Platform::Random::Range(b.min.x + margin, b.max.x - margin);
    // Drawn and tested even when the caller fixes y, so each attempt takes three draws. A fixed y
    // is returned without being tested against the box.
    const float randomY = Platform::Random::Range(b.min.y, b.max.y);
    // The margin narrows z only at its far side.
    const float z = Platform::Random::Range(b.min.z, b.max.z - margin);
    // The bounds of a rotated box are larger than the box: draw again until inside.
    if (IsPointInBox(Vec3(x, randomY, z), box, 0.3f)) return Vec3(x, isRandomYPosition ? randomY : y, z);
  }
}

void PoseInsideBox(const BoxVolume& box, float spawnYPosition, bool isRandomYPosition, bool randomRotation,
                   Platform::Vec3& position, Platform::Quat& rotation) {
  position = RandomPointInBox(box, isRandomYPosition, spawnYPosition, 0);
  // The three angles are whole degrees and are drawn even when no rotation is wanted, so the flag
  // does not shift later draws.
  const float ax = static_cast<float>(Platform::Random::Range(0, 360));
  const float ay = static_cast<float>(Platform::Random::Range(0, 360));
  const float az = static_cast<float>(Platform::Random::Range(0, 360));
  rotation = randomRotation ? Platform::QuatFromEuler(Vec3(ax, ay, az)) : Platform::Quat(1, 0, 0, 0);
}

Platform::Object& CreateObjectInsideBox(Platform::TemplateId objectTemplate, const BoxVolume& box,
                                        Platform::Transform* parent, float spawnYPosition, bool isRandomYPosition,
                                        bool randomRotation) {
  Vec3 p;
  Platform::Quat rotation;
  PoseInsideBox(box, spawnYPosition, isRandomYPosition, randomRotation, p, rotation);
  return Platform::Templates::Instantiate(objectTemplate, parent, p, rotation);
}

Platform::Object& CreateCharacterInsideBox(Platform::TemplateId characterTemplate, const BoxVolume& box,
                                           Platform::Transform* parent) {
  // The height is fixed at 0.5 and the pose unrotated, so the heading set next is the only turn.
  Platform::Object& o = CreateObjectInsideBox(characterTemplate, box, parent, 0.5f, false, false);
  o.GetTransform().SetRotation(Platform::HeadingRotation(180));
  return o;
}

Platform::Object& CreateFromTemplate(Platform::TemplateId objectTemplate, Platform::Transform& parent) {
  // The parent's own position and rotation are passed as the copy's pose.
  return Platform::Templates::Instantiate(objectTemplate, &parent, parent.Position(), parent.Rotation());
}

std::string GetStringFromColor(const Color& c) {
  // Three decimals make the round trip lossy: 0.12345 comes back as 0.123.
  return fmt::format("RGBA({:.3f}, {:.3f}, {:.3f}, {:.3f})", c.r, c.g, c.b, c.a);
}

Color GetColorFromString(std::string_view text) {
  // "RGBA(0.5, 1, 0, 1)" is reduced to "0.5,1,0,1" before it is split.
  const auto v = ParsePieces(text, {"RGBA(", ")", " "}, 4, "Colour");
  return Color(v[0], v[1], v[2], v[3]);
}

std::vector<Color> GetColorArrayFromString(std::string_view text) {
  if (text.empty()) throw std::invalid_argument("An empty colour list text has no trailing \"#\"");
  CheckLength(text, kMaxColorListTextLength, "Colour list");
  std::vector<Color> colors;
  // The last character is dropped as the closing "#". Otherwise the split would end in an empty
  // piece, which has too few numbers and would throw.
  for (std::string_view piece : Split(text.substr(0, text.size() - 1), '#')) colors.push_back(GetColorFromString(piece));
  return colors;
}

// The empty text made from an empty list is refused by GetColorArrayFromString, so callers handle
// that case themselves.
std::string GetStringFromColorArray(const std::vector<Color>& colors) {
  std::string out;
  for (const Color& c : colors) out += GetStringFromColor(c) + "#";
  return out;
}

Vec3 GetVector3FromString(std::string_view text) {
  const auto v = ParsePieces(text, {"(", ")", " "}, 3, "Vector");
  return Vec3(v[0], v[1], v[2]);
}

float AngleBetweenVector3(const Vec3& from, const Vec3& to) {
  const Vec3 up = Platform::kUp;
  const float length = glm::length(to - from);
  // Coinciding points have no direction; returning here avoids dividing by zero.
  if (length <= 0) return 0;
  const Vec3 d = (to - from) / length;
  // One plus the cosine, paired with the cross product, normalises to the shortest turn from up to
  // d. As d nears straight down both shrink to zero and could not be normalised, hence the special
  // case.
  const float w = 1 + glm::dot(up, d);
  // Straight down: any half turn will do; take the one about +x.
  const Platform::Quat q = w < 1e-6f ? Platform::Quat(0, 1, 0, 0)
                                     : glm::normalize(Platform::Quat(w, glm::cross(up, d)));
  return Platform::EulerFromQuat(q).y;
}

float AngleBetweenVector2Touch(const Vec2& v) {
  // x comes before y in atan2, so the angle is measured from +y towards +x. For (-1, 0) it gives
  // -90, which the next step turns into 270.
  float angle = std::atan2(v.x, v.y) * kRadToDeg;
  if (v.x < 0) angle += 360;
  return angle;
}

// The same measure without the wrap: (-1, 0) stays at -90.
float AngleBetweenVector2Normal(const Vec2& v) { return std::atan2(v.x, v.y) * kRadToDeg; }

void Vibrate(HapticType type) {
  // Only the value 1 mutes; a missing setting reads as 0 and lets the haptics play.
  if (Platform::Settings::GetInt("is_vibrate_muted", 0) == 1) return;
  HapticsPlayer()(type);
}

// The function must not be empty, since Vibrate calls it without a check.
void SetHapticsPlayer(std::function<void(HapticType)> player) { HapticsPlayer() = std::move(player); }

void ChangeGravity(float gravity) { Platform::Physics::SetGravity(Vec3(0, gravity, 0)); }

bool HaveInternet() { return InternetSource()(); }

// Must not be empty either: HaveInternet calls it directly.
void SetInternetFlagSource(std::function<bool()> source) { InternetSource() = std::move(source); }

const std::string& GetRandomName() {
  static const std::array<std::string, 17> names = {"Max",   "Luna", "Rocky", "Zoe",  "Milo",  "Ivy",
                                                    "Bruno", "Nia",  "Tank",  "Kai",  "Pixie", "Hugo",
                                                    "Remy",  "Juno", "Bolt",  "Tess", "Ozzy"};
  // The same names as Chinese players would read them; one draw either way, so races stay the same.
  static const std::array<std::string, 17> chinese = {"小马", "露娜", "洛奇", "佐伊", "米洛", "艾薇", "布鲁诺", "妮娅", "坦克",
                                                      "凯",   "皮皮", "雨果", "雷米", "朱诺", "闪电", "苔丝", "奥兹"};
  // The upper bound is exclusive, giving 0 to 16. The one index serves both lists, so they must
  // keep the same length and order.
  const auto pick = static_cast<size_t>(Platform::Random::Range(0, static_cast<int>(names.size())));
  return Platform::CurrentLanguage() == Platform::Language::Chinese ? chinese[pick] : names[pick];
}

int64_t GetClaimedWeeklyAchievements() { return SettingAsInt64("last_weekly_achievement", kMostWeeklyGifts); }

// Asking also starts the clock: with no usable start time stored, the present moment is saved and
// the full wait is returned.
int64_t GetTimeToOpenNewWeeklyAchievement() {
  const int64_t now = Platform::Device::UnixTimeSeconds();
  const int64_t claimed = GetClaimedWeeklyAchievements();
  // Up to the year 9999: the sums below stay far inside 64 bits.
  int64_t start = SettingAsInt64("last_weekly_achievement_time", 253'402'300'799);
  // A start in the future (the clock was set back) would stretch the wait past the gift's own
  // period: the wait starts again from now instead.
  if (start == 0 || start > now) {
    start = now;
    Platform::Settings::SetString("last_weekly_achievement_time", std::to_string(now));
  }
  // The wait is 900 seconds before the first claim and 86400 after it. Unclaimed, with a start of
  // 1000, a call at 1600 returns 300 and one at 2000 returns -100.
  const int64_t wait = claimed < 1 ? 900 : 86400;
  return start + wait - now;
}

std::string GetHeightString(int height) {
  if (height <= 9000) return Platform::TrF(Platform::TextId::Metres, height);
  // Integer division cuts rather than rounds: 9999 shows as 9 kilometres.
  return Platform::TrF(Platform::TextId::Kilometres, height / 1000);
}

}  // namespace SelvarinKit::Utility::GameUtility
