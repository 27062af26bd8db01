// Turns the bytes a terminal sends into PC key codes (a character's code, or
// 0 and a scan code for an extended key) and mouse events. Pure: no
// terminal, no clock; the caller says when the short wait after a lone
// Escape has run out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace con {

class KeyDecoder {
 public:
  // utf8: the terminal sends UTF-8; otherwise bytes above 0x7F are Latin-1.
  explicit KeyDecoder(bool utf8 = true) : utf8_(utf8) {}

  // The key codes and mouse events completed by these bytes, in order. The
  // mouse's reports are the SGR form (ESC [ < b ; x ; y M, m on release)
  // and the old one (ESC [ M and three bytes).
  std::vector<Event> feed_events(std::string_view bytes);
  // The same, keys only.
  std::vector<int> feed(std::string_view bytes);
  std::vector<int> feed(uint8_t byte) { return feed(std::string_view(reinterpret_cast<const char*>(&byte), 1)); }
  // No further byte came in time: a lone Escape becomes Escape, Escape O
  // becomes Alt+O, any other unfinished sequence is dropped (the rest of a
  // mouse report too, when it comes).
  std::vector<int> timeout();

  // True while bytes wait for more to decide what they are.
  bool pending() const { return !buf_.empty() || skipping_; }
  // True when the waiting bytes start with Escape (the caller waits briefly).
  bool escape_pending() const { return !buf_.empty() && buf_[0] == '\x1b'; }

 private:
  enum class Step { kNeedMore, kDone, kOverflow };
  Step Parse(std::vector<Event>& out, size_t& used);
  Step ParseEscape(std::vector<Event>& out, size_t& used);
  Step ParseCsi(std::vector<Event>& out, size_t& used);
  Step ParseSs3(std::vector<Event>& out, size_t& used);
  Step ParseUtf8(std::vector<Event>& out, size_t& used);
  void Plain(uint8_t b, std::vector<Event>& out);
  void MouseReport(int cb, int x, int y, bool press, std::vector<Event>& out);
  void SgrMouse(std::string_view params, bool press, std::vector<Event>& out);

  bool utf8_;
  std::string buf_;        // bytes of an unfinished sequence, never long
  bool skipping_ = false;  // inside an over-long escape sequence being dropped
  bool after_cr_ = false;  // a LF right after CR is the same Return
  bool skip_report_ = false;  // dropping the rest of an SGR report cut short
  size_t x10_left_ = 0;       // bytes of an old-form report cut short still to drop
};

// alacritty sends one notch of the wheel as two reports, in one write: a
// wheel report the same as the event before it among the events of one read
// counts once. A trackpad's stream comes over many reads and still moves by
// its distance.
std::vector<Event> OneReportPerNotch(std::vector<Event> events);

// Terminals report each press alone: two presses of a button on the same
// cell within kDoubleClickMs make the second a double click (a third
// starts again). Pure: the caller gives the time.
constexpr long long kDoubleClickMs = 500;
class DoubleClicks {
 public:
  Mouse Mark(Mouse m, long long now_ms);

 private:
  bool armed_ = false;
  Mouse first_{};
  long long at_ = 0;
};

// One key press of the Windows console (the fields of its key event that
// matter), as PC key codes. Keys are told by virtual key first: wine gives
// Escape without its character, and a layout's characters vary.
struct ConsoleKey {
  uint16_t vk = 0;     // virtual key code
  uint16_t scan = 0;   // the keyboard's scan code
  char16_t ch = 0;     // the UTF-16 character typed, 0 for none
  uint32_t state = 0;  // control key state, Windows' bits (kAltKeys, kCtrlKeys)
};
constexpr uint32_t kAltKeys = 0x0001 | 0x0002;   // RIGHT_ALT_PRESSED, LEFT_ALT_PRESSED
constexpr uint32_t kCtrlKeys = 0x0004 | 0x0008;  // RIGHT_CTRL_PRESSED, LEFT_CTRL_PRESSED
std::vector<int> ConsoleKeyCodes(const ConsoleKey& k);

// One mouse record of the Windows console (the fields of its mouse event
// that matter). Presses and releases are told from the buttons held
// before, which the caller keeps.
struct ConsoleMouse {
  int16_t x = 0, y = 0;     // the cell, from 0
  uint32_t buttons = 0;     // button state; the wheel's turn in the high word
  uint32_t flags = 0;       // event flags (kMouseMoved, kDoubleClick, kWheeled...)
};
constexpr uint32_t kMouseMoved = 0x1, kDoubleClick = 0x2, kWheeled = 0x4, kHWheeled = 0x8;
constexpr uint32_t kLeftButton = 0x1, kRightButton = 0x2, kMiddleButton = 0x4;
std::vector<Mouse> ConsoleMouseEvents(const ConsoleMouse& m, uint32_t& held);

}  // namespace con
