// The console shown in a real terminal through ncurses. Keys are read as raw
// bytes from standard input and translated by the key decoder, so every
// terminal's key forms work without teaching curses each one.
#include <curses.h>
#undef timeout  // a curses macro; the key decoder has a member of that name
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>

#include "console/cp437.h"
#include "console/device_backend.h"
#include "console/keydecode.h"
#include "console/terminal.h"

namespace con {

namespace {

using Clock = std::chrono::steady_clock;

// --- signals ------------------------------------------------------------
// The handlers only note the signal and wake the wait through a pipe; the
// wait does the work outside the handler.

int g_wake[2] = {-1, -1};
volatile sig_atomic_t g_stop_signal = 0;
volatile sig_atomic_t g_resized = 0;
constexpr int kSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGWINCH};

extern "C" void OnSignal(int signo) {
  int saved = errno;
  if (signo == SIGWINCH) g_resized = 1;
  else g_stop_signal = signo;
  char c = 0;
  [[maybe_unused]] ssize_t n = write(g_wake[1], &c, 1);
  errno = saved;
}

// Installs the handlers before curses starts, so curses keeps its own off
// them; restores the old ones when it goes.
class SignalGuard {
 public:
  bool Install() {
    if (pipe2(g_wake, O_NONBLOCK | O_CLOEXEC) != 0) return false;
    g_stop_signal = 0;
    g_resized = 0;
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;  // file reads elsewhere need not see EINTR
    for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &sa, &old_[i]);
    installed_ = true;
    return true;
  }
  ~SignalGuard() {
    if (!installed_) return;
    for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &old_[i], nullptr);
    close(g_wake[0]);
    close(g_wake[1]);
    g_wake[0] = g_wake[1] = -1;
  }

 private:
  bool installed_ = false;
  struct sigaction old_[std::size(kSignals)] {};
};

// --- colours and glyphs ---------------------------------------------------

// PC colour numbers have red and blue where ANSI has blue and red.
short CursesColour(int pc) {
  return static_cast<short>((pc & 10) | ((pc & 1) << 2) | ((pc & 4) >> 2));
}

// Without a UTF-8 locale: the box characters as the terminal's line set,
// the rest as the nearest ASCII.
chtype AsciiGlyph(uint8_t b) {
  static const char kLowAscii[] = " oo***.*o0o><!!*><|!PS-|^v><L-^v";
  static const char kLatin[] = "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?--%%!<>";
  static const char kBoxes[] = "cccvrrr22rv24442" "3btlhpll31btlhpb" "btt3311pp41kkkkk";
  static const char kGreek[] = "aBGpSsmtFTOd8fen=+><()/~o..vn2# ";
  if (b >= 0x20 && b < 0x7F) return b;
  if (b < 0x20) return static_cast<uint8_t>(kLowAscii[b]);
  if (b == 0x7F) return '^';
  if (b < 0xB0) return static_cast<uint8_t>(kLatin[b - 0x80]);
  if (b >= 0xE0) return static_cast<uint8_t>(kGreek[b - 0xE0]);
  switch (kBoxes[b - 0xB0]) {
    case 'c': return ACS_CKBOARD;
    case 'v': return ACS_VLINE;
    case 'h': return ACS_HLINE;
    case 'r': return ACS_RTEE;
    case 'l': return ACS_LTEE;
    case 't': return ACS_TTEE;
    case 'b': return ACS_BTEE;
    case 'p': return ACS_PLUS;
    case '1': return ACS_ULCORNER;
    case '2': return ACS_URCORNER;
    case '3': return ACS_LLCORNER;
    case '4': return ACS_LRCORNER;
    default: return ACS_BLOCK;
  }
}

int EscapeDelayMs() {
  const char* env = std::getenv("ESCDELAY");
  if (env && *env) {
    char* end = nullptr;
    long ms = std::strtol(env, &end, 10);
    if (*end == '\0' && ms >= 0 && ms <= 10000) return static_cast<int>(ms);
  }
  return 25;  // fast enough not to be felt, slow enough for remote links
}

// --- the backend ------------------------------------------------------------

class CursesBackend : public DeviceBackend {
 public:
  CursesBackend(SCREEN* scr, std::unique_ptr<SignalGuard> signals, bool utf8);
  ~CursesBackend() override;
  CursesBackend(const CursesBackend&) = delete;
  CursesBackend& operator=(const CursesBackend&) = delete;

  void present(const Screen& s) override;
  Date date() override;
  Time time() override;
  void bell() override { beep(); }

 private:
  struct Style { attr_t attr; short pair; };

  bool Pump(Clock::time_point until, bool stop_on_key) override;
  void Read();
  void Queue(const std::vector<int>& codes) { keys_.insert(keys_.end(), codes.begin(), codes.end()); }
  void HandleWakeups();
  void CheckSize();
  void ShowTooSmall(int cols, int rows);
  void Draw(bool all);
  void DrawCell(int x, int y, const Cell& c);
  Style StyleFor(int fg, int bg);
  short Pair(int fg, int bg);

