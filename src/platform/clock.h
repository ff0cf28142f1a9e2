// Today's date and time, in local time, and a clock for measuring intervals.
#ifndef FOLIOSET_PLATFORM_CLOCK_H_
#define FOLIOSET_PLATFORM_CLOCK_H_

#include <cstdint>

namespace folioset::platform {

struct LocalTime {
  int year = 0;  // four digits
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime now() const = 0;
  // Milliseconds from an arbitrary start; never goes back, whatever is
  // done to the date and time.
  virtual int64_t steadyMilliseconds() const = 0;
};

class SystemClock : public Clock {
 public:
  LocalTime now() const override;
  int64_t steadyMilliseconds() const override;
};

// Stands still: the same date and time, and no time passes.
class FixedClock : public Clock {
 public:
  explicit FixedClock(LocalTime t) : t_(t) {}
  LocalTime now() const override { return t_; }
  int64_t steadyMilliseconds() const override { return 0; }

 private:
  LocalTime t_;
};

}  // namespace folioset::platform

#endif  // FOLIOSET_PLATFORM_CLOCK_H_
