// The console shown in a web page: the cells go to the page, which draws
// the ones that changed as text in its #screen element; the page queues the
// browser's key and mouse events, which come in the Windows console's form
// (a keydown's keyCode is the Windows virtual key) and are read with its
// mapping. The one wait is the page's: the program's stack is put aside
// (ASYNCIFY) until an event comes or the time is up, so the tab never
// freezes and nothing polls. The only user of the page's imports.
#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <string>

#include "text/cp437.h"
#include "console/device_backend.h"
#include "console/keydecode.h"
#include "console/terminal.h"
#include "platform/platform.h"

// The page's side, in web/library.js.
extern "C" {
// Sleeps until the page has an event or `ms` have passed (-1: no limit).
void ovs_wait(int ms);
// Copies up to `max` queued events into `out`, five numbers each; their count.
int ovs_take_events(int32_t* out, int max);
// Shows the cells (the glyph's code point in the low 16 bits, the foreground
// in the next four, the background above) and the cursor (x, y from 1;
// shown 0 or 1).
void ovs_present(const uint32_t* cells, int x, int y, int shown);
void ovs_bell();
// The editor's screen is gone; the page shows what the program prints next.
void ovs_closed();
}

namespace con {

namespace {

// An event from the page: its kind, then the record's fields. The page's
// Download asks for what the screen holds unwritten (kPageWrite).
enum PageEvent : int32_t { kPageKey = 1, kPageMouse = 2, kPageWrite = 3 };

class WebBackend : public DeviceBackend {
 public:
  explicit WebBackend(bool mouse) : mouse_(mouse) {}
  ~WebBackend() override { ovs_closed(); }
  WebBackend(const WebBackend&) = delete;
  WebBackend& operator=(const WebBackend&) = delete;

  void present(const Screen& s) override {
    for (int y = 1; y <= kRows; ++y) {
      for (int x = 1; x <= kCols; ++x) {
        const Cell& c = s.at(x, y);
        cells_[(y - 1) * kCols + (x - 1)] =
            uint32_t(Cp437ToUnicode(c.ch) & 0xFFFF) | uint32_t(c.fg & 15) << 16 | uint32_t(c.bg & 7) << 20;
      }
    }
    const DeviceCursor cur = WantedCursor(s);
    ovs_present(cells_, cur.x, cur.y, cur.visible ? 1 : 0);
  }
  Date date() override {
    std::tm t = plat::LocalTime(std::time(nullptr));
    return Date{t.tm_mday, t.tm_mon + 1, t.tm_year + 1900};
  }
  Time time() override {
    std::tm t = plat::LocalTime(std::time(nullptr));
    return Time{t.tm_hour, t.tm_min, t.tm_sec};
  }
  void bell() override { ovs_bell(); }
  bool mouse() const override { return mouse_; }
  // The page lets a plain drag select the screen's text, clicks and all.
  const char* selection_hint() const override { return "Drag selects text, Ctrl+C copies"; }

 private:
  bool Pump(Clock::time_point until, bool stop_on_key) override {
    for (;;) {
      Take();
      if (stop_on_key && !events_.empty()) return true;
      const Clock::time_point now = Clock::now();
      if (now >= until) return !events_.empty();
      int ms = -1;
      if (until != Clock::time_point::max()) {
        auto left = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
        ms = int(std::clamp<long long>(left, 1, 1 << 30));
      }
      ovs_wait(ms);
    }
  }

  void Take() {
    int32_t buf[5 * 32];
    for (int n; (n = ovs_take_events(buf, 32)) > 0;) {
      for (int i = 0; i < n; ++i) {
        const int32_t* e = buf + 5 * i;
        if (e[0] == kPageKey) {
          QueueKeys(ConsoleKeyCodes(ConsoleKey{uint16_t(e[1]), 0, char16_t(e[2]), uint32_t(e[3])}));
        } else if (e[0] == kPageMouse && mouse_) {
          ConsoleMouse m{int16_t(e[1] & 0xFFFF), int16_t(e[1] >> 16), uint32_t(e[2]), uint32_t(e[3])};
          for (const Mouse& ev : ConsoleMouseEvents(m, buttons_)) events_.push_back(Event::Of(ev));
        } else if (e[0] == kPageWrite) {
          events_.push_back(Event::WriteRequest());
        }
      }
    }
  }

  bool mouse_;
  uint32_t buttons_ = 0;  // the mouse buttons held, as last reported
  uint32_t cells_[kRows * kCols] = {};
};

}  // namespace

std::unique_ptr<Backend> OpenTerminal(std::string&, const TerminalOptions& options) {
  return std::make_unique<WebBackend>(options.mouse != TerminalOptions::Mouse::kOff);
}

}  // namespace con
