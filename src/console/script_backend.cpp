// The scripted backend for tests: keys and idle pauses from a queue, time
// from a virtual clock that only the script's waits advance.
#include "console/script_backend.h"

#include <algorithm>

namespace con {

namespace {

constexpr long long kDaySecs = 24 * 3600;

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int MonthDays(int m, int y) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m == 2 && IsLeap(y)) return 29;
  // Any month outside 1 to 12 gets 31 days, so a bad one never indexes past the table.
  return (m >= 1 && m <= 12) ? days[m - 1] : 31;
}

// Carries the day into the month and the month into the year: 31.12.2026 becomes 1.1.2027.
Date NextDay(Date d) {
  if (++d.day > MonthDays(d.month, d.year)) {
    d.day = 1;
    if (++d.month > 12) {
      d.month = 1;
      ++d.year;
    }
  }
  return d;
}

}  // namespace

ScriptBackend::ScriptBackend() : start_secs_(12 * 3600) {}

void ScriptBackend::key(int code) { script_.push_back({false, 0, Event::Key(code)}); }

void ScriptBackend::keys(const std::string& s) {
  // The unsigned loop variable keeps bytes above 0x7F as codes 128 to 255 instead of negative
  // ones.
  for (unsigned char c : s) key(c);
}

void ScriptBackend::ext(int scan) {
  key(0);
  key(scan);
}

void ScriptBackend::pause(long polls) {
  // A queued pause of no polls would make event_waiting() answer false although the next event is
  // due at once.
  if (polls > 0) script_.push_back({true, polls, {}});
}

void ScriptBackend::mouse(Mouse m) { script_.push_back({false, 0, Event::Of(m)}); }

void ScriptBackend::click(int x, int y, int button) {
  mouse({Mouse::Press, x, y, button});
  mouse({Mouse::Release, x, y, button});
}

void ScriptBackend::double_click(int x, int y) {
  click(x, y);
  mouse({Mouse::DoubleClick, x, y, 1});
  mouse({Mouse::Release, x, y, 1});
}

void ScriptBackend::wheel(bool up, int x, int y) { mouse({up ? Mouse::WheelUp : Mouse::WheelDown, x, y, 0}); }

void ScriptBackend::write_request() { script_.push_back({false, 0, Event::WriteRequest()}); }

void ScriptBackend::set_clock(Date d, Time t) {
  // micros_ is left alone, so time already passed counts on top of the new start: after a minute
  // of pauses, setting 10:00:00 reads 10:01:00.
  start_date_ = d;
  start_secs_ = t.hour * 3600LL + t.minute * 60LL + t.second;
}

std::string ScriptBackend::beeps() const { return std::string(bells_, '*'); }

void ScriptBackend::present(const Screen&) { ++presents_; }

bool ScriptBackend::event_waiting() { return !script_.empty() && !script_.front().is_pause; }

// A blocking read sleeps through the pauses in front of the event.
void ScriptBackend::SkipPauses() {
  while (!script_.empty() && script_.front().is_pause) {
    // Time moves here but polls_ does not: that counts only what idle() granted.
    micros_ += script_.front().value * kPollMicros;
    script_.pop_front();
  }
  if (script_.empty()) throw ScriptEnd{};
}

Event ScriptBackend::read_event() {
  SkipPauses();
  const Event& front = script_.front().event;
  // Keys go through the virtual read_key(), so an override sees them here too.
  if (!front.is_mouse && !front.is_write_request) return Event::Key(read_key());
  // Copied, since pop_front() destroys the item that front refers to.
  Event e = script_.front().event;
  script_.pop_front();
  return e;
}

int ScriptBackend::read_key() {
  SkipPauses();
  // Called for a key in front; mouse events and requests are read_event's.
  while (script_.front().event.is_mouse || script_.front().event.is_write_request) {
    script_.pop_front();
    // A pause may follow the dropped event and its time still has to pass; a script that ends here
    // throws ScriptEnd.
    SkipPauses();
  }
  int code = script_.front().event.key;
  script_.pop_front();
  return code;
}

long ScriptBackend::idle(long polls) {
  if (polls <= 0) return 0;
  if (script_.empty()) throw ScriptEnd{};
  long passed = 0;
  // Adjacent pauses count as one, so a short result always means a key.
  while (passed < polls && !script_.empty() && script_.front().is_pause) {
    Item& p = script_.front();
    // With pauses of 3 and 4 queued, idle(5) takes 3, then 2, returns 5 and leaves a pause of 2
    // for the next call.
    long take = std::min(p.value, polls - passed);
    p.value -= take;
    passed += take;
    if (p.value == 0) script_.pop_front();
  }
  micros_ += passed * kPollMicros;
  polls_ += passed;
  return passed;
}

void ScriptBackend::sleep_ms(int ms) {
  if (ms > 0) micros_ += ms * 1000LL;
}

Date ScriptBackend::date() {
  Date d = start_date_;
  // Counted anew from start_date_ at each call, one step per midnight passed: from noon, 12 hours
  // make 86400 seconds, one day.
  for (long long days = (start_secs_ + micros_ / 1000000) / kDaySecs; days > 0; --days) d = NextDay(d);
  return d;
}

Time ScriptBackend::time() {
  long long secs = (start_secs_ + micros_ / 1000000) % kDaySecs;
  return Time{static_cast<int>(secs / 3600), static_cast<int>(secs / 60 % 60), static_cast<int>(secs % 60)};
}

}  // namespace con
