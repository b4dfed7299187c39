// The console: the screen model and the keyboard behind it.
//
//   Console      the screen, the key source and the keys typed for the user
//   PollKey      the waiting key or an empty key, at once
//   AwaitKey     shows the screen and sleeps until a key may be waiting
//   ReadKey      polls until a key is waiting, showing nothing
//   MarkProgress between the steps of long work: ending signals, and the screen now and then
//   Forever      a wait without a time limit
//   MarkerBeat   how long a flickering marker is shown and hidden
#pragma once

#include <chrono>
#include <deque>
#include <utility>

#include "console/ending.hpp"
#include "console/keys.hpp"
#include "console/screen.hpp"

namespace qp {

// A wait without a time limit.
inline constexpr std::chrono::milliseconds Forever{-1};
// Half a period of a waiting marker: shown this long, then hidden this long.
inline constexpr std::chrono::milliseconds MarkerBeat{250};

struct Console {
  explicit Console(KeySource& source) : keys(source) {}
  Screen screen;
  KeySource& keys;
  std::deque<Key> typedAhead;  // keys typed for the user, taken before those of the keyboard
};

// Both throw EndRequest once an ending signal has arrived.
inline Key PollKey(Console& console) {
  ThrowIfEnding();
  if (console.typedAhead.empty()) return console.keys.Poll();
  Key key = std::move(console.typedAhead.front());
  console.typedAhead.pop_front();
  return key;
}

inline void AwaitKey(Console& console, std::chrono::milliseconds patience) {
  ThrowIfEnding();
  if (!console.typedAhead.empty()) return;
  console.keys.AwaitKey(console.screen, patience);
  ThrowIfEnding();
}

// Called between the steps of long work (a load, a replacement, a search, ...): an ending
// signal ends the work at once, and the terminal shows its progress now and then.
inline void MarkProgress(Console& console) {
  ThrowIfEnding();
  console.keys.ShowProgress(console.screen);
}

inline Key ReadKey(Console& console) {
  for (;;) {
    if (Key key = PollKey(console); !key.empty()) return key;
    AwaitKey(console, Forever);
  }
}

}  // namespace qp
