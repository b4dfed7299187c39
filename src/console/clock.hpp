// The clock: the time of day as the printed listing shows it.
#pragma once

#include "console/text.hpp"

namespace qp {

struct ClockReading {
  int hours = 0;       // 0-23
  int minutes = 0;     // 0-59
  int seconds = 0;     // 0-59
  int hundredths = 0;  // 0-99
};

ClockReading ReadClock();

// "hh:mm:ss", to the nearest second: 50 hundredths and more add a second, carrying into the
// minutes and hours, so the last half second of a day reads "24:00:00".
Text TimeOfDay(const ClockReading& reading);
inline Text TimeOfDay() {
  return TimeOfDay(ReadClock());
}

}  // namespace qp
