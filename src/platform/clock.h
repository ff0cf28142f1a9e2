// Today's date and time, in local time.
#ifndef FOLIOSET_PLATFORM_CLOCK_H_
#define FOLIOSET_PLATFORM_CLOCK_H_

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
};

class SystemClock : public Clock {
 public:
  LocalTime now() const override;
};

class FixedClock : public Clock {
 public:
  explicit FixedClock(LocalTime t) : t_(t) {}
  LocalTime now() const override { return t_; }

 private:
  LocalTime t_;
};

}  // namespace folioset::platform

#endif  // FOLIOSET_PLATFORM_CLOCK_H_
