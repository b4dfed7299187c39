// The clock: the time of day as the printed listing shows it.
#pragma once

#include <functional>

#include "base/text.hpp"

namespace qp {

struct ClockReading {
  int hours = 0;       // 0-23
  int minutes = 0;     // 0-59
  int seconds = 0;     // 0-59
  int hundredths = 0;  // 0-99
};

// The system's clock, in local time.
ClockReading ReadClock();
// Where the editor reads the time: the system's clock, or a clock of a test's own.
using ClockSource = std::function<ClockReading()>;

// "hh:mm:ss", to the nearest second: 50 hundredths and more add a second, carrying into the
// minutes and hours, so the last half second of a day reads "24:00:00".
Text TimeOfDay(const ClockReading& reading);

}  // namespace qp
