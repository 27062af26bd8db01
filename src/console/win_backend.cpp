// The console shown in a Windows console through its cell API, on a screen
// buffer of the program's own, so the user's console comes back as it was.
// Keys are read as console input events and told by virtual key and scan
// code. The twin of the curses backend; the only user of the console API.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "text/cp437.h"
#include "console/device_backend.h"
#include "console/keydecode.h"
#include "console/size_advice.h"
#include "console/terminal.h"

namespace con {

namespace {

// --- console control events ----------------------------------------------
// The handler runs on a thread of its own: it notes the event and wakes the
// wait, which ends the program in order as for a Unix signal.

// The numbers the program's exit status is made from (128 + n), as the
// Unix signals of the same meaning: SIGINT, SIGBREAK, and a hangup for a
// closed console window.
constexpr int kCtrlC = 2, kCtrlBreak = 21, kClosed = 1;

HANDLE g_wake = nullptr;      // set when an event arrived
HANDLE g_restored = nullptr;  // set once the console is restored
std::atomic<int> g_stop{0};

BOOL WINAPI OnControl(DWORD event) {
  int stop = event == CTRL_C_EVENT ? kCtrlC : event == CTRL_BREAK_EVENT ? kCtrlBreak : kClosed;
  int none = 0;
  g_stop.compare_exchange_strong(none, stop);
  SetEvent(g_wake);
  // Windows ends the process once the handler returns from a close, log-off
  // or shut-down: wait (a while) for the orderly end to finish first.
  if (stop == kClosed) WaitForSingleObject(g_restored, 4000);
  return TRUE;
}

// --- size -------------------------------------------------------------------

struct Size {
  int cols = 0, rows = 0;
};

Size WindowSize(HANDLE out) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(out, &info)) return {};
  return {info.srWindow.Right - info.srWindow.Left + 1, info.srWindow.Bottom - info.srWindow.Top + 1};
}

// --- the backend ------------------------------------------------------------

// Cells in the console's attribute form: foreground in the low four bits,
// background in the next three. Windows numbers its colours as the PC does.
WORD Attribute(const Cell& c) { return WORD((c.fg & 15) | ((c.bg & 7) << 4)); }

class WinBackend : public DeviceBackend {
 public:
  WinBackend(HANDLE in, HANDLE old_out, HANDLE out, DWORD old_in_mode, bool mouse);
  ~WinBackend() override;
  WinBackend(const WinBackend&) = delete;
  WinBackend& operator=(const WinBackend&) = delete;

  void present(const Screen& s) override;
  Date date() override;
  Time time() override;
  void bell() override;
  bool mouse() const override { return mouse_; }
  // With quick edit off, the console selects only through its window menu.
  const char* selection_hint() const override { return "Window menu: Edit, Mark selects"; }

 private:
  bool Pump(Clock::time_point until, bool stop_on_key) override;
  void Read();
  void QueueMouse(const MOUSE_EVENT_RECORD& m);
  void CheckSize();
  void ShowTooSmall(Size now);
  void Blank(Size size);
  void Draw(bool all);
  void WriteCells(int left, int top, int right, int bottom);
  void PlaceCursor();

  HANDLE in_, old_out_, out_;
  DWORD old_in_mode_;
  bool mouse_;
  DWORD buttons_ = 0;  // the mouse buttons held, as last reported
  CONSOLE_CURSOR_INFO old_cursor_{};
  COORD old_cursor_at_{0, 0};
  Screen wanted_;  // the last frame presented
  Screen shown_;   // what the console shows now
  bool shown_valid_ = false;
  bool too_small_ = false;
  Size size_;
};

WinBackend::WinBackend(HANDLE in, HANDLE old_out, HANDLE out, DWORD old_in_mode, bool mouse)
    : in_(in), old_out_(old_out), out_(out), old_in_mode_(old_in_mode), mouse_(mouse) {
  GetConsoleCursorInfo(old_out_, &old_cursor_);
  CONSOLE_SCREEN_BUFFER_INFO old{};
  if (GetConsoleScreenBufferInfo(old_out_, &old)) old_cursor_at_ = old.dwCursorPosition;
  SetConsoleActiveScreenBuffer(out_);
  CheckSize();
}

