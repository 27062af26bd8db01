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

Screen g_screen;
Backend* g_backend = nullptr;
// Set by every change that shows; kbhit in a tight loop must not redraw.
bool g_dirty = true;
bool g_glyphs = false;  // see Glyphs
// An event read to look at it (kbhit) and not yet taken.
std::optional<Event> g_held;
unsigned long g_presses = 0;  // mouse presses read, for Clicks
bool g_write_requested = false;

Backend& Need(const char* what) {
  if (!g_backend) throw std::logic_error(std::string(what) + ": no console backend attached");
  return *g_backend;
}

void PresentIfDirty() {
  if (g_backend && g_dirty) {
    g_dirty = false;
    g_backend->present(g_screen);
  }
}

Cell Blank() {
  return Cell{' ', static_cast<uint8_t>(g_screen.fg), static_cast<uint8_t>(g_screen.bg)};
}

void ScrollUp() {
  for (int r = 0; r + 1 < kRows; ++r)
    for (int c = 0; c < kCols; ++c) g_screen.cells[r][c] = g_screen.cells[r + 1][c];
  for (int c = 0; c < kCols; ++c) g_screen.cells[kRows - 1][c] = Blank();
}

void LineDown() {
  if (++g_screen.y > kRows) {
    ScrollUp();
    g_screen.y = kRows;
  }
}

}  // namespace

void attach(Backend* b) {
  g_backend = b;
  g_held.reset();
  g_write_requested = false;
  g_dirty = true;
}

Backend* backend() { return g_backend; }

Screen& screen() {
  // Callers may change cells directly; the next wait shows them.
  g_dirty = true;
  return g_screen;
}

// --- output -------------------------------------------------------------

void clrscr() {
  for (auto& row : g_screen.cells)
    for (auto& cell : row) cell = Blank();
  g_screen.x = g_screen.y = 1;
  g_dirty = true;
}

void gotoxy(int x, int y) {
  if (x < 1 || x > kCols || y < 1 || y > kRows) return;  // conio ignores it too
  g_screen.x = x;
  g_screen.y = y;
  g_dirty = true;
}

void textcolor(int c) { g_screen.fg = c & 15; }
void textbackground(int c) { g_screen.bg = c & 7; }
int wherex() { return g_screen.x; }
int wherey() { return g_screen.y; }

void putch(int c) {
  g_dirty = true;
  switch (g_glyphs ? -1 : c) {
    case 7:
      if (g_backend) g_backend->bell();
      return;
    case 8:
      if (g_screen.x > 1) --g_screen.x;
      return;
    case 10:
      LineDown();
      return;
    case 13:
      g_screen.x = 1;
      return;
    default:
      break;
  }
  Cell& cell = g_screen.cells[g_screen.y - 1][g_screen.x - 1];
  cell = Blank();
  cell.ch = static_cast<uint8_t>(c);
  if (++g_screen.x > kCols) {
    g_screen.x = 1;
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

Glyphs::Glyphs() : was_(g_glyphs) { g_glyphs = true; }
Glyphs::~Glyphs() { g_glyphs = was_; }

void setcursor(int shape) {
  g_screen.cursor_shape = shape;
  g_dirty = true;
}

// --- input --------------------------------------------------------------

namespace {

Event Next(Backend& b) {
  if (g_held) return *std::exchange(g_held, std::nullopt);
  Event e = b.read_event();
  if (e.is_mouse && e.mouse.kind == Mouse::Press) ++g_presses;
  if (e.is_write_request) g_write_requested = true;
  return e;
}

bool IsKey(const Event& e) { return !e.is_mouse; }
bool IsKeyOrClick(const Event& e) { return !e.is_mouse || e.mouse.kind == Mouse::Press; }

// Drops the events in front that `keep` does not take (they would hide
// what waits behind them); whether one it takes waits.
bool Waiting(bool (*keep)(const Event&)) {
  if (!g_backend) return false;
  PresentIfDirty();
  while (g_held || g_backend->event_waiting()) {
    Event e = Next(*g_backend);
    if (!e.is_write_request && keep(e)) {
      g_held = e;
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
  if (g_held) return 0;
  return b.idle(polls);
}

bool writerequested() { return std::exchange(g_write_requested, false); }

bool mouseon() { return g_backend && g_backend->mouse(); }

const char* selectionhint() { return mouseon() ? g_backend->selection_hint() : ""; }

Mouse::Kind Clicks::Kind(const Mouse& m) {
  if (m.kind == Mouse::Press) {
    press_ = g_presses;
    button_ = m.button;
  }
  if (m.kind != Mouse::DoubleClick) return m.kind;
  const bool ours = press_ != 0 && press_ == g_presses && button_ == m.button;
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
  if (!g_backend || ms <= 0) return;
  PresentIfDirty();
  g_backend->sleep_ms(ms);
}

static std::tm LocalNow() {
  std::time_t t = std::time(nullptr);
  return plat::LocalTime(t);
}

Date today() {
  if (g_backend) return g_backend->date();
  std::tm tm = LocalNow();
  return Date{tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900};
}

Time now() {
  if (g_backend) return g_backend->time();
  std::tm tm = LocalNow();
  return Time{tm.tm_hour, tm.tm_min, tm.tm_sec};
}

}  // namespace con
