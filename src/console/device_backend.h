// What the backends of real devices (the terminal, the Windows console)
// share: keys and mouse events queued by their own pump, and the waits
// built on it.
#pragma once

#include <chrono>
#include <deque>
#include <vector>

#include "console/console.h"

namespace con {

// The cursor as a console device shows it. A console may change it on its
// own (wine's shows it again after the window was resized), so a backend
// compares what the device reports with what the screen wants.
struct DeviceCursor {
  bool visible = false;
  int size = 0;  // percent of the cell it fills, when visible
  int x = 0, y = 0;  // 1-based, when visible
  bool operator==(const DeviceCursor&) const = default;
};
constexpr int kNormalCursorSize = 25;  // the Windows console's underline
DeviceCursor WantedCursor(const Screen& s);
// Whether `shown` must be set anew to become `wanted`; a hidden cursor's
// size and place do not matter.
bool CursorNeedsSetting(const DeviceCursor& shown, const DeviceCursor& wanted);

class DeviceBackend : public Backend {
 public:
  bool event_waiting() override;
  Event read_event() override;
  long idle(long polls) override;
  void sleep_ms(int ms) override;
  // From now on sleep_ms only handles what has come (TerminalOptions).
  void PausesTakeNoTime() { no_pauses_ = true; }

 protected:
  using Clock = std::chrono::steady_clock;
  // Reads keys and mouse events into events_ and handles the device's
  // other events until `until`, or until one is queued when stop_on_key;
  // sleeps, never spins. Returns whether events wait.
  virtual bool Pump(Clock::time_point until, bool stop_on_key) = 0;
  void QueueKeys(const std::vector<int>& codes) {
    for (int c : codes) events_.push_back(Event::Key(c));
  }

  std::deque<Event> events_;

 private:
  bool no_pauses_ = false;
};

}  // namespace con