WinBackend::~WinBackend() {
  // Blank first: a console drawn onto a terminal (wine's) may not repaint
  // the old buffer, and the editor's screen must not stay behind.
  Blank(size_);
  SetConsoleActiveScreenBuffer(old_out_);
  // Wine moves the old buffer's cursor with the editor's; it goes back to
  // where it stood, so the farewell lines come below the user's own text.
  SetConsoleCursorPosition(old_out_, old_cursor_at_);
  SetConsoleCursorInfo(old_out_, &old_cursor_);
  CloseHandle(out_);
  SetConsoleMode(in_, old_in_mode_);
  SetConsoleCtrlHandler(OnControl, FALSE);
  SetEvent(g_restored);
}

void WinBackend::present(const Screen& s) {
  wanted_ = s;
  if (too_small_) return;
  Draw(!shown_valid_);
}

// The cells that changed go out in one write of the rectangle around them:
// one call shows the whole frame at once (wine passes each call on to its
// terminal by itself, so a write per row would show half frames). The
// cursor is placed first, so it stands in its place once the frame shows.
void WinBackend::Draw(bool all) {
  PlaceCursor();
  int left = kCols + 1, right = 0, top = kRows + 1, bottom = 0;
  for (int y = 1; y <= kRows; ++y) {
    for (int x = 1; x <= kCols; ++x) {
      if (!all && wanted_.at(x, y) == shown_.at(x, y)) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right > 0) WriteCells(left, top, right, bottom);
  shown_ = wanted_;
  shown_valid_ = true;
}

// The cursor as the screen wants it, set only where the console shows it
// otherwise: asked of the console, not remembered, since a console may
// change it by itself when its window is resized.
void WinBackend::PlaceCursor() {
  const DeviceCursor want = WantedCursor(wanted_);
  DeviceCursor shown;
  CONSOLE_CURSOR_INFO ci{};
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleCursorInfo(out_, &ci) && GetConsoleScreenBufferInfo(out_, &info))
    shown = {ci.bVisible != FALSE, int(ci.dwSize), info.dwCursorPosition.X + 1, info.dwCursorPosition.Y + 1};
  else
    shown = {!want.visible, 0, 0, 0};  // unknown: set it
  if (!CursorNeedsSetting(shown, want)) return;
  if (want.visible && (shown.x != want.x || shown.y != want.y))
    SetConsoleCursorPosition(out_, COORD{SHORT(want.x - 1), SHORT(want.y - 1)});
  if (shown.visible != want.visible || (want.visible && shown.size != want.size)) {
    CONSOLE_CURSOR_INFO set{DWORD(want.visible ? want.size : kNormalCursorSize), want.visible ? TRUE : FALSE};
    SetConsoleCursorInfo(out_, &set);
  }
}

// Columns left..right of rows top..bottom, all 1-based and inclusive.
void WinBackend::WriteCells(int left, int top, int right, int bottom) {
  const int w = right - left + 1, h = bottom - top + 1;
  std::vector<CHAR_INFO> cells(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const Cell& c = wanted_.at(left + x, top + y);
      CHAR_INFO& out = cells[size_t(y) * size_t(w) + size_t(x)];
      out.Char.UnicodeChar = static_cast<WCHAR>(Cp437ToUnicode(c.ch));
      out.Attributes = Attribute(c);
    }
  }
  SMALL_RECT where{SHORT(left - 1), SHORT(top - 1), SHORT(right - 1), SHORT(bottom - 1)};
  WriteConsoleOutputW(out_, cells.data(), COORD{SHORT(w), SHORT(h)}, COORD{0, 0}, &where);
}

