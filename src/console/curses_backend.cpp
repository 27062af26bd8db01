// The console shown in a real terminal through ncurses: opening and closing
// the terminal, drawing frames, and stopping and going on (Ctrl+Z, SIGCONT).
// Keys are read as raw bytes by the key pump (curses_keys.cpp) and
// translated by the key decoder, so every terminal's key forms work without
// teaching curses each one.
#include "console/curses_backend.h"

#include <fcntl.h>
#include <langinfo.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

#include "console/terminal.h"

namespace con::curses {

namespace {

// Keys that switch xterm to sending Escape before Alt-modified keys, and
// the old setting back (saved once at the start and restored at the end, so
// a user's own choice stays).
constexpr std::string_view kAltEscapeSave = "\x1b[?1036s";
constexpr std::string_view kAltEscapeOn = "\x1b[?1036h";
constexpr std::string_view kAltEscapeOff = "\x1b[?1036r";
// Mouse reports, press and release (1000) in the SGR form (1006), which
// has no limit on the column and tells which button went up.
constexpr std::string_view kMouseOn = "\x1b[?1000h\x1b[?1006h";
constexpr std::string_view kMouseOff = "\x1b[?1006l\x1b[?1000l";

bool HasCap(const char* name) { return !Cap(name).empty(); }

}  // namespace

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

CursesBackend::CursesBackend(SCREEN* scr, std::unique_ptr<SignalGuard> signals, bool utf8, bool mouse,
                             bool terminal_palette)
    : scr_(scr), signals_(std::move(signals)), utf8_(utf8), mouse_(mouse), decoder_(utf8),
      escape_delay_(EscapeDelayMs()), can_hide_cursor_(HasCap("civis")), colours_(terminal_palette) {
  cbreak();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  typeahead(-1);  // never cut a frame short for pending keys: shown_ must be true
  set_escdelay(static_cast<int>(escape_delay_.count()));
  colours_.Start();
  // What a forced exit writes: CAN first, ending any sequence cut short.
  Rescue& r = g_rescue;
  r.len = 0;
  r.bytes[r.len++] = '\x18';
  for (const char* cap : {"sgr0", "cnorm", "rmkx", "rmcup"}) Append(Cap(cap), r.bytes, r.len, sizeof r.bytes);
  Append(kAltEscapeOff, r.bytes, r.len, sizeof r.bytes);
  if (mouse_) Append(kMouseOff, r.bytes, r.len, sizeof r.bytes);
  {
    // Until the first endwin, ncurses flushes at every cursor move; one
    // round trip makes a frame go out as one write, so no half frame shows.
    Writing w;
    endwin();
    refresh();
  }
  erase();
  // The round trip's endwin turned keypad mode off again, and curses thinks
  // it on: without it st sends Delete as ESC [ P (F1's form) and zutty's
  // keypad arrows type digits.
  Send(Cap("smkx") + std::string(kAltEscapeSave) + std::string(kAltEscapeOn));
  MouseOn();
  size_.Ask();
  CheckSize();
}

CursesBackend::~CursesBackend() {
  // Given back on the alternate screen: urxvt given it on the normal one
  // loses the shell's top line.
  size_.GiveBack();
  {
    Writing w;
    curs_set(1);
    keypad(stdscr, FALSE);
    endwin();
  }
  Send(kAltEscapeOff);
  if (mouse_) Send(kMouseOff);
  DropWaitingInput();
  delscreen(scr_);
}

// Reports the terminal sent before it saw the mouse turned off, and keys
// not read, would otherwise reach the shell as typed text.
void CursesBackend::DropWaitingInput() {
  int flags = fcntl(STDIN_FILENO, F_GETFL);
  if (flags < 0 || fcntl(STDIN_FILENO, F_SETFL, flags | O_NONBLOCK) < 0) return;
  char buf[256];
  while (read(STDIN_FILENO, buf, sizeof buf) > 0) {
  }
  fcntl(STDIN_FILENO, F_SETFL, flags);
  tcflush(STDIN_FILENO, TCIFLUSH);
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
  MouseOn();
  CheckSize();  // redraws every cell
}

void CursesBackend::MouseOn() {
  if (mouse_) Send(kMouseOn);
}

// Ctrl+Z: the shell gets its terminal back as it was (no mouse reports,
// its own Alt setting, the normal screen) before the editor stops, and
// the editor's modes return when it goes on. A process group that no
// shell controls is not stopped at all: it goes on at once.
void CursesBackend::Suspend() {
  {
    Writing w;
    endwin();  // shows the cursor; curses keeps the editor's shape for later
  }
  Send(kAltEscapeOff);
  if (mouse_) Send(kMouseOff);
  struct sigaction dfl {}, ours {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(SIGTSTP, &dfl, &ours);
  raise(SIGTSTP);
  sigaction(SIGTSTP, &ours, nullptr);
  g_continued = 0;
  Resume();
}

void CursesBackend::present(const Screen& s) {
  wanted_ = s;
  if (too_small_) return;
  Draw(!shown_valid_);
}

void CursesBackend::Draw(bool all) {
  for (int y = 1; y <= kRows; ++y)
    for (int x = 1; x <= kCols; ++x) {
      const Cell& c = wanted_.at(x, y);
      if (all || !(c == shown_.at(x, y))) PutGlyph(y - 1, x - 1, c.ch, colours_.For(c.fg, c.bg), utf8_);
    }
  shown_ = wanted_;
  shown_valid_ = true;
  Writing w;
  int vis = wanted_.cursor_shape == 0 ? 0 : 1;
  if (vis != cursor_vis_) curs_set(cursor_vis_ = vis);
  if (vis == 0 && !can_hide_cursor_) {
    // It cannot be hidden: keep it in the corner, out of the way.
    move(kRows - 1, kCols - 1);
  } else if (vis == 0) {
    // Hidden, it rests on row 1: a window made smaller then slides neither
    // screen to keep it in view (xterm and st move the shell's lines along).
    move(0, 0);
  } else {
    move(wanted_.y - 1, wanted_.x - 1);
  }
  refresh();
}

// Also after a resize: the editor waits while the window is too small and
// draws its screen once it fits.
void CursesBackend::CheckSize() {
  int rows = LINES, cols = COLS;
  if (WindowSize(rows, cols) && (rows != LINES || cols != COLS)) resizeterm(rows, cols);
  too_small_ = rows < kRows || cols < kCols;
  shown_valid_ = false;
  clear();  // the next refresh repaints the whole terminal
  if (too_small_) ShowTooSmall(cols, rows);
  else Draw(true);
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

}  // namespace con::curses

namespace con {

#if defined(__SANITIZE_ADDRESS__)
// ncurses keeps a block it never frees when newterm fails on an unknown
// TERM; that is its own, once per run, and not ours to report.
extern "C" const char* __lsan_default_suppressions() { return "leak:new_prescr\n"; }
// The note that it was suppressed would bury the one-line reason.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif

std::unique_ptr<Backend> OpenTerminal(std::string& why, const TerminalOptions& options) {
  using namespace curses;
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
  const std::string type = options.terminal_palette ? std::string(term) : TerminalType(term);
  SCREEN* scr = newterm(type.c_str(), stdout, stdin);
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
  // GNU screen holds a lone Escape back until the next key while its mouse
  // reports are on, so Escape would never close a menu.
  const char* sty = std::getenv("STY");
  const bool mouse = options.mouse == TerminalOptions::Mouse::kOn ||
                     (options.mouse == TerminalOptions::Mouse::kAuto && !(sty && *sty));
  auto backend = std::make_unique<CursesBackend>(scr, std::move(signals), utf8, mouse, options.terminal_palette);
  if (options.test_clock) backend->PausesTakeNoTime();
  return backend;
}

}  // namespace con
