// Window-size negotiation of the terminal backend.
#include "console/curses_size.h"

#include <curses.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "console/console.h"
#include "console/curses_signals.h"
#include "console/size_advice.h"

namespace con::curses {

namespace {

using Clock = std::chrono::steady_clock;

// How long a terminal gets to answer the request for a larger window.
constexpr std::chrono::milliseconds kSizeAnswer{400};

// Whether the window takes the size within kSizeAnswer. Signals stay noted
// for the key wait, which handles them.
bool AwaitSize(int rows, int cols) {
  const Clock::time_point deadline = Clock::now() + kSizeAnswer;
  for (;;) {
    int r = 0, c = 0;
    if (WindowSize(r, c) && r == rows && c == cols) return true;
    Clock::time_point now = Clock::now();
    if (g_stop_signal || now >= deadline) return false;
    pollfd fd{g_wake[0], POLLIN, 0};
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
    if (poll(&fd, 1, static_cast<int>(left) + 1) > 0) DrainWakeups();
  }
}

// Whether the tmux this runs in shows its status line, which takes a row
// from the window: asked of tmux itself. Outside tmux, or when tmux does not
// answer, false and true.
bool TmuxStatusLineOn() {
  const char* tmux = std::getenv("TMUX");
  if (!tmux || !*tmux) return false;
  std::FILE* p = popen("tmux display-message -p '#{status}' 2>/dev/null", "r");
  if (!p) return true;
  char answer[16] = {};
  bool got = std::fgets(answer, sizeof answer, p) != nullptr;
  pclose(p);
  if (!got) return true;
  std::string_view a(answer);
  while (!a.empty() && (a.back() == '\n' || a.back() == '\r' || a.back() == ' ')) a.remove_suffix(1);
  return !(a == "off" || a == "0");
}

}  // namespace

std::string SizeRequest(int rows, int cols) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "\x1b[8;%d;%dt", rows, cols);
  return buf;
}

bool WindowSize(int& rows, int& cols) {
  struct winsize ws {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return false;
  rows = ws.ws_row;
  cols = ws.ws_col;
  return true;
}

// Terminals that grow on request: xterm with window operations allowed,
// urxvt, VTE and others.
void SizeAsked::Ask() {
  int rows = 0, cols = 0;
  if (!WindowSize(rows, cols) || (rows >= kRows && cols >= kCols)) return;
  const int want_rows = std::max(rows, kRows), want_cols = std::max(cols, kCols);
  Send(SizeRequest(want_rows, want_cols));
  if (!AwaitSize(want_rows, want_cols)) return;
  old_rows_ = rows;
  old_cols_ = cols;
  asked_rows_ = want_rows;
  asked_cols_ = want_cols;
  // CAN first: the forced exit sends it ahead of a frame that may be cut short.
  std::string back = "\x18" + SizeRequest(old_rows_, old_cols_);
  std::memcpy(g_rescue.size_bytes, back.data(), back.size());
  g_rescue.size_len = back.size();
  g_rescue.asked_rows = asked_rows_;
  g_rescue.asked_cols = asked_cols_;
}

void SizeAsked::GiveBack() const {
  int rows = 0, cols = 0;
  if (asked_rows_ > 0 && WindowSize(rows, cols) && rows == asked_rows_ && cols == asked_cols_)
    Send(SizeRequest(old_rows_, old_cols_));
}

// The editor waits meanwhile and draws its screen once the window fits.
void ShowTooSmall(int cols, int rows) {
  const Host host = rows < kRows && TmuxStatusLineOn() ? Host::kTmuxWithStatus : Host::kTerminal;
  attrset(A_NORMAL);
  int y = 0;
  for (const std::string& line : TooSmallLines(cols, rows, host)) mvaddnstr(y++, 0, line.c_str(), cols);
  Writing w;
  refresh();
}

}  // namespace con::curses