  SCREEN* scr_;
  std::unique_ptr<SignalGuard> signals_;
  bool utf8_;
  KeyDecoder decoder_;
  Clock::time_point pending_until_{};  // when unfinished key bytes give up
  std::chrono::milliseconds escape_delay_;

  Screen wanted_;            // the last frame presented
  Screen shown_;             // what the terminal shows now
  bool shown_valid_ = false;
  bool too_small_ = false;
  int cursor_vis_ = -1;
  bool colour_;
  bool bright_colours_;      // the terminal has colours 8..15 of its own
  short pairs_[16][8];
  int next_pair_ = 1;
};

CursesBackend::CursesBackend(SCREEN* scr, std::unique_ptr<SignalGuard> signals, bool utf8)
    : scr_(scr), signals_(std::move(signals)), utf8_(utf8), decoder_(utf8),
      escape_delay_(EscapeDelayMs()), colour_(has_colors()), bright_colours_(false) {
  for (auto& row : pairs_) std::fill(std::begin(row), std::end(row), short{-1});
  cbreak();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  typeahead(-1);  // never cut a frame short for pending keys: shown_ must be true
  set_escdelay(static_cast<int>(escape_delay_.count()));
  if (colour_) {
    start_color();
    bright_colours_ = COLORS >= 16;
    // Pair 0 is fixed; make it the console's own default, light grey on black.
    if (assume_default_colors(COLOR_WHITE, COLOR_BLACK) == OK) pairs_[7][0] = 0;
  }
  // Until the first endwin, ncurses flushes at every cursor move; one
  // round trip makes a frame go out as one write, so no half frame shows.
  endwin();
  refresh();
  erase();
  CheckSize();
}

CursesBackend::~CursesBackend() {
  curs_set(1);
  keypad(stdscr, FALSE);
  endwin();
  delscreen(scr_);
}

void CursesBackend::present(const Screen& s) {
  wanted_ = s;
  if (too_small_) return;
  Draw(!shown_valid_);
}

void CursesBackend::Draw(bool all) {
  for (int y = 1; y <= kRows; ++y)
    for (int x = 1; x <= kCols; ++x)
      if (all || !(wanted_.at(x, y) == shown_.at(x, y))) DrawCell(x, y, wanted_.at(x, y));
  shown_ = wanted_;
  shown_valid_ = true;
  int vis = wanted_.cursor_shape == 0 ? 0 : 1;
  if (vis != cursor_vis_) curs_set(cursor_vis_ = vis);
  leaveok(stdscr, vis == 0);  // a hidden cursor need not be carried to its place
  move(wanted_.y - 1, wanted_.x - 1);
  refresh();
}

void CursesBackend::DrawCell(int x, int y, const Cell& c) {
  Style st = StyleFor(c.fg, c.bg);
  if (utf8_) {
    wchar_t glyph[2] = {static_cast<wchar_t>(Cp437ToUnicode(c.ch)), 0};
    cchar_t cc;
    setcchar(&cc, glyph, st.attr, st.pair, nullptr);
    mvadd_wch(y - 1, x - 1, &cc);  // ERR in the last cell only means "no room to advance"
  } else {
    mvaddch(y - 1, x - 1, AsciiGlyph(c.ch) | st.attr | COLOR_PAIR(st.pair));
  }
}

CursesBackend::Style CursesBackend::StyleFor(int fg, int bg) {
  if (!colour_) return {static_cast<attr_t>((bg ? A_REVERSE : A_NORMAL) | (fg & 8 ? A_BOLD : A_NORMAL)), 0};
  attr_t bold = (fg & 8) ? A_BOLD : A_NORMAL;
  if (bright_colours_) {
    if (short p = Pair(fg, bg); p >= 0) return {A_NORMAL, p};
  }
  short p = Pair(fg & 7, bg);  // eight colours, or out of pairs: bold for bright
  return {bold, p >= 0 ? p : short{0}};
}

short CursesBackend::Pair(int fg, int bg) {
  short& p = pairs_[fg & 15][bg & 7];
  if (p >= 0) return p;
  if (next_pair_ >= COLOR_PAIRS || next_pair_ > SHRT_MAX) return -1;
  init_pair(static_cast<short>(next_pair_), CursesColour(fg), CursesColour(bg));
  return p = static_cast<short>(next_pair_++);
}

// --- size -------------------------------------------------------------------

void CursesBackend::CheckSize() {
  struct winsize ws {};
  int rows = LINES, cols = COLS;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    rows = ws.ws_row;
    cols = ws.ws_col;
    if (rows != LINES || cols != COLS) resizeterm(rows, cols);
  }
  too_small_ = rows < kRows || cols < kCols;
  shown_valid_ = false;
  clear();  // the next refresh repaints the whole terminal
  if (too_small_) ShowTooSmall(cols, rows);
  else Draw(true);
}

