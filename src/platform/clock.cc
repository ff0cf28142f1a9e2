#include "platform/clock.h"

#include <ctime>

namespace folioset::platform {

LocalTime SystemClock::now() const {
  // time() reads the tick-coarse clock, which can lag a file stamp the
  // kernel took a moment earlier from the fine clock.
  struct timespec fine = {};
  clock_gettime(CLOCK_REALTIME, &fine);
  std::time_t t = fine.tv_sec;
  struct tm parts = {};
  localtime_r(&t, &parts);
  LocalTime result;
  result.year = parts.tm_year + 1900;
  result.month = parts.tm_mon + 1;
  result.day = parts.tm_mday;
  result.hour = parts.tm_hour;
  result.minute = parts.tm_min;
  result.second = parts.tm_sec;
  return result;
}

int64_t SystemClock::steadyMilliseconds() const {
  struct timespec t = {};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

}  // namespace folioset::platform
