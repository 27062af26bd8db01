// The terminal going away or the user interrupting: the editor ends, puts
// the terminal back as it found it, and leaves the game file as it was,
// also while its output cannot get through.
#include <signal.h>
#include <termios.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/harness.h"
#include "e2e/steps.h"
#include "support/gamedir.h"

namespace {

// Into the player editor and half-way through typing a new player name.
void StartNameEntry(Pty& t) {
  ASSERT_NO_FATAL_FAILURE(OpenBrowser(t));
  t.key(VTERM_KEY_ENTER);
  ASSERT_TRUE(t.wait_text("Enter selection", 25)) << "editor not shown";
  t.text("pZZQ");
  ASSERT_TRUE(t.wait_text("ZZQ", 3)) << "name entry not echoed";
}

struct Interrupt {
  const char* name;
  int signo;
  std::function<void(Pty&)> send;
  bool unix_only = false;  // Windows has no such signal
};

void PrintTo(const Interrupt& i, std::ostream* os) { *os << i.name; }

class Interrupts : public testing::TestWithParam<Interrupt> {
 protected:
  void SetUp() override {
    if (kUnderWine && GetParam().unix_only) GTEST_SKIP() << "a Unix signal";
  }
};

TEST_P(Interrupts, InBrowserRestoreTerminalAndLeaveGameAlone) {
  Game g;
  Pty t(g.dir.path);
  ASSERT_NO_FATAL_FAILURE(OpenBrowser(t)) << t.screen();
  ASSERT_FALSE(t.cursor_visible());
  GetParam().send(t);
  EXPECT_EQ(t.wait_exit(), 128 + GetParam().signo);
  ExpectRestored(t);
  EXPECT_TRUE(g.unchanged());
}

// The title's timed pauses wait in the same place as the key waits; they
// take their real time here (no test clock), so the signal comes mid-way.
TEST_P(Interrupts, DuringTitleAnimationRestoreTerminal) {
  Game g;
  Pty t(g.dir.path, {"OVS_TEST_CLOCK"});
  ASSERT_TRUE(t.wait_text("OVALSTAR")) << t.screen();
  GetParam().send(t);
  EXPECT_EQ(t.wait_exit(), 128 + GetParam().signo);
  EXPECT_FALSE(t.alt_screen()) << t.screen();
  EXPECT_TRUE(t.cursor_visible());
}

TEST_P(Interrupts, DuringNameEntryWriteNothing) {
  Game g;
  Pty t(g.dir.path);
  ASSERT_NO_FATAL_FAILURE(StartNameEntry(t)) << t.screen();
  GetParam().send(t);
  EXPECT_EQ(t.wait_exit(), 128 + GetParam().signo);
  ExpectRestored(t);
  EXPECT_TRUE(g.unchanged());
}

INSTANTIATE_TEST_SUITE_P(
    TerminalFaults, Interrupts,
    testing::Values(Interrupt{"Sigterm", SIGTERM, [](Pty& t) { kill(t.pid(), SIGTERM); }, true},
                    // The terminal turns Ctrl+C into SIGINT for the editor; under
                    // wine the console makes it a Ctrl+C control event, whose end
                    // has the same status.
                    Interrupt{"CtrlC", SIGINT, [](Pty& t) { t.send("\x03"); }},
                    // Ctrl+\ gives SIGQUIT, which must not leave the terminal raw either.
                    Interrupt{"CtrlBackslash", SIGQUIT, [](Pty& t) { t.send("\x1c"); }, true}),
    [](const testing::TestParamInfo<Interrupt>& i) { return std::string(i.param.name); });

TEST(TerminalFaults, HangupSignalEndsEditorWithGameUnchanged) {
  if (kUnderWine) GTEST_SKIP() << "a Unix signal; the closed terminal below is its Windows form";
  Game g;
  Pty t(g.dir.path);
  ASSERT_NO_FATAL_FAILURE(OpenBrowser(t)) << t.screen();
  kill(t.pid(), SIGHUP);
  EXPECT_EQ(t.wait_exit(), 128 + SIGHUP);
  ExpectRestored(t);  // the terminal may outlive the signal
  EXPECT_TRUE(g.unchanged());
}

TEST(TerminalFaults, ClosedTerminalEndsBrowser) {
  Game g;
  Pty t(g.dir.path);
  ASSERT_NO_FATAL_FAILURE(OpenBrowser(t)) << t.screen();
  t.hangup();
  EXPECT_NE(t.wait_exit(), -1) << "the editor went on without its terminal";
  EXPECT_TRUE(g.unchanged());
}

// A line entry must not take the end of the terminal as the end of the line.
TEST(TerminalFaults, ClosedTerminalDuringNameEntryWritesNothing) {
  Game g;
  Pty t(g.dir.path);
  ASSERT_NO_FATAL_FAILURE(StartNameEntry(t)) << t.screen();
  t.hangup();
  EXPECT_NE(t.wait_exit(), -1) << "the editor went on without its terminal";
  EXPECT_TRUE(g.unchanged());
}

// Output held by Ctrl+S, or a terminal nobody reads: the editor is stuck in
// a write to the terminal when the signal comes, and must still end, with
// the terminal's modes put back.
struct Hold {
  const char* name;
  std::function<void(Pty&)> start;
};

struct HeldCase {
  Hold hold;
  int signo;
};

void PrintTo(const HeldCase& c, std::ostream* os) { *os << c.hold.name << "_" << sigabbrev_np(c.signo); }

class HeldOutput : public testing::TestWithParam<HeldCase> {};

TEST_P(HeldOutput, SignalEndsTheEditorPromptly) {
  if (kUnderWine) GTEST_SKIP() << "a Unix signal during a write to the terminal";
  Game g;
  Pty t(g.dir.path);
  ASSERT_NO_FATAL_FAILURE(OpenBrowser(t)) << t.screen();
  if (!t.calls_visible()) GTEST_SKIP() << "/proc/PID/syscall cannot be read here";
  GetParam().hold.start(t);
  // Paging to the next team redraws the window; repeated until a write stays.
  ASSERT_TRUE(t.wait_for([&] {
    if (t.blocked_in_write()) return true;
    t.key(VTERM_KEY_RIGHT);
    return false;
  })) << "the editor's output never blocked";
  kill(t.pid(), GetParam().signo);
  EXPECT_EQ(t.wait_exit(10000), 128 + GetParam().signo) << "the editor hung in its write";
  termios m = t.modes();
  EXPECT_TRUE(m.c_lflag & ECHO);
  EXPECT_TRUE(m.c_lflag & ICANON);
  EXPECT_TRUE(g.unchanged());
  // Held output is let go and the restore gets through: once the terminal
  // reads again, its screen and cursor come back too.
  t.hold_output(false);
  EXPECT_TRUE(t.wait_for([&] { return !t.alt_screen() && t.cursor_visible(); })) << t.screen();
  const size_t back = t.output().rfind("\x1b[?1036r");
  ASSERT_NE(back, std::string::npos) << "the terminal's own Alt setting is back";
  EXPECT_GT(back, t.output().rfind("\x1b[?1036h"));
}

const Hold kCtrlS{"CtrlS", [](Pty& t) { t.send("\x13"); }};
const Hold kUnread{"Unread", [](Pty& t) { t.hold_output(true); }};

INSTANTIATE_TEST_SUITE_P(
    TerminalFaults, HeldOutput,
    testing::Values(HeldCase{kCtrlS, SIGTERM}, HeldCase{kCtrlS, SIGHUP}, HeldCase{kCtrlS, SIGINT},
                    HeldCase{kUnread, SIGTERM}, HeldCase{kUnread, SIGHUP}, HeldCase{kUnread, SIGINT}),
    [](const testing::TestParamInfo<HeldCase>& i) {
      return std::string(i.param.hold.name) + "_" + sigabbrev_np(i.param.signo);
    });

}  // namespace
