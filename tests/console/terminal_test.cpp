// The terminal backend in a pseudo-terminal, read back through libvterm:
// glyphs and colours as a terminal shows them, keys as terminals send them,
// a window too small, and the terminal restored after a signal.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <functional>
#include <string>

#include "console/console.h"
#include "console/terminal.h"

namespace {

using Clock = std::chrono::steady_clock;

// The child: a fixed screen, then each key code read is shown on row 3
// until 'q'. Runs in the forked test process and never returns.
[[noreturn]] void RunChild(const char* term, bool terminal_palette) {
  setenv("TERM", term, 1);
  setenv("ESCDELAY", "10", 1);
  setlocale(LC_ALL, "C.UTF-8");
  int status = 0;
  {
    std::string why;
    con::TerminalOptions options;
    options.terminal_palette = terminal_palette;
    auto backend = con::OpenTerminal(why, options);
    if (!backend) _exit(3);
    con::attach(backend.get());
    try {
      con::textbackground(1);
      con::clrscr();
      con::textcolor(14);
      con::cputs("\xC9\xCD\xBB");
      con::textcolor(4);
      con::textbackground(6);
      con::cputs("R");
      con::textcolor(9);
      con::textbackground(0);
      con::cputs("L\x01\x82");
      con::screen().cells[24][79] = con::Cell{'E', 15, 2};
      con::setcursor(0);
      con::gotoxy(1, 3);
      con::textcolor(7);
      for (int k = 0; k != 'q';) {
        k = con::getkey();
        con::cprintf("%d,", k);
      }
    } catch (const con::Interrupted& e) {
      status = 128 + e.signo;
    }
    con::attach(nullptr);
  }
  _exit(status);
}

// Called by libvterm with the bytes a real terminal would send, for keys as for replies; written
// to the pty's master end, they become the child's input.
void WriteBack(const char* s, size_t len, void* fd) {
  [[maybe_unused]] ssize_t n = write(*static_cast<int*>(fd), s, len);
}

class Term {
 public:
  explicit Term(const char* term, bool terminal_palette = false) {
    winsize ws{25, 80, 0, 0};
    pid_ = forkpty(&fd_, nullptr, nullptr, &ws);
    if (pid_ == 0) RunChild(term, terminal_palette);
    vt_ = vterm_new(25, 80);
    vterm_set_utf8(vt_, 1);
    vterm_output_set_callback(vt_, WriteBack, &fd_);
    vs_ = vterm_obtain_screen(vt_);
    vterm_screen_enable_altscreen(vs_, 1);
    vterm_screen_reset(vs_, 1);
  }
  ~Term() {
    if (pid_ > 0 && status_ < 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(fd_);
    vterm_free(vt_);
  }

  // The condition is tested before each read. A quiet 50 ms just goes round again; the deadline or
  // a closed terminal ends the wait with one last test.
  bool wait_for(const std::function<bool()>& cond, int timeout_ms = 10000) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!cond()) {
      if (Clock::now() >= deadline || (!pump(50) && closed_)) return cond();
    }
    return true;
  }
  bool wait_text(const std::string& s, int y) {
    return wait_for([&] { return row(y).find(s) != std::string::npos; });
  }
  int wait_exit() {
    wait_for([&] { return false; }, closed_ ? 0 : 3000);  // drain the last output
    int st = 0;
    if (waitpid(pid_, &st, 0) != pid_) return -1;
    // 1000 lies outside the exit statuses 0 to 255, so a child killed by a signal can't pass for
    // one that caught it and returned 128 plus its number.
    status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 1000;
    return status_;
  }

