// The in-memory console: cells, cursor, colours and the DOS conio output
// rules, with the key reads passed on to the attached backend.
#include "console/console.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace con {

namespace {

// The one console of the process, as conio has one: every screen draws on
// it and reads its keys through it without being handed it, and the
// backend attached is the only thing that changes over a run. Its state is
// here alone.
struct Console {
  Screen screen;
  Backend* backend = nullptr;
  // Set by every change that shows; kbhit in a tight loop must not redraw.
  bool dirty = true;
  bool glyphs = false;  // see Glyphs
  // An event read to look at it (kbhit) and not yet taken.
  std::optional<Event> held;
  unsigned long presses = 0;  // mouse presses read, for Clicks
  bool write_requested = false;  // the page asked for the file written
};
Console console;

Backend& Need(const char* what) {
  if (!console.backend) throw std::logic_error(std::string(what) + ": no console backend attached");
  return *console.backend;
}

void PresentIfDirty() {
  if (console.backend && console.dirty) {
    console.dirty = false;
    console.backend->present(console.screen);
  }
}

Cell Blank() {
  return Cell{' ', static_cast<uint8_t>(console.screen.fg), static_cast<uint8_t>(console.screen.bg)};
}

void ScrollUp() {
  for (int r = 0; r + 1 < kRows; ++r)
    for (int c = 0; c < kCols; ++c) console.screen.cells[r][c] = console.screen.cells[r + 1][c];
  for (int c = 0; c < kCols; ++c) console.screen.cells[kRows - 1][c] = Blank();
}

void LineDown() {
  if (++console.screen.y > kRows) {
    ScrollUp();
    console.screen.y = kRows;
  }
}

}  // namespace

void attach(Backend* b) {
  console.backend = b;
  console.held.reset();
  console.write_requested = false;
  console.dirty = true;
}

Backend* backend() { return console.backend; }

Screen& screen() {
  // Callers may change cells directly; the next wait shows them.
  console.dirty = true;
  return console.screen;
}

// --- output -------------------------------------------------------------

void clrscr() {
  for (auto& row : console.screen.cells)
    for (auto& cell : row) cell = Blank();
  console.screen.x = console.screen.y = 1;
  console.dirty = true;
}

void gotoxy(int x, int y) {
  if (x < 1 || x > kCols || y < 1 || y > kRows) return;  // conio ignores it too
  console.screen.x = x;
  console.screen.y = y;
  console.dirty = true;
}

void textcolor(int c) { console.screen.fg = c & 15; }
void textbackground(int c) { console.screen.bg = c & 7; }
int wherex() { return console.screen.x; }
int wherey() { return console.screen.y; }

void putch(int c) {
  console.dirty = true;
  switch (console.glyphs ? -1 : c) {
    case 7:
      if (console.backend) console.backend->bell();
      return;
    case 8:
      if (console.screen.x > 1) --console.screen.x;
      return;
    case 10:
      LineDown();
      return;
    case 13:
      console.screen.x = 1;
      return;
    default:
      break;
  }
  Cell& cell = console.screen.cells[console.screen.y - 1][console.screen.x - 1];
  cell = Blank();
  cell.ch = static_cast<uint8_t>(c);
  if (++console.screen.x > kCols) {
    console.screen.x = 1;
    LineDown();
  }
}

int cprintf(const char* fmt, ...) {
  va_list ap, again;
  va_start(ap, fmt);
  va_copy(again, ap);
  int n = std::vsnprintf(nullptr, 0, fmt, ap);
  va_end(ap);
  if (n < 0) {
    va_end(again);
    return 0;
  }
  std::vector<char> buf(static_cast<size_t>(n) + 1);
  std::vsnprintf(buf.data(), buf.size(), fmt, again);
  va_end(again);
  // Count, not the terminating zero, so "%c" with 0 writes its byte.
  for (int i = 0; i < n; ++i) putch(static_cast<unsigned char>(buf[i]));
  return n;
}

void cputs(const std::string& s) {
  for (unsigned char c : s) putch(c);
}

Glyphs::Glyphs() : was_(console.glyphs) { console.glyphs = true; }
Glyphs::~Glyphs() { console.glyphs = was_; }