// The buffer is kept as large as the window, so nothing scrolls and the
// screen stands at its top-left corner.
void WinBackend::CheckSize() {
  Size now = WindowSize(out_);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  // Only a real change: setting the size sends a size event, which would
  // come back here.
  if (now.cols > 0 && now.rows > 0 && GetConsoleScreenBufferInfo(out_, &info) &&
      (info.dwSize.X != now.cols || info.dwSize.Y != now.rows)) {
    SetConsoleScreenBufferSize(out_, COORD{SHORT(now.cols), SHORT(now.rows)});
  }
  size_ = now;
  too_small_ = now.cols < kCols || now.rows < kRows;
  shown_valid_ = false;
  Blank(now);  // so nothing stays outside the 80 x 25 cells
  if (too_small_) ShowTooSmall(now);
  else Draw(true);
}

void WinBackend::Blank(Size size) {
  DWORD written = 0;
  DWORD count = DWORD(std::max(size.cols, 0)) * DWORD(std::max(size.rows, 0));
  FillConsoleOutputCharacterW(out_, L' ', count, COORD{0, 0}, &written);
  FillConsoleOutputAttribute(out_, 7, count, COORD{0, 0}, &written);
}

void WinBackend::ShowTooSmall(Size now) {
  CONSOLE_CURSOR_INFO ci{kNormalCursorSize, FALSE};
  SetConsoleCursorInfo(out_, &ci);
  SHORT y = 0;
  for (const std::string& line : TooSmallLines(now.cols, now.rows, Host::kWindowsConsole)) {
    DWORD written = 0;
    WriteConsoleOutputCharacterA(out_, line.data(), DWORD(line.size()), COORD{0, y++}, &written);
  }
}

// --- waiting ----------------------------------------------------------------

void WinBackend::Read() {
  INPUT_RECORD recs[64];
  DWORD n = 0;
  if (!GetNumberOfConsoleInputEvents(in_, &n) || n == 0) return;
  if (!ReadConsoleInputW(in_, recs, DWORD(std::size(recs)), &n)) throw Interrupted{kClosed};
  for (DWORD i = 0; i < n; ++i) {
    const INPUT_RECORD& r = recs[i];
    if (r.EventType == WINDOW_BUFFER_SIZE_EVENT) {
      Size now = WindowSize(out_);
      if (now.cols != size_.cols || now.rows != size_.rows) CheckSize();
      continue;
    }
    if (r.EventType == MOUSE_EVENT) {
      QueueMouse(r.Event.MouseEvent);
      continue;
    }
    if (r.EventType != KEY_EVENT) continue;
    const KEY_EVENT_RECORD& k = r.Event.KeyEvent;
    // A character made with Alt and the keypad digits comes as Alt goes up.
    bool alt_code = !k.bKeyDown && k.wVirtualKeyCode == VK_MENU && k.uChar.UnicodeChar;
    if (!k.bKeyDown && !alt_code) continue;
    ConsoleKey key{alt_code ? WORD(0) : k.wVirtualKeyCode, k.wVirtualScanCode,
                   static_cast<char16_t>(k.uChar.UnicodeChar), alt_code ? DWORD(0) : k.dwControlKeyState};
    // Keys typed while the screen cannot be shown would act on it unseen.
    if (too_small_) continue;
    std::vector<int> codes = ConsoleKeyCodes(key);
    for (WORD rep = 0; rep < std::max<WORD>(k.wRepeatCount, 1); ++rep) QueueKeys(codes);
  }
}

// The buffer is as large as the window with the screen in its corner, so
// a record's position is the cell's.
void WinBackend::QueueMouse(const MOUSE_EVENT_RECORD& m) {
  ConsoleMouse rec{m.dwMousePosition.X, m.dwMousePosition.Y, m.dwButtonState, m.dwEventFlags};
  uint32_t held = buttons_;
  for (const Mouse& e : ConsoleMouseEvents(rec, held))
    if (!too_small_) events_.push_back(Event::Of(e));
  buttons_ = held;
}