  // Coordinates count from 1 as on the PC screen, libvterm's from 0 with the row first: cell(80,
  // 25) reads row 24, column 79.
  VTermScreenCell cell(int x, int y) const {
    VTermScreenCell c{};
    vterm_screen_get_cell(vs_, VTermPos{y - 1, x - 1}, &c);
    return c;
  }
  uint32_t glyph(int x, int y) const { return cell(x, y).chars[0]; }
  static int Index(const VTermColor& c) { return VTERM_COLOR_IS_INDEXED(&c) ? c.indexed.idx : -1; }
  int fg(int x, int y) const { return Index(cell(x, y).fg); }
  int bg(int x, int y) const { return Index(cell(x, y).bg); }
  // One character per column, '?' for non-ASCII, so positions in the string match columns.
  std::string row(int y) const {  // ASCII only, enough for the texts looked for
    std::string s;
    for (int x = 1; x <= cols_; ++x) {
      uint32_t c = glyph(x, y);
      s.push_back(c == 0 ? ' ' : c < 128 ? static_cast<char>(c) : '?');
    }
    return s;
  }

  void key(VTermKey k) { vterm_keyboard_key(vt_, k, VTERM_MOD_NONE); }
  void chr(uint32_t c, VTermModifier m = VTERM_MOD_NONE) { vterm_keyboard_unichar(vt_, c, m); }
  // libvterm is resized before the child hears of it, so what the child draws in answer meets the
  // new size.
  void resize(int cols, int rows) {
    cols_ = cols;
    vterm_set_size(vt_, rows, cols);
    winsize ws{static_cast<unsigned short>(rows), static_cast<unsigned short>(cols), 0, 0};
    ioctl(fd_, TIOCSWINSZ, &ws);  // the kernel sends SIGWINCH
  }
  int pid() const { return pid_; }
  const std::string& output() const { return out_; }

 private:
  // False means either nothing came in time or the terminal closed; closed_ tells them apart. On
  // Linux a read fails once the child's end is gone, hence the test for errors as well as 0.
  bool pump(int timeout_ms) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0) return false;
    char buf[8192];
    ssize_t n = read(fd_, buf, sizeof buf);
    if (n <= 0) {
      closed_ = true;
      return false;
    }
    out_.append(buf, static_cast<size_t>(n));
    vterm_input_write(vt_, buf, static_cast<size_t>(n));
    return true;
  }

  int fd_ = -1, pid_ = -1, status_ = -1, cols_ = 80;
  bool closed_ = false;
  VTerm* vt_ = nullptr;
  VTermScreen* vs_ = nullptr;
  std::string out_;
};

TEST(Terminal, GlyphsAndColoursWithSixteenColours) {
  Term t("xterm-256color", true);
  ASSERT_TRUE(t.wait_for([&] { return t.glyph(80, 25) == 'E' && t.glyph(7, 1) == U'\u00E9'; }));
  EXPECT_EQ(t.glyph(1, 1), U'\u2554');
  EXPECT_EQ(t.glyph(2, 1), U'\u2550');
  EXPECT_EQ(t.glyph(3, 1), U'\u2557');
  EXPECT_EQ(t.glyph(6, 1), U'\u263A');
  // PC colours swap red and blue against the terminal's numbers.
  EXPECT_EQ(t.fg(1, 1), 11);  // yellow
  EXPECT_EQ(t.bg(1, 1), 4);   // blue
  EXPECT_EQ(t.fg(4, 1), 1);   // red
  EXPECT_EQ(t.bg(4, 1), 3);   // brown
  EXPECT_EQ(t.fg(5, 1), 12);  // light blue
  EXPECT_EQ(t.bg(40, 10), 4);  // cleared in blue
  EXPECT_EQ(t.fg(80, 25), 15);
  EXPECT_EQ(t.bg(80, 25), 2);
}

