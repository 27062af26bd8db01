// The editor in the terminals users start it in: a window one row short,
// Alt keys sent with the eighth bit, a terminal without colours, and a stop
// and continue from outside.
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/harness.h"
#include "e2e/steps.h"
#include "support/gamedir.h"

namespace {

constexpr WinSize kFull{25, 80}, kShort{24, 80};
constexpr const char* kTooSmall = "ovsedit needs an 80 x 25 terminal (now 80 x 24)";

bool HelpMenuOpen(const Pty& t) { return Shows(t, "About"); }

bool MenusClosed(const Pty& t) { return t.row(3).rfind("Players Selected: 16", 0) == 0; }

// The window honours the request: the editor runs at 80 x 25 and hands the
// old size back when it ends.
TEST(Window, ShortWindowIsAskedToGrowAndGetsItsSizeBack) {
  if (kUnderWine) GTEST_SKIP() << "a terminal's size request; under wine the console keeps its own size";
  Game g;
  Pty t(g.dir.path, {}, OVSEDIT_BIN, kShort);
  t.grow_on_request(true);
  ASSERT_TRUE(t.wait_text("OVALSTAR", 2)) << t.screen();
  EXPECT_EQ(t.size(), kFull);
  EXPECT_EQ(t.output().find("needs an 80 x 25"), std::string::npos)
      << "the answer is awaited, so the message never flashes up";
  ASSERT_NO_FATAL_FAILURE(OpenBrowser(t)) << t.screen();
  // The hidden cursor rests on row 1, so a window made smaller slides no
  // screen to keep it in view.
  ASSERT_TRUE(t.wait_for([&] { return !t.cursor_visible() && t.cursor().row == 1; })) << t.cursor().row;
  t.key(VTERM_KEY_ESCAPE);
  ASSERT_EQ(t.wait_exit(), 0) << t.screen();
  EXPECT_EQ(t.size_requests(), (std::vector<WinSize>{kFull, kShort}));
  EXPECT_EQ(t.size(), kShort);
  const size_t back = t.output().rfind("\x1b[8;24;80t"), normal_screen = t.output().rfind("\x1b[?1049l");
  ASSERT_NE(back, std::string::npos);
  ASSERT_NE(normal_screen, std::string::npos);
  EXPECT_LT(back, normal_screen) << "the old size is given back before the alternate screen ends";
}

// A `tmux` first in PATH that answers the editor's question for the status
// line as the real one would.
std::string FakeTmux(const std::string& dir, const std::string& status) {
  const std::string path = dir + "/tmux";
  std::ofstream(path) << "#!/bin/sh\n[ \"$*\" = \"display-message -p #{status}\" ] && echo " << status << "\n";
  chmod(path.c_str(), 0755);
  return "PATH=" + dir + ":" + std::getenv("PATH");
}

// Where the window stays short, the message says what to do (in tmux with
// its status line on, how to get its row back), the editor waits, and it
// goes on as soon as the window is large enough. The size it never got is
// not undone.
TEST(Window, ShortWindowThatDoesNotGrowSaysWhatToDoAndWaits) {
  if (kUnderWine) GTEST_SKIP() << "a terminal's size request; under wine the console keeps its own size";
  ScopedDir bin(MakeEmptyDir("faketmux"));
  const std::string in_tmux = "TMUX=/tmp/tmux-1000/default,4242,0";
  struct Case { const char* what; std::vector<std::string> env; bool tmux_hint; };
  const Case cases[] = {
      {"plain terminal", {"TMUX"}, false},
      {"tmux with the status line on", {in_tmux, FakeTmux(bin.path, "on")}, true},
      {"tmux that does not answer", {in_tmux, "PATH=" + bin.path + "/none"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Game g;
    Pty t(g.dir.path, c.env, OVSEDIT_BIN, kShort);
    ASSERT_TRUE(t.wait_text(kTooSmall, 1)) << t.screen();
    EXPECT_TRUE(t.wait_text("Make the window one row taller.")) << t.screen();
    EXPECT_EQ(t.screen().find("tmux set status off") != std::string::npos, c.tmux_hint) << t.screen();
    EXPECT_EQ(t.size_requests(), (std::vector<WinSize>{kFull}));
    t.resize(kFull);
    ASSERT_TRUE(t.wait_text("OVALSTAR", 2)) << t.screen();
    EXPECT_EQ(t.screen().find("needs an 80 x 25"), std::string::npos) << t.screen();
    t.send("\x03");
    EXPECT_EQ(t.wait_exit(), 128 + SIGINT);
    ExpectRestored(t);
    EXPECT_EQ(t.size_requests().size(), 1u) << "no size handed back that was never taken";
  }
}

// With tmux's status line off, the window is as tall as tmux's own: the
// advice to turn it off would send the user the wrong way.
TEST(Window, InTmuxWithTheStatusLineOffNoAdviceToTurnItOff) {
  if (kUnderWine) GTEST_SKIP() << "tmux runs terminals, not Windows consoles";
  ScopedDir bin(MakeEmptyDir("faketmux"));
  Game g;
  Pty t(g.dir.path, {"TMUX=/tmp/tmux-1000/default,4242,0", FakeTmux(bin.path, "off")}, OVSEDIT_BIN, kShort);
  ASSERT_TRUE(t.wait_text(kTooSmall, 1)) << t.screen();
  ASSERT_TRUE(t.wait_text("Ctrl+C ends it.")) << t.screen();
  EXPECT_EQ(t.screen().find("tmux"), std::string::npos) << t.screen();
  t.send("\x03");
  EXPECT_EQ(t.wait_exit(), 128 + SIGINT);
}

// The Windows console says which edge to drag or where its size is set,
// that keys are ignored and that Ctrl+C ends the editor. (Wine's console
// keeps the size it started with, so growing it cannot be tried here.)
TEST(Window, ShortWindowsConsoleSaysHowToGrowIt) {
  if (!kUnderWine) GTEST_SKIP() << "the Windows console's message";
  Game g;
  Pty t(g.dir.path, {}, OVSEDIT_BIN, kShort);
  ASSERT_TRUE(t.wait_text(kTooSmall, 1)) << t.screen();
  ASSERT_TRUE(t.wait_text("Ctrl+C ends it.")) << t.screen();
  const std::vector<std::string> want = {
      kTooSmall, "", "Make the window one row taller.", "",
      "Drag the window's bottom edge down, or set the size in the console's Properties:", "Layout, Window size.",
      "", "The editor goes on when the window is large enough; until then keys are ignored.", "Ctrl+C ends it."};
  for (size_t i = 0; i < want.size(); ++i) {
    std::string row = t.row(int(i) + 1);
    row.erase(row.find_last_not_of(' ') + 1);
    EXPECT_EQ(row, want[i]) << t.screen();
  }
  EXPECT_FALSE(t.cursor_visible());
  t.send("\x03");
  EXPECT_EQ(t.wait_exit(), 128 + SIGINT);
}

// Resizes while the title plays, each one during a frame or a pause: one at
// a time (each seen through before the next), and in bursts that come
// while the last one is still being handled. The editor must take none of
// them for a key or for the end of its input: after them, it still waits
// for the title's key, then runs and ends as usual. The title takes its
// real time here (no test clock), so the resizes come while it plays.
TEST(Window, ResizesDuringTheTitleAreNoKeysAndNoEnd) {
  if (kUnderWine) GTEST_SKIP() << "a terminal's size change; under wine the console keeps its own size";
  auto message = [](const Pty& t) { return t.row(1).rfind("ovsedit needs", 0) == 0; };
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    Game g;
    Pty t(g.dir.path, {"TMUX", "OVS_TEST_CLOCK"}, OVSEDIT_BIN, kShort);
    ASSERT_TRUE(t.wait_text(kTooSmall, 1)) << t.screen();
    for (int i = 0; i < 12; ++i) {
      t.resize(kFull);
      ASSERT_TRUE(t.wait_for([&] { return !message(t) || t.closed(); })) << t.screen();
      ASSERT_FALSE(t.closed()) << "ended after growing, " << i;
      t.resize(kShort);
      ASSERT_TRUE(t.wait_for([&] { return message(t) || t.closed(); })) << t.screen();
      ASSERT_FALSE(t.closed()) << "ended after shrinking, " << i;
      for (int burst = 0; burst < 4; ++burst) {
        t.resize(kFull);
        t.resize(burst % 2 ? WinSize{25, 81} : kShort);
      }
    }
    t.resize(kFull);
    ASSERT_NO_FATAL_FAILURE(OpenBrowser(t)) << t.screen();
    EXPECT_EQ(t.screen().find("ovsedit needs"), std::string::npos) << t.screen();
    // The frame may come in more than one read.
    EXPECT_TRUE(t.wait_for([&] {
      return t.row(24).find("Arrow keys browse team") != std::string::npos ||
             t.row(24).find("SPACEBAR") != std::string::npos;
    })) << t.screen();
    t.key(VTERM_KEY_ESCAPE);
    EXPECT_EQ(t.wait_exit(), 0) << t.screen();
    EXPECT_TRUE(g.unchanged());
  }
}

// Keys typed at the message would act on the hidden screen: here Return
// would open the player editor unseen. They are dropped; Ctrl+C still ends.
TEST(Window, KeysTypedWhileTooSmallAreDroppedAndCtrlCStillEnds) {
  if (kUnderWine) GTEST_SKIP() << "a terminal's size request; under wine the console keeps its own size";
  Game g;
  Pty t(g.dir.path);
  ASSERT_NO_FATAL_FAILURE(OpenBrowser(t)) << t.screen();
  t.resize({5, 20});
  ASSERT_TRUE(t.wait_text("ovsedit needs", 1)) << t.screen();
  t.text("x");
  t.key(VTERM_KEY_ENTER);
  t.text("a");
  // Read (and so dropped) before the window grows again.
  ASSERT_TRUE(t.wait_for([&] { return t.unread_input() == 0; }));
  t.resize(kFull);
  ASSERT_TRUE(t.wait_for([&] { return t.row(2).rfind("Statistics for", 0) == 0 && t.bg(2, 17) == 2; }))
      << t.screen();
  EXPECT_EQ(t.screen().find("Enter selection"), std::string::npos) << t.screen();
  EXPECT_TRUE(g.unchanged());

  t.resize({5, 20});
  ASSERT_TRUE(t.wait_text("ovsedit needs", 1)) << t.screen();
  t.send("\x03");
  EXPECT_EQ(t.wait_exit(), 128 + SIGINT);
  EXPECT_FALSE(t.alt_screen());
  EXPECT_TRUE(g.unchanged());
}

// Default xterm sends Alt+F and Alt+H with the eighth bit set, which in a
// UTF-8 locale are "æ" and "è". The editor asks for Escape-prefixed Alt
// keys while it runs and gives the terminal its own setting back at the end;
// where the terminal ignores that, the browser still reads the two letters.
TEST(AltKeys, EightBitAltOpensTheFileAndHelpMenus) {
  if (kUnderWine) GTEST_SKIP() << "xterm's Alt keys; the Windows console reports Alt itself";
  Game g;
  Pty t(g.dir.path);
  ASSERT_NO_FATAL_FAILURE(OpenBrowser(t)) << t.screen();
  EXPECT_NE(t.output().find("\x1b[?1036h"), std::string::npos) << "Alt sends Escape";

  t.send("\xc3\xa6");
  ASSERT_TRUE(t.wait_for([&] { return FileMenuOpen(t); })) << t.screen();
  t.key(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(t.wait_for([&] { return MenusClosed(t); })) << t.screen();
  t.send("\xc3\xa8");
  ASSERT_TRUE(t.wait_for([&] { return HelpMenuOpen(t); })) << t.screen();
  t.key(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(t.wait_for([&] { return MenusClosed(t); })) << t.screen();

  t.key(VTERM_KEY_ESCAPE);
  ASSERT_EQ(t.wait_exit(), 0) << t.screen();
  const std::string& out = t.output();
  const size_t save = out.find("\x1b[?1036s"), on = out.find("\x1b[?1036h"), back = out.rfind("\x1b[?1036r");
  ASSERT_NE(save, std::string::npos) << "the terminal's own setting is kept";
  EXPECT_LT(save, on);
  ASSERT_NE(back, std::string::npos) << "and given back";
  EXPECT_GT(back, out.rfind("\x1b[?1036h"));
}

// What a monochrome terminal shows in one cell.
struct Look {
  bool reverse, bold, underline;
  bool operator==(const Look&) const = default;
};

Look LookAt(const Pty& t, int x, int y) {
  VTermScreenCell c = t.cell(x, y);
  return Look{bool(c.attrs.reverse), bool(c.attrs.bold), c.attrs.underline != 0};
}

// Without colours every coloured background used to become reverse video,
// so the bar, the range rows and the plain rows looked alike. What differs
// in colour must still differ; the cursor, which cannot be hidden, waits in
// the corner instead of on the bar.
TEST(Monochrome, BarRangeAndMenuHighlightStayApart) {
  if (kUnderWine) GTEST_SKIP() << "a terminal type; the Windows console always has colours";
  for (const char* term : {"TERM=vt100", "TERM=vt220"}) {
    SCOPED_TRACE(term);
    Game g;
    Pty t(g.dir.path, {term});
    ASSERT_NO_FATAL_FAILURE(OpenBrowser(t)) << t.screen();
    // The range starts as the whole team: pick player 3 alone, bar on 5.
    t.key(VTERM_KEY_DOWN);
    t.key(VTERM_KEY_DOWN);
    t.text("12");
    t.key(VTERM_KEY_DOWN);
    t.key(VTERM_KEY_DOWN);
    ASSERT_TRUE(t.wait_text("Players Selected: 1 ", 3)) << t.screen();
    ASSERT_TRUE(t.wait_for([&] { return LookAt(t, 5, 21) != LookAt(t, 5, 20); })) << t.screen();
    const Look bar = LookAt(t, 5, 21), range = LookAt(t, 5, 19), plain = LookAt(t, 5, 20);
    EXPECT_NE(bar, range);
    EXPECT_NE(bar, plain);
    EXPECT_NE(range, plain);
    if (std::string(term) == "TERM=vt100") {
      EXPECT_EQ(t.cursor().row, 25);
      EXPECT_EQ(t.cursor().col, 80);
    }

    t.send("!");
    ASSERT_TRUE(t.wait_for([&] { return FileMenuOpen(t); })) << t.screen();
    const int first = FindItem(t, "Open...").row, second = FindItem(t, "Save...").row;
    EXPECT_NE(LookAt(t, 10, first), LookAt(t, 10, second)) << "the highlighted item stands out";
    EXPECT_NE(LookAt(t, 3, 1), LookAt(t, 10, 1)) << "so does the open menu's title";
    t.key(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(t.wait_for([&] { return !Shows(t, "Open..."); })) << t.screen();
    t.key(VTERM_KEY_ESCAPE);
    EXPECT_EQ(t.wait_exit(), 0) << t.screen();
  }
}

// A stop the editor did not see coming (SIGSTOP, not Ctrl+Z): meanwhile a
// shell took the terminal back to line mode with echo, showed the cursor and
// wrote its prompt in reverse video on the normal screen. On SIGCONT the
// editor's modes and whole screen return.
TEST(StopAndContinue, ExternalStopRestoresModesAndRedraws) {
  if (kUnderWine) GTEST_SKIP() << "Unix job control";
  Game g;
  Pty t(g.dir.path);
  ASSERT_NO_FATAL_FAILURE(OpenBrowser(t)) << t.screen();
  kill(t.pid(), SIGSTOP);
  ASSERT_TRUE(t.wait_for([&] { return ProcessState(t.pid()) == 'T'; }));
  termios shell = t.modes();
  shell.c_lflag |= ICANON | ECHO;
  t.set_modes(shell);
  t.write_as_other("\x1b[?1049l\x1b[H\x1b[2J\x1b[?25h\x1b[7m$ ");
  ASSERT_TRUE(t.wait_for([&] { return !t.alt_screen() && t.row(1).rfind("$ ", 0) == 0; })) << t.screen();
  ASSERT_TRUE(t.cursor_visible());
  const size_t before = t.output().size();

  kill(t.pid(), SIGCONT);
  ASSERT_TRUE(t.wait_for([&] { return t.alt_screen() && t.row(2).rfind("Statistics for", 0) == 0; }))
      << t.screen() << testing::PrintToString(t.output().substr(before, 300));
  termios m = t.modes();
  EXPECT_FALSE(m.c_lflag & ICANON);
  EXPECT_FALSE(m.c_lflag & ECHO);
  EXPECT_FALSE(t.cursor_visible());
  EXPECT_FALSE(t.cell(20, 2).attrs.reverse) << "the shell's reverse video is not carried over";
  t.key(VTERM_KEY_DOWN);
  ASSERT_TRUE(t.wait_for([&] { return t.bg(2, 18) == 2; })) << t.screen();
  EXPECT_EQ(t.output().find("\x1b[?1036s", before), std::string::npos)
      << "saving again would lose the terminal's own Alt setting";
  t.key(VTERM_KEY_ESCAPE);
  EXPECT_EQ(t.wait_exit(), 0) << t.screen();
  EXPECT_TRUE(g.unchanged());
}

// Keypad mode (CSI ? 1 h) is on from the first frame to the end: without it
// st sends Delete in F1's form and zutty's keypad arrows type digits.
TEST(Keypad, OnFromTheFirstFrameAndAfterAStop) {
  if (kUnderWine) GTEST_SKIP() << "a terminal's keypad mode";
  Game g;
  Pty t(g.dir.path);
  ASSERT_TRUE(t.wait_text("OVALSTAR", 2)) << t.screen();
  const std::string& out = t.output();
  auto keypad_on_before = [&](size_t end) {
    const size_t on = out.rfind("\x1b[?1h", end), off = out.rfind("\x1b[?1l", end);
    return on != std::string::npos && (off == std::string::npos || off < on);
  };
  // The title's first frame clears the screen and then draws its first cell.
  const size_t first_frame = out.find("OVALSTAR");
  ASSERT_NE(first_frame, std::string::npos);
  EXPECT_TRUE(keypad_on_before(first_frame)) << testing::PrintToString(out.substr(0, first_frame));
  ASSERT_NO_FATAL_FAILURE(OpenBrowser(t)) << t.screen();
  kill(t.pid(), SIGSTOP);
  ASSERT_TRUE(t.wait_for([&] { return ProcessState(t.pid()) == 'T'; }));
  kill(t.pid(), SIGCONT);
  ASSERT_TRUE(t.wait_for([&] { return t.row(2).rfind("Statistics for", 0) == 0 && keypad_on_before(out.size()); }))
      << t.screen();
  t.key(VTERM_KEY_DOWN);  // sent as ESC O B in keypad mode
  ASSERT_TRUE(t.wait_for([&] { return t.bg(2, 18) == 2; })) << t.screen();
  t.key(VTERM_KEY_ESCAPE);
  EXPECT_EQ(t.wait_exit(), 0) << t.screen();
  EXPECT_FALSE(keypad_on_before(out.size())) << "and off at the end";
}

// Where the terminal has 256 colours (its entry says so, or COLORTERM
// says it has true colour), the sixteen are the DOS palette's (the red bar
// of the title as 124, #AF0000; the light grey box as 248, #A8A8A8); with
// --terminal-palette, and where it has fewer, the terminal's own sixteen.
TEST(Palette, DosColoursWhereTheTerminalHas256) {
  if (kUnderWine) GTEST_SKIP() << "a terminal's palette; the Windows console has the PC's own";
  struct Case {
    const char* what;
    std::vector<std::string> env, args;
    int red, grey;  // as the terminal's colour indexes
  };
  const Case cases[] = {
      {"xterm-256color", {}, {}, 124, 248},
      {"xterm-256color, the terminal's palette", {}, {"--terminal-palette"}, 1, 7},
      {"rxvt-unicode, 88 colours", {"TERM=rxvt-unicode", "COLORTERM"}, {}, 1, 7},
      {"xterm", {"TERM=xterm", "COLORTERM"}, {}, 1, 7},
      {"xterm in a true-colour terminal", {"TERM=xterm", "COLORTERM=truecolor"}, {}, 124, 248},
      {"xterm in a true-colour terminal, the terminal's palette", {"TERM=xterm", "COLORTERM=truecolor"},
       {"--terminal-palette"}, 1, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Game g;
    Pty t(g.dir.path, c.env, OVSEDIT_BIN, {}, c.args);
    ASSERT_TRUE(t.wait_for([&] {
      const VTermColor bar = t.cell(15, 12).bg;
      return VTERM_COLOR_IS_INDEXED(&bar) && !VTERM_COLOR_IS_DEFAULT_BG(&bar) && bar.indexed.idx == c.red;
    })) << t.screen() << int(t.cell(15, 12).bg.indexed.idx);
    t.text(" ");
    ASSERT_TRUE(t.wait_text("Statistics for", 2)) << t.screen();
    t.key(VTERM_KEY_ENTER);
    ASSERT_TRUE(t.wait_text("Team #01, Player #01", 9)) << t.screen();
    // The box's background is light grey.
    const VTermColor box = t.cell(63, 9).bg;
    EXPECT_TRUE(VTERM_COLOR_IS_INDEXED(&box) && box.indexed.idx == c.grey) << int(box.indexed.idx);
    EXPECT_EQ(t.output().find("48;5;248m") != std::string::npos, c.grey == 248);
    t.key(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(t.wait_text("Statistics for", 2)) << t.screen();
    t.key(VTERM_KEY_ESCAPE);
    EXPECT_EQ(t.wait_exit(), 0) << t.screen();
  }
}

}  // namespace
