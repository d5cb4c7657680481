#pragma once
// The kit's stateless helpers that nearly every part of the game calls.
#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Random.h"
#include "platform/core/Templates.h"

namespace Platform {
class Object;
class Transform;
}  // namespace Platform

namespace SelvarinKit::Utility {

/// Red, green, blue, alpha, each 0 to 1.
using Color = Platform::Vec4;

/// The haptics facility's patterns, values 0 to 9.
enum class HapticType {
  Selection, Success, Warning, Failure, LightImpact, MediumImpact, HeavyImpact, RigidImpact, SoftImpact, None
};

/// World-aligned bounds of a volume.
struct WorldBounds {
  Platform::Vec3 min{0};
  Platform::Vec3 max{0};
};

/// What the placement helpers need from a collider: its world bounds and closest point.
class BoxVolume {
 public:
  virtual ~BoxVolume() = default;
  virtual WorldBounds Bounds() const = 0;
  /// The point of the shape closest to `point` (the point itself when inside).
  virtual Platform::Vec3 ClosestPoint(const Platform::Vec3& point) const = 0;
};

namespace GameUtility {

/// The running level number, counted on across generated levels ("Analytics_Level_Number", 1).
int GetLevelNumber();
/// True when a real number drawn from [0, 1] is strictly below `chance`.
bool ShouldDoSomethingWithChanceOf(float chance);

/// The declared value (ascending numbers) at an index drawn from [startFrom, count); throws when
/// that range holds no index.
template <class E, size_t N>
E GetRandomEnumValue(const std::array<E, N>& valuesInOrder, int startFrom = 0) {
  const int n = static_cast<int>(N);
  if (startFrom < 0 || startFrom >= n)
    throw std::out_of_range("GetRandomEnumValue: start " + std::to_string(startFrom) + " is outside the " +
                            std::to_string(n) + " values");
  return valuesInOrder[static_cast<size_t>(Platform::Random::Range(startFrom, n))];
}
/// The declared value at index `number` modulo the count of values.
template <class E, size_t N>
E ConvertNumberToEnum(const std::array<E, N>& valuesInOrder, int number) {
  const int n = static_cast<int>(N);
  return valuesInOrder[static_cast<size_t>(((number % n) + n) % n)];
}

/// In-place Fisher-Yates with the process-wide shuffle generator.
template <class T>
void Shuffle(std::vector<T>& list) {
  auto& rng = Platform::ShuffleRandom::Generator();
  size_t n = list.size();
  while (n > 1) {
    const auto k = static_cast<size_t>(rng.Range(0, static_cast<int>(n)));
    --n;
    std::swap(list[k], list[n]);
  }
}

/// A random point inside the volume; y is drawn when `isRandomYPosition`, else `y`.
Platform::Vec3 RandomPointInBox(const BoxVolume& box, bool isRandomYPosition, float y, float margin);
/// The point lies in the volume's footprint (x and z) and within `yRadis` of its closest point's height.
bool IsPointInBox(const Platform::Vec3& point, const BoxVolume& box, float yRadis);
/// The random pose CreateObjectInsideBox gives its copy, drawn the same way.
void PoseInsideBox(const BoxVolume& box, float spawnYPosition, bool isRandomYPosition, bool randomRotation,
                   Platform::Vec3& position, Platform::Quat& rotation);
/// A copy of the template at a random point of the box, child of `parent` (world placement kept).
Platform::Object& CreateObjectInsideBox(Platform::TemplateId objectTemplate, const BoxVolume& box,
                                        Platform::Transform* parent, float spawnYPosition,
                                        bool isRandomYPosition, bool randomRotation);
/// A character copy at a random point of the box, turned 180 degrees about the vertical axis.
Platform::Object& CreateCharacterInsideBox(Platform::TemplateId characterTemplate, const BoxVolume& box,
                                           Platform::Transform* parent);
/// A copy of the template as a child of `parent`, keeping the template's local placement.
Platform::Object& CreateFromTemplate(Platform::TemplateId objectTemplate, Platform::Transform& parent);

/// Longest colour or vector text the decoders accept (outside text is bounded before it is read).
inline constexpr size_t kMaxColorTextLength = 256;
/// Longest colour list text the decoders accept.
inline constexpr size_t kMaxColorListTextLength = 64 * kMaxColorTextLength;

/// "RGBA(r, g, b, a)" with three decimals per channel.
std::string GetStringFromColor(const Color& color);
/// Parses a colour text; fewer than four numbers, a piece that is no number or a text longer
/// than kMaxColorTextLength throws. Linear in the text's length.
Color GetColorFromString(std::string_view text);
/// Parses a "#"-terminated colour list; the empty text throws.
std::vector<Color> GetColorArrayFromString(std::string_view text);
/// Each colour's text followed by "#"; an empty list gives the empty text.
std::string GetStringFromColorArray(const std::vector<Color>& colors);
/// Parses "x, y, z" with or without parentheses.
Platform::Vec3 GetVector3FromString(std::string_view text);

/// Heading (0 to 360) of the rotation that turns world up towards `to - from`.
float AngleBetweenVector3(const Platform::Vec3& from, const Platform::Vec3& to);
/// Degrees in [0, 360): 0 along +y, 90 along +x.
float AngleBetweenVector2Touch(const Platform::Vec2& v);
/// Degrees in (-180, 180].
float AngleBetweenVector2Normal(const Platform::Vec2& v);

/// Plays one haptic pattern unless "is_vibrate_muted" is 1.
void Vibrate(HapticType type);
/// Where haptic patterns go (the device's haptics); the default writes them to the log.
void SetHapticsPlayer(std::function<void(HapticType)> player);
/// Sets the physics world's gravity to (0, gravity, 0).
void ChangeGravity(float gravity);
/// The internet-reachability flag kept by the analytics transport.
bool HaveInternet();
/// The analytics transport plugs its reachability flag in here; online until it does.
void SetInternetFlagSource(std::function<bool()> source);

/// One of 17 opponent display names, each equally likely.
const std::string& GetRandomName();
/// Weekly gifts claimed so far; a damaged count reads 0 (and is logged once).
int64_t GetClaimedWeeklyAchievements();
/// Seconds until the next weekly gift opens, at most its period; negative means it is open.
int64_t GetTimeToOpenNewWeeklyAchievement();
/// "8500 m" up to 9000, "9 km" from 9001.
std::string GetHeightString(int height);

}  // namespace GameUtility
}  // namespace SelvarinKit::Utility