// Reads keys and handles control events until `until`, or until a key is
// queued when stop_on_key. Sleeps on the input handle; never spins.
bool WinBackend::Pump(Clock::time_point until, bool stop_on_key) {
  for (;;) {
    if (int stop = g_stop.exchange(0)) throw Interrupted{stop};
    if (stop_on_key && !events_.empty()) return true;
    Clock::time_point now = Clock::now();
    DWORD ms = INFINITE;
    if (until != Clock::time_point::max()) {
      auto left = std::chrono::ceil<std::chrono::milliseconds>(std::max(until - now, Clock::duration::zero()));
      ms = DWORD(std::min<long long>(left.count(), INFINITE - 1));
    }
    HANDLE waits[2] = {g_wake, in_};
    DWORD r = WaitForMultipleObjects(stop_on_key ? 2 : 1, waits, FALSE, ms);
    if (r == WAIT_OBJECT_0) ResetEvent(g_wake);
    else if (r == WAIT_OBJECT_0 + 1) Read();
    else if (r == WAIT_TIMEOUT) {
      if (!stop_on_key) Read();  // keys typed during a delay wait their turn
      return !events_.empty();
    } else if (r == WAIT_FAILED) {
      throw Interrupted{kClosed};
    }
    // A resize shows in a size event, but a wine console may only change
    // its window: look after every wake-up.
    if (Size now_size = WindowSize(out_); now_size.cols != size_.cols || now_size.rows != size_.rows) CheckSize();
  }
}

Date WinBackend::date() {
  SYSTEMTIME t{};
  GetLocalTime(&t);
  return Date{t.wDay, t.wMonth, t.wYear};
}

Time WinBackend::time() {
  SYSTEMTIME t{};
  GetLocalTime(&t);
  return Time{t.wHour, t.wMinute, t.wSecond};
}

void WinBackend::bell() {
  DWORD written = 0;
  WriteConsoleW(out_, L"\a", 1, &written, nullptr);
}

}  // namespace

namespace {

// The input modes while the editor runs: processed input keeps Ctrl+C a
// control event; no line editing, no echo. With the mouse, quick-edit mode
// goes off (or a click would start a selection and hold the program's
// output); without it, the user's own quick-edit setting stays.
DWORD InputMode(DWORD old_mode, bool mouse) {
  DWORD mode = ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS;
  if (mouse) mode |= ENABLE_MOUSE_INPUT;
  else mode |= old_mode & ENABLE_QUICK_EDIT_MODE;
  return mode;
}

}  // namespace

std::unique_ptr<Backend> OpenTerminal(std::string& why, const TerminalOptions& options) {
  const bool mouse = options.mouse != TerminalOptions::Mouse::kOff;
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  HANDLE old_out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD in_mode = 0, out_mode = 0;
  if (!GetConsoleMode(in, &in_mode) || !GetConsoleMode(old_out, &out_mode)) {
    why = "ovsedit needs a console: its input and output must not be redirected.";
    return nullptr;
  }
  if (!g_wake) g_wake = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!g_restored) g_restored = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE out = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                         nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (!g_wake || !g_restored || out == INVALID_HANDLE_VALUE) {
    why = "ovsedit cannot set up the console.";
    if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
    return nullptr;
  }
  // Cell output only: escape sequences processed in the same buffer put
  // later text on the wrong row under wine.
  SetConsoleMode(out, ENABLE_PROCESSED_OUTPUT);
  g_stop = 0;
  ResetEvent(g_wake);
  ResetEvent(g_restored);
  SetConsoleCtrlHandler(OnControl, TRUE);
  SetConsoleMode(in, InputMode(in_mode, mouse));
  auto backend = std::make_unique<WinBackend>(in, old_out, out, in_mode, mouse);
  if (options.test_clock) backend->PausesTakeNoTime();
  return backend;
}

}  // namespace con
