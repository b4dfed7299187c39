/*
 * Reads the local time of day and turns a reading into text.
 */
#include "services/clock.hpp"

#include <sys/time.h>

#include <cstdio>
#include <ctime>

namespace qp {

ClockReading ReadClock() {
  timeval now{};
  ::gettimeofday(&now, nullptr);
  tm local{};
  ::localtime_r(&now.tv_sec, &local);
  return {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(now.tv_usec / 10000)};
}

Text TimeOfDay(const ClockReading& reading) {
  // Rounding the total lets the carry happen by itself: 10:59:59 and 50 hundredths is 39599
  // seconds, raised to 39600 and shown as 11:00:00.
  int total = (reading.hours * 60 + reading.minutes) * 60 + reading.seconds;
  if (reading.hundredths >= 50) ++total;
  char text[40];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", total / 3600, total / 60 % 60, total % 60);
  return text;
}

}  // namespace qp
