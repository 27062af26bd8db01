// What the backends of real devices (the terminal, the Windows console)
// share: keys queued by their own pump, and the waits built on it.
#pragma once

#include <chrono>
#include <deque>

#include "console/console.h"

namespace con {

class DeviceBackend : public Backend {
 public:
  bool key_waiting() override;
  int read_key() override;
  long idle(long polls) override;
  void sleep_ms(int ms) override;

 protected:
  using Clock = std::chrono::steady_clock;
  // Reads keys into keys_ and handles the device's events until `until`,
  // or until a key is queued when stop_on_key; sleeps, never spins.
  // Returns whether keys wait.
  virtual bool Pump(Clock::time_point until, bool stop_on_key) = 0;

  std::deque<int> keys_;
};

}  // namespace con