// With 256 colours, unless the terminal's own are asked for, the sixteen
// are the DOS palette's: the nearest of the cube and grey ramp every such
// terminal has (88 colours are no such palette).
TEST(Terminal, DosColoursWithTwoHundredFiftySixColours) {
  Term t("xterm-256color");
  ASSERT_TRUE(t.wait_for([&] { return t.glyph(80, 25) == 'E' && t.glyph(7, 1) == U'\u00E9'; }));
  EXPECT_EQ(t.fg(1, 1), 227);  // yellow, #FFFF5F
  EXPECT_EQ(t.bg(1, 1), 19);   // blue, #0000AF
  EXPECT_EQ(t.fg(4, 1), 124);  // red, #AF0000
  EXPECT_EQ(t.bg(4, 1), 130);  // brown, #AF5F00
  EXPECT_EQ(t.fg(5, 1), 63);   // light blue, #5F5FFF
  EXPECT_EQ(t.fg(80, 25), 231);
  EXPECT_EQ(t.bg(80, 25), 34);
  t.chr('q');
  EXPECT_EQ(t.wait_exit(), 0);

  Term urxvt("rxvt-unicode");
  ASSERT_TRUE(urxvt.wait_for([&] { return urxvt.glyph(80, 25) == 'E'; }));
  EXPECT_EQ(urxvt.fg(1, 1), 11);
  EXPECT_EQ(urxvt.bg(1, 1), 4);
}

TEST(Terminal, BrightColoursAsBoldWithEightColours) {
  Term t("xterm");
  ASSERT_TRUE(t.wait_for([&] { return t.glyph(80, 25) == 'E'; }));
  // Light blue would be 12; with eight colours it is 4 and the bright bit, 8, turns into bold.
  EXPECT_EQ(t.fg(5, 1), 4);
  EXPECT_TRUE(t.cell(5, 1).attrs.bold);
  EXPECT_EQ(t.fg(4, 1), 1);
  EXPECT_FALSE(t.cell(4, 1).attrs.bold);
  EXPECT_EQ(t.bg(80, 25), 2);
}

TEST(Terminal, KeysAsTheTerminalSendsThem) {
  Term t("xterm-256color");
  ASSERT_TRUE(t.wait_for([&] { return t.glyph(80, 25) == 'E'; }));
  t.key(VTERM_KEY_UP);
  t.key(static_cast<VTermKey>(VTERM_KEY_FUNCTION(1)));
  t.key(VTERM_KEY_BACKSPACE);
  t.key(VTERM_KEY_ENTER);
  t.chr('f', VTERM_MOD_ALT);
  t.chr(U'\u00E9');
  // Up is 0,72, F1 0,59, Backspace 8, Enter 13, Alt+F 0,33 and the accented e 130, its PC code.
  ASSERT_TRUE(t.wait_text("0,72,0,59,8,13,0,33,130,", 3)) << t.row(3);
  t.key(VTERM_KEY_ESCAPE);  // alone: known once the short wait is over
  // The 27 must show before 'q' is sent, or the two could be read together as Alt+Q.
  ASSERT_TRUE(t.wait_text("130,27,", 3)) << t.row(3);
  t.chr('q');
  EXPECT_EQ(t.wait_exit(), 0);
}

TEST(Terminal, TooSmallWindowShowsWhyAndRedrawsWhenLargeAgain) {
  Term t("xterm-256color");
  ASSERT_TRUE(t.wait_for([&] { return t.glyph(80, 25) == 'E'; }));
  t.resize(60, 20);
  ASSERT_TRUE(t.wait_text("ovsedit needs an 80 x 25 terminal (now 60 x 20)", 1)) << t.row(1);
  t.resize(80, 25);
  ASSERT_TRUE(t.wait_for([&] { return t.glyph(1, 1) == U'\u2554' && t.glyph(80, 25) == 'E'; }))
      << t.row(1);
  EXPECT_EQ(t.bg(40, 10), 19);  // blue, in the DOS colours
}

TEST(Terminal, SignalEndsTheWaitAndRestoresTheTerminal) {
  Term t("xterm-256color");
  ASSERT_TRUE(t.wait_for([&] { return t.glyph(80, 25) == 'E'; }));
  kill(t.pid(), SIGTERM);
  EXPECT_EQ(t.wait_exit(), 128 + SIGTERM);
  const std::string& out = t.output();
  // The last of each sequence decides the state the terminal is left in, so the final switch back
  // must come after the final switch in.
  EXPECT_GT(out.rfind("\x1b[?1049l"), out.rfind("\x1b[?1049h")) << "the alternate screen was left";
  EXPECT_GT(out.rfind("\x1b[?25h"), out.rfind("\x1b[?25l")) << "the cursor shows again";
}

}  // namespace