void setcursor(int shape) {
  console.screen.cursor_shape = shape;
  console.dirty = true;
}

// --- input --------------------------------------------------------------

namespace {

Event Next(Backend& b) {
  if (console.held) return *std::exchange(console.held, std::nullopt);
  Event e = b.read_event();
  if (e.is_mouse && e.mouse.kind == Mouse::Press) ++console.presses;
  if (e.is_write_request) console.write_requested = true;
  return e;
}

bool IsKey(const Event& e) { return !e.is_mouse; }
bool IsKeyOrClick(const Event& e) { return !e.is_mouse || e.mouse.kind == Mouse::Press; }

// Drops the events in front that `keep` does not take (they would hide
// what waits behind them); whether one it takes waits.
bool Waiting(bool (*keep)(const Event&)) {
  if (!console.backend) return false;
  PresentIfDirty();
  while (console.held || console.backend->event_waiting()) {
    Event e = Next(*console.backend);
    if (!e.is_write_request && keep(e)) {
      console.held = e;
      return true;
    }
  }
  return false;
}

Event Take(const char* what, bool (*keep)(const Event&)) {
  Backend& b = Need(what);
  PresentIfDirty();
  for (;;) {
    Event e = Next(b);
    if (!e.is_write_request && keep(e)) return e;
  }
}

bool Any(const Event&) { return true; }

}  // namespace

bool kbhit() { return Waiting(IsKey); }
int getkey() { return Take("getkey", IsKey).key; }
bool eventwaiting() { return Waiting(Any); }
Event getevent() { return Take("getevent", Any); }
bool keyorclickwaiting() { return Waiting(IsKeyOrClick); }
Event getkeyorclick() { return Take("getkeyorclick", IsKeyOrClick); }

long idle(long polls) {
  Backend& b = Need("idle");
  PresentIfDirty();
  if (console.held) return 0;
  return b.idle(polls);
}

bool writerequested() { return std::exchange(console.write_requested, false); }

bool mouseon() { return console.backend && console.backend->mouse(); }

const char* selectionhint() { return mouseon() ? console.backend->selection_hint() : ""; }

Mouse::Kind Clicks::Kind(const Mouse& m) {
  if (m.kind == Mouse::Press) {
    press_ = console.presses;
    button_ = m.button;
  }
  if (m.kind != Mouse::DoubleClick) return m.kind;
  const bool ours = press_ != 0 && press_ == console.presses && button_ == m.button;
  press_ = 0;
  return ours ? Mouse::DoubleClick : Mouse::Release;
}

bool IsTypedCharacter(int c) { return c >= 32 && c <= 255 && c != 127; }

std::string lineinput(int max) {
  std::string typed;
  auto erase = [&typed] {
    if (typed.empty()) return;
    cputs("\b \b");
    typed.pop_back();
  };
  for (;;) {
    int c = getkey();
    if (c == key::Enter) return typed;
    if (c == key::Esc) {
      // Escape abandons the entry: its text is taken back off the screen
      // and the caller sees an empty entry, which changes nothing.
      while (!typed.empty()) erase();
      return typed;
    }
    if (c == 0) {
      // An extended key: only Left edits, the rest are dropped with it.
      if (getkey() == key::Left) erase();
    } else if (c == key::Backspace) {
      erase();
    } else if (!IsTypedCharacter(c)) {
      // Control codes (Ctrl+letter, Delete's 127) are no part of a name
      // or a file name.
    } else if (static_cast<int>(typed.size()) < max) {
      typed.push_back(static_cast<char>(c));
      putch(c);
    }
  }
}

// --- time ---------------------------------------------------------------

void delay(int ms) {
  if (!console.backend || ms <= 0) return;
  PresentIfDirty();
  console.backend->sleep_ms(ms);
}

static std::tm LocalNow() {
  std::time_t t = std::time(nullptr);
  return plat::LocalTime(t);
}

Date today() {
  if (console.backend) return console.backend->date();
  std::tm tm = LocalNow();
  return Date{tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900};
}

Time now() {
  if (console.backend) return console.backend->time();
  std::tm tm = LocalNow();
  return Time{tm.tm_hour, tm.tm_min, tm.tm_sec};
}

}  // namespace con
