// The terminal going away or the user interrupting: the editor ends, puts
// the terminal back as it found it, and leaves the game file as it was.
#include <signal.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/harness.h"
#include "support/gamedir.h"

namespace {

constexpr int kRed = 4;

// The title ends in a key wait once its red bar stands; a key typed earlier
// would be taken there too, but a second one would reach the browser.
void OpenBrowser(Pty& t) {
  ASSERT_TRUE(t.wait_for([&] { return t.bg(15, 12) == kRed; })) << "title did not finish";
  t.text(" ");
  ASSERT_TRUE(t.wait_text("Statistics for", 2)) << "browser not shown";
}

// Into the player editor and half-way through typing a new player name.
void StartNameEntry(Pty& t) {
  ASSERT_NO_FATAL_FAILURE(OpenBrowser(t));
  t.key(VTERM_KEY_ENTER);
  ASSERT_TRUE(t.wait_text("Enter selection", 25)) << "editor not shown";
  t.text("pZZQ");
  ASSERT_TRUE(t.wait_text("ZZQ", 3)) << "name entry not echoed";
}

struct Game {
  ScopedDir dir{MakeGameDir("faults")};
  std::string path = dir.path + "/ovalstr.exe";
  std::vector<uint8_t> before = ReadFileBytes(path);
  bool unchanged() const { return ReadFileBytes(path) == before; }
};

// The normal screen is back: the editor's texts are gone with the alternate
// screen and the cursor shows again.
void ExpectRestored(const Pty& t) {
  EXPECT_FALSE(t.alt_screen()) << t.screen();
  EXPECT_TRUE(t.cursor_visible());
  EXPECT_EQ(t.screen().find("Statistics for"), std::string::npos) << t.screen();
  EXPECT_EQ(t.screen().find("Enter selection"), std::string::npos) << t.screen();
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

// The title's timed pauses wait in the same place as the key waits.
TEST_P(Interrupts, DuringTitleAnimationRestoreTerminal) {
  Game g;
  Pty t(g.dir.path);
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

}  // namespace
