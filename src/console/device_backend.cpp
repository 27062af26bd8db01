/*
 * Builds the waits on the backend's Pump, which fills events_; they differ in deadline and in
 * whether a queued event ends them.
 */
#include "console/device_backend.h"

#include <algorithm>
#include <climits>

namespace con {

bool DeviceBackend::event_waiting() { return Pump(Clock::now(), true); }

Event DeviceBackend::read_event() {
  Pump(Clock::time_point::max(), true);
  Event e = events_.front();
  events_.pop_front();
  return e;
}

long DeviceBackend::idle(long polls) {
  if (polls <= 0) return 0;
  // Leaves a factor of 1000 spare, so the microseconds still fit when converted to nanoseconds.
  polls = std::min(polls, LONG_MAX / kPollMicros / 1000);
  Clock::time_point start = Clock::now();
  if (!Pump(start + std::chrono::microseconds(polls * kPollMicros), true)) return polls;
  auto waited = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
  // Kept below polls, since returning polls itself means no event came.
  return std::min(polls - 1, static_cast<long>(waited / kPollMicros));
}

DeviceCursor WantedCursor(const Screen& s) {
  if (s.cursor_shape == 0) return {};
  return {true, kNormalCursorSize, s.x, s.y};
}

bool CursorNeedsSetting(const DeviceCursor& shown, const DeviceCursor& wanted) {
  if (!wanted.visible) return shown.visible;
  return !(shown == wanted);
}

void DeviceBackend::sleep_ms(int ms) {
  // Without pauses the deadline is now, so input already there is still read.
  if (ms > 0) Pump(Clock::now() + std::chrono::milliseconds(no_pauses_ ? 0 : ms), false);
}

}  // namespace con
