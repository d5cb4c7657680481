#pragma once
// Which of the first race's hints the player has learnt, kept in the settings ("first_race_hints",
// one bit a hint) and forgotten with the progress, so a fresh save teaches them again.
namespace SelvarinKit::Utility::FirstTimeHints {

inline constexpr const char* kLearntKey = "first_race_hints";

enum class Hint : int {
  Drag = 1,          // the hand on the joystick, until the first move
  Collect = 2,       // "collect your colour", until the first pickup
  Guards = 4,        // the guards' numbers against the player's, until a bridge is crossed
  Punched = 8,       // the player was punched over
  Gate = 16,         // a gate changed the player's dumbbells
  ThrownBack = 32,   // a bridge threw the player back
  Refused = 64,      // a bridge would not take the player
};

/// True once `hint` has been learnt on this save.
bool IsLearnt(Hint hint);
/// Remembers `hint` as learnt.
void Learn(Hint hint);
/// Forgets every hint (the progress started over).
void ForgetAll();

}  // namespace SelvarinKit::Utility::FirstTimeHints