void CursesBackend::ShowTooSmall(int cols, int rows) {
  char msg[80];
  std::snprintf(msg, sizeof msg, "ovsedit needs an 80 x 25 terminal (now %d x %d)", cols, rows);
  attrset(A_NORMAL);
  mvaddnstr(0, 0, msg, cols);
  refresh();
}

// --- waiting ----------------------------------------------------------------

void CursesBackend::HandleWakeups() {
  char buf[64];
  while (read(g_wake[0], buf, sizeof buf) > 0) {
  }
  if (int signo = g_stop_signal) {
    g_stop_signal = 0;
    throw Interrupted{signo};
  }
  if (g_resized) {
    g_resized = 0;
    CheckSize();
  }
}

void CursesBackend::Read() {
  char buf[256];
  // Never block here: Ctrl+C flushes the terminal's input between the poll
  // and the read, and a blocking read would then wait for the next key.
  int flags = fcntl(STDIN_FILENO, F_GETFL);
  if (flags >= 0) fcntl(STDIN_FILENO, F_SETFL, flags | O_NONBLOCK);
  ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
  int err = errno;
  if (flags >= 0) fcntl(STDIN_FILENO, F_SETFL, flags);
  errno = err;
  if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) throw Interrupted{SIGHUP};  // terminal gone
  if (n < 0) return;
  Queue(decoder_.feed(std::string_view(buf, static_cast<size_t>(n))));
  if (decoder_.pending()) pending_until_ = Clock::now() + escape_delay_;
}

// Reads keys and handles signals until `until`, or until a key is queued
// when stop_on_key. Sleeps in poll; never spins. Returns whether keys wait.
bool CursesBackend::Pump(Clock::time_point until, bool stop_on_key) {
  for (;;) {
    if (g_stop_signal || g_resized) HandleWakeups();
    if (stop_on_key && !keys_.empty()) return true;
    Clock::time_point now = Clock::now();
    if (decoder_.pending() && now >= pending_until_) {
      Queue(decoder_.timeout());
      continue;
    }
    if (now >= until) {
      // Time is up, but look once more for bytes already there.
      pollfd fd{STDIN_FILENO, POLLIN, 0};
      if (poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN)) Read();
      return !keys_.empty();
    }
    Clock::time_point deadline = decoder_.pending() ? std::min(until, pending_until_) : until;
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {g_wake[0], POLLIN, 0}};
    timespec ts{}, *tsp = nullptr;
    if (deadline != Clock::time_point::max()) {
      auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::max(deadline - now, Clock::duration::zero()));
      ts.tv_sec = static_cast<time_t>(ns.count() / 1000000000);
      ts.tv_nsec = static_cast<long>(ns.count() % 1000000000);
      tsp = &ts;
    }
    int r = ppoll(fds, 2, tsp, nullptr);
    if (r < 0) continue;  // EINTR: the wake pipe tells why
    if (fds[1].revents) HandleWakeups();
    if (fds[0].revents & POLLIN) Read();
    else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) throw Interrupted{SIGHUP};
  }
}

Date CursesBackend::date() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return Date{tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900};
}

Time CursesBackend::time() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return Time{tm.tm_hour, tm.tm_min, tm.tm_sec};
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// ncurses keeps a block it never frees when newterm fails on an unknown
// TERM; that is its own, once per run, and not ours to report.
extern "C" const char* __lsan_default_suppressions() { return "leak:new_prescr\n"; }
#endif

std::unique_ptr<Backend> OpenTerminal(std::string& why) {
  const char* term = std::getenv("TERM");
  if (!term || !*term) {
    why = "TERM is not set: ovsedit needs a terminal that can place the cursor.";
    return nullptr;
  }
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    why = "ovsedit needs a terminal: its input and output must not be redirected.";
    return nullptr;
  }
  auto signals = std::make_unique<SignalGuard>();
  if (!signals->Install()) {
    why = std::string("ovsedit cannot set up its signal handling: ") + std::strerror(errno);
    return nullptr;
  }
  SCREEN* scr = newterm(nullptr, stdout, stdin);
  if (!scr) {
    why = std::string("ovsedit cannot use the terminal type \"") + term + "\".";
    return nullptr;
  }
  set_term(scr);
  char* cup = tigetstr(const_cast<char*>("cup"));
  if (cup == nullptr || cup == reinterpret_cast<char*>(-1)) {
    endwin();
    delscreen(scr);
    why = std::string("The terminal type \"") + term + "\" cannot place the cursor.";
    return nullptr;
  }
  bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  return std::make_unique<CursesBackend>(scr, std::move(signals), utf8);
}

}  // namespace con
