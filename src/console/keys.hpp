// Keys and where they come from.
//
// A key is a text: one character for a key with a character code (Enter is 13, Backspace 8,
// Ctrl-C 3), two for a key without one (code 0, then the PC scan code), empty for no key.
// The KeySource interface has two implementations: the terminal, and a script for tests.
#pragma once

#include <chrono>
#include <cstdint>

#include "base/text.hpp"

namespace qp {

class Screen;

using Key = Text;

namespace scan {
inline constexpr std::uint8_t F1 = 59;  // F1 to F10 are 59 to 68
inline constexpr std::uint8_t Home = 71;
inline constexpr std::uint8_t Up = 72;
inline constexpr std::uint8_t PgUp = 73;
inline constexpr std::uint8_t Left = 75;
inline constexpr std::uint8_t Right = 77;
inline constexpr std::uint8_t End = 79;
inline constexpr std::uint8_t Down = 80;
inline constexpr std::uint8_t PgDn = 81;
inline constexpr std::uint8_t Ins = 82;
inline constexpr std::uint8_t Del = 83;
inline constexpr std::uint8_t CtrlEnd = 117;
}  // namespace scan

namespace code {
inline constexpr char Break = 3;  // Ctrl-C and Ctrl-Break
inline constexpr char Backspace = 8;
inline constexpr char Tab = 9;
inline constexpr char Enter = 13;
inline constexpr char Esc = 27;
inline constexpr char Delete = 127;
}  // namespace code

inline Key ExtendedKey(std::uint8_t scanCode) {
  return Key{'\0', CharOf(scanCode)};
}
inline bool IsExtended(const Key& key) {
  return key.size() == 2 && key[0] == '\0';
}
// The scan code of an extended key, 0 for any other key.
inline std::uint8_t ScanCodeOf(const Key& key) {
  return IsExtended(key) ? CodeOf(key[1]) : 0;
}

class KeySource {
 public:
  virtual ~KeySource() = default;
  // The next waiting key, or an empty key at once when none is waiting.
  virtual Key Poll() = 0;
  // Called when a poll found no key: shows the screen and waits until a key is waiting or
  // the patience runs out. Returns at once when a key is already waiting. A patience other
  // than Forever is the beat of a flickering marker, the cursor of its own: the terminal
  // hides its cursor meanwhile rather than have it travel between marker and line.
  virtual void AwaitKey(Screen& screen, std::chrono::milliseconds patience) = 0;
  // Shows the screen and lets a moment pass, reading nothing; a waiting key cuts it short.
  virtual void Pause(Screen& screen, std::chrono::milliseconds moment) { AwaitKey(screen, moment); }
  // Called between the steps of long work: shows the screen now and then, so that the work
  // is seen to go on. Reads nothing; the terminal also suspends the program here when asked.
  virtual void ShowProgress(Screen&) {}
};

}  // namespace qp
