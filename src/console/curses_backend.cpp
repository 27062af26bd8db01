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
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "console/cp437.h"
#include "console/device_backend.h"
#include "console/keydecode.h"
#include "console/size_advice.h"
#include "console/terminal.h"

namespace con {

namespace {

using Clock = std::chrono::steady_clock;

// --- signals ------------------------------------------------------------
// The handlers only note the signal and wake the wait through a pipe; the
// wait does the work outside the handler. The one exception is a signal
// that ends the editor while a write to the terminal cannot go on (output
// held by Ctrl+S, or a terminal nobody reads): waiting for the write would
// never end, so the handler puts back what it can without blocking and
// exits at once.

int g_wake[2] = {-1, -1};
volatile sig_atomic_t g_stop_signal = 0;  // taken by the wait
volatile sig_atomic_t g_exit_signal = 0;  // the first one, kept for a forced exit
volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_continued = 0;
volatile sig_atomic_t g_writing = 0;      // a write to the terminal is under way
constexpr int kSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGWINCH, SIGCONT, SIGALRM};
// After a signal that ends the editor, the orderly restore of the terminal
// gets this long before the forced exit takes over.
constexpr unsigned kRestoreSeconds = 1;

// What a forced exit puts back, prepared while nothing blocks.
struct Rescue {
  termios tty{};
  bool have_tty = false;
  int fd = -1;  // the terminal opened once more, non-blocking
  char bytes[512] = {};
  size_t len = 0;
  // The old window size, given back only if the terminal took the new one.
  int asked_rows = 0, asked_cols = 0;
  char size_bytes[32] = {};
  size_t size_len = 0;
};
Rescue g_rescue;

// Async-signal-safe: tcsetattr, tcflush, ioctl, write and _exit only.
// Output held by Ctrl+S is let go, as Ctrl+C itself does (switching flow
// control off restarts it; the user's modes then come back), and the rest of
// the frame that waited is dropped, so the restore reaches the screen.
[[noreturn]] void ForcedExit(int signo) {
  if (g_rescue.have_tty) {
    termios go = g_rescue.tty;
    go.c_iflag &= ~static_cast<tcflag_t>(IXON);
    tcsetattr(STDIN_FILENO, TCSANOW, &go);
    tcsetattr(STDIN_FILENO, TCSANOW, &g_rescue.tty);
  }
  if (g_rescue.fd >= 0) {
    tcflush(g_rescue.fd, TCOFLUSH);
    [[maybe_unused]] ssize_t n = write(g_rescue.fd, g_rescue.bytes, g_rescue.len);  // EAGAIN when full
    struct winsize ws {};
    if (g_rescue.size_len > 0 && ioctl(g_rescue.fd, TIOCGWINSZ, &ws) == 0 &&
        ws.ws_row == g_rescue.asked_rows && ws.ws_col == g_rescue.asked_cols)
      n = write(g_rescue.fd, g_rescue.size_bytes, g_rescue.size_len);
  }
  _exit(128 + signo);
}

extern "C" void OnSignal(int signo) {
  int saved = errno;
  switch (signo) {
    case SIGWINCH:
      g_resized = 1;
      break;
    case SIGCONT:
      g_continued = 1;
      break;
    case SIGALRM:
      if (g_exit_signal) ForcedExit(g_exit_signal);  // the restore is stuck
      break;
    default:
      if (g_writing) ForcedExit(signo);
      g_stop_signal = signo;
      if (!g_exit_signal) {
        g_exit_signal = signo;
        alarm(kRestoreSeconds);
      }
      break;
  }
  char c = 0;
  [[maybe_unused]] ssize_t n = write(g_wake[1], &c, 1);
  errno = saved;
}

// Marks the writes to the terminal, for the handler above.
struct Writing {
  Writing() { g_writing = 1; }
  ~Writing() { g_writing = 0; }
  Writing(const Writing&) = delete;
  Writing& operator=(const Writing&) = delete;
};

// Bytes of our own, written when curses has flushed its buffer.
void Send(std::string_view s) {
  Writing w;
  while (!s.empty()) {
    ssize_t n = write(STDOUT_FILENO, s.data(), s.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    s.remove_prefix(static_cast<size_t>(n));
  }
}

// A terminfo string without its padding ("$<5>"); empty when the terminal
// has none.
std::string Cap(const char* name) {
  const char* s = tigetstr(const_cast<char*>(name));
  std::string out;
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return out;
  for (; *s; ++s) {
    if (s[0] == '$' && s[1] == '<') {
      if (const char* end = std::strchr(s, '>')) {
        s = end;
        continue;
      }
    }
    out += *s;
  }
  return out;
}

// Appends to a rescue buffer, as far as it has room.
void Append(std::string_view s, char* buf, size_t& len, size_t cap) {
  size_t n = std::min(s.size(), cap - len);
  std::memcpy(buf + len, s.data(), n);
  len += n;
}

// Installs the handlers before curses starts, so curses keeps its own off
// them; restores the old ones when it goes.
class SignalGuard {
 public:
  bool Install() {
    if (pipe2(g_wake, O_NONBLOCK | O_CLOEXEC) != 0) return false;
    g_stop_signal = 0;
    g_exit_signal = 0;
    g_resized = 0;
    g_continued = 0;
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
    alarm(0);
    for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &old_[i], nullptr);
    close(g_wake[0]);
    close(g_wake[1]);
    g_wake[0] = g_wake[1] = -1;
    if (g_rescue.fd >= 0) close(g_rescue.fd);
    g_rescue = Rescue{};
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

// Keys that switch xterm to sending Escape before Alt-modified keys, and
// the old setting back (saved once at the start and restored at the end, so
// a user's own choice stays).
constexpr std::string_view kAltEscapeSave = "\x1b[?1036s";
constexpr std::string_view kAltEscapeOn = "\x1b[?1036h";
constexpr std::string_view kAltEscapeOff = "\x1b[?1036r";
// How long a terminal gets to answer the request for a larger window.
constexpr std::chrono::milliseconds kSizeAnswer{400};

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

bool HasCap(const char* name) { return !Cap(name).empty(); }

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

class CursesBackend : public DeviceBackend {
 public:
  CursesBackend(SCREEN* scr, std::unique_ptr<SignalGuard> signals, bool utf8);
  ~CursesBackend() override;
  CursesBackend(const CursesBackend&) = delete;
  CursesBackend& operator=(const CursesBackend&) = delete;

  void present(const Screen& s) override;
  Date date() override;
  Time time() override;
  void bell() override {
    Writing w;
    beep();
  }

 private:
  struct Style { attr_t attr; short pair; };

  bool Pump(Clock::time_point until, bool stop_on_key) override;
  void Read();
  // Keys typed while the screen cannot be shown would act on it unseen.
  void Queue(const std::vector<int>& codes) {
    if (!too_small_) keys_.insert(keys_.end(), codes.begin(), codes.end());
  }
  void HandleWakeups();
  void AskForSize();
  bool AwaitSize(int rows, int cols);
  void Resume();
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
  bool can_hide_cursor_;
  bool colour_;
  bool bright_colours_;      // the terminal has colours 8..15 of its own
  short pairs_[16][8];
  int next_pair_ = 1;
  // The window size found at the start and the one asked for (0: none).
  int old_rows_ = 0, old_cols_ = 0, asked_rows_ = 0, asked_cols_ = 0;
};

CursesBackend::CursesBackend(SCREEN* scr, std::unique_ptr<SignalGuard> signals, bool utf8)
    : scr_(scr), signals_(std::move(signals)), utf8_(utf8), decoder_(utf8),
      escape_delay_(EscapeDelayMs()), can_hide_cursor_(HasCap("civis")),
      colour_(has_colors() && tigetnum(const_cast<char*>("colors")) >= 8), bright_colours_(false) {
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
  // What a forced exit writes: CAN first, ending any sequence cut short.
  Rescue& r = g_rescue;
  r.len = 0;
  r.bytes[r.len++] = '\x18';
  for (const char* cap : {"sgr0", "cnorm", "rmkx", "rmcup"}) Append(Cap(cap), r.bytes, r.len, sizeof r.bytes);
  Append(kAltEscapeOff, r.bytes, r.len, sizeof r.bytes);
  {
    // Until the first endwin, ncurses flushes at every cursor move; one
    // round trip makes a frame go out as one write, so no half frame shows.
    Writing w;
    endwin();
    refresh();
  }
  erase();
  Send(std::string(kAltEscapeSave) + std::string(kAltEscapeOn));
  AskForSize();
  CheckSize();
}

CursesBackend::~CursesBackend() {
  {
    Writing w;
    curs_set(1);
    keypad(stdscr, FALSE);
    endwin();
  }
  Send(kAltEscapeOff);
  int rows = 0, cols = 0;
  if (asked_rows_ > 0 && WindowSize(rows, cols) && rows == asked_rows_ && cols == asked_cols_)
    Send(SizeRequest(old_rows_, old_cols_));
  delscreen(scr_);
}

// A window smaller than the screen is asked once to grow (xterm with window
// operations allowed, urxvt, VTE and others do). Only a size the terminal
// gave on request is handed back at the end, never one the user made later:
// so the answer is awaited briefly before anything is drawn.
void CursesBackend::AskForSize() {
  int rows = 0, cols = 0;
  if (!WindowSize(rows, cols) || (rows >= kRows && cols >= kCols)) return;
  const int want_rows = std::max(rows, kRows), want_cols = std::max(cols, kCols);
  Send(SizeRequest(want_rows, want_cols));
  if (!AwaitSize(want_rows, want_cols)) return;
  old_rows_ = rows;
  old_cols_ = cols;
  asked_rows_ = want_rows;
  asked_cols_ = want_cols;
  std::string back = SizeRequest(old_rows_, old_cols_);
  std::memcpy(g_rescue.size_bytes, back.data(), back.size());
  g_rescue.size_len = back.size();
  g_rescue.asked_rows = asked_rows_;
  g_rescue.asked_cols = asked_cols_;
}

// Whether the window takes the size within kSizeAnswer. Signals stay noted
// for the key wait, which handles them.
bool CursesBackend::AwaitSize(int rows, int cols) {
  const Clock::time_point deadline = Clock::now() + kSizeAnswer;
  for (;;) {
    int r = 0, c = 0;
    if (WindowSize(r, c) && r == rows && c == cols) return true;
    Clock::time_point now = Clock::now();
    if (g_stop_signal || now >= deadline) return false;
    pollfd fd{g_wake[0], POLLIN, 0};
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
    if (poll(&fd, 1, static_cast<int>(left) + 1) > 0) {
      char buf[64];
      while (read(g_wake[0], buf, sizeof buf) > 0) {
      }
    }
  }
}

// Back from a stop the editor did not see coming (SIGSTOP): whoever had
// the terminal meanwhile may have changed its modes and its screen.
void CursesBackend::Resume() {
  {
    Writing w;
    reset_prog_mode();
  }
  // Sent directly, ahead of the redraw: curses believes the terminal is as
  // it left it (plain attributes, the cursor as last set) and would skip them.
  std::string modes = Cap("sgr0") + Cap("smcup") + Cap("smkx");
  if (cursor_vis_ >= 0) modes += Cap(cursor_vis_ == 0 ? "civis" : "cnorm");
  Send(modes + std::string(kAltEscapeOn));
  CheckSize();  // redraws every cell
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
  Writing w;
  int vis = wanted_.cursor_shape == 0 ? 0 : 1;
  if (vis != cursor_vis_) curs_set(cursor_vis_ = vis);
  if (vis == 0 && !can_hide_cursor_) {
    // It cannot be hidden: keep it in the corner, out of the way.
    leaveok(stdscr, FALSE);
    move(kRows - 1, kCols - 1);
  } else {
    leaveok(stdscr, vis == 0);  // a hidden cursor need not be carried to its place
    move(wanted_.y - 1, wanted_.x - 1);
  }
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

// Without colours, what differs in colour must still differ: the light
// backgrounds show in reverse video, and the bars that mark a choice (green
// selection bar and menu highlight, cyan move bar, blue header and picker
// choice) as plain text in bold or underline, cut out of the reversed rows
// around them. Text that is not black on a reversed background (a menu's
// hot letter) is bold.
attr_t MonoAttr(int fg, int bg) {
  const attr_t marked = (fg & 15) != 0 ? A_BOLD : A_NORMAL;
  switch (bg & 7) {
    case 0: return (fg & 8) ? A_BOLD : A_NORMAL;
    case 1: return A_BOLD | A_UNDERLINE;                            // blue
    case 2: return A_BOLD | ((fg & 15) != 0 ? A_UNDERLINE : A_NORMAL);  // green
    case 3: return A_UNDERLINE | ((fg & 8) ? A_BOLD : A_NORMAL);    // cyan
    case 4: return A_REVERSE | A_BOLD;                              // red
    case 5: case 6: return A_REVERSE | A_UNDERLINE | marked;        // magenta, brown
    default: return A_REVERSE | marked;                             // light grey
  }
}

CursesBackend::Style CursesBackend::StyleFor(int fg, int bg) {
  if (!colour_) return {MonoAttr(fg, bg), 0};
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
  int rows = LINES, cols = COLS;
  if (WindowSize(rows, cols) && (rows != LINES || cols != COLS)) resizeterm(rows, cols);
  too_small_ = rows < kRows || cols < kCols;
  shown_valid_ = false;
  clear();  // the next refresh repaints the whole terminal
  if (too_small_) ShowTooSmall(cols, rows);
  else Draw(true);
}

// Says what is wrong and what to do, in as many lines as the window has.
// The editor waits meanwhile and draws its screen once the window fits.
void CursesBackend::ShowTooSmall(int cols, int rows) {
  const Host host = rows < kRows && TmuxStatusLineOn() ? Host::kTmuxWithStatus : Host::kTerminal;
  attrset(A_NORMAL);
  int y = 0;
  for (const std::string& line : TooSmallLines(cols, rows, host)) mvaddnstr(y++, 0, line.c_str(), cols);
  Writing w;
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
  if (g_continued) {
    g_continued = 0;
    g_resized = 0;
    Resume();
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
    if (g_stop_signal || g_resized || g_continued) HandleWakeups();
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
// The note that it was suppressed would bury the one-line reason.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif

std::unique_ptr<Backend> OpenTerminal(std::string& why) {
  // The reasons are printed after the program's name.
  const char* term = std::getenv("TERM");
  if (!term || !*term) {
    why = "TERM is not set; it must name a terminal that can place the cursor.";
    return nullptr;
  }
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    why = "needs a terminal: its input and output must not be redirected.";
    return nullptr;
  }
  auto signals = std::make_unique<SignalGuard>();
  if (!signals->Install()) {
    why = std::string("cannot set up its signal handling: ") + std::strerror(errno);
    return nullptr;
  }
  g_rescue.have_tty = tcgetattr(STDIN_FILENO, &g_rescue.tty) == 0;
  SCREEN* scr = newterm(nullptr, stdout, stdin);
  if (!scr) {
    why = std::string("cannot use the terminal type \"") + term + "\".";
    return nullptr;
  }
  set_term(scr);
  if (!HasCap("cup")) {
    // newterm changed only the modes; endwin would also move the cursor.
    delscreen(scr);
    if (g_rescue.have_tty) tcsetattr(STDIN_FILENO, TCSADRAIN, &g_rescue.tty);
    why = std::string("the terminal type \"") + term + "\" cannot place the cursor.";
    return nullptr;
  }
  if (const char* name = ttyname(STDOUT_FILENO))
    g_rescue.fd = open(name, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  return std::make_unique<CursesBackend>(scr, std::move(signals), utf8);
}

}  // namespace con
