// The clock seam: the minute of the hour for the time accounting, today's date for the
// player register, a seed for the random generator, and the waits (Delay and the idle
// release). Tests drive the door with a scripted clock.
#pragma once

#include <cstdint>
#include <span>

#include "platform/steady_minutes.hpp"

namespace zb {

struct CivilDate {
  int year = 0;   // four digits
  int month = 0;  // 1-12
  int day = 0;    // 1-31
};

class Clock {
 public:
  virtual ~Clock() = default;
  // 0-59; the minutes the time accounting counts, so they move on with the time that
  // passes, not with steps of the wall clock.
  virtual int MinuteOfHour() = 0;
  virtual CivilDate Today() = 0;
  virtual std::uint64_t Seed() = 0;
  virtual void SleepMs(int ms) = 0;
  // Waits until one of the descriptors is readable or `ms` have passed; returns at once
  // on a signal. Descriptors below 0 are ignored.
  virtual void WaitForInput(std::span<const int> fds, int ms) = 0;
  // The same, and also ends once `out_fd` takes output again (ignored below 0).
  virtual void WaitForInputOrRoom(std::span<const int> fds, int out_fd, int ms) {
    (void)out_fd;
    WaitForInput(fds, ms);
  }
  // Milliseconds until MinuteOfHour() next changes (1-60000), or -1 when this clock
  // cannot say; a wait then looks at the clock again after a short slice.
  virtual int MsToNextMinute() { return -1; }
};

// The host's local time and poll(). The minutes of the hour come from the steady clock
// once the local time has placed them; the date is the local time's. A wait also watches
// the signal wake-up pipe, so a signal that came just before it ends it at once.
class SystemClock final : public Clock {
 public:
  int MinuteOfHour() override;
  CivilDate Today() override;
  std::uint64_t Seed() override;
  void SleepMs(int ms) override;
  void WaitForInput(std::span<const int> fds, int ms) override;
  void WaitForInputOrRoom(std::span<const int> fds, int out_fd, int ms) override;
  int MsToNextMinute() override;

 private:
  SteadyMinutes minutes_;
};

}  // namespace zb
