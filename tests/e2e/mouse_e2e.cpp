// The mouse in a terminal: the editor asks for SGR mouse reports, the
// reports sent through the pseudo-terminal move the bar, carry a player,
// open the editor and toggle a field, and never reach a name entry as
// text; the terminal's mouse is off again at the end, while stopped by
// Ctrl+Z, and not touched at all with --no-mouse.
#include <signal.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "e2e/steps.h"
#include "gamegen.h"
#include "support/gamedir.h"

namespace {

constexpr int kTable = 441237;  // the generator's default table offset
constexpr int kRecord = 42;
const std::string kMouseOn = "\x1b[?1000h", kSgrOn = "\x1b[?1006h", kMouseOff = "\x1b[?1000l";

std::string Press(int x, int y, int b = 0) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "\x1b[<%d;%d;%dM", b, x, y);
  return buf;
}

std::string Release(int x, int y) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "\x1b[<0;%d;%dm", x, y);
  return buf;
}

std::string Click(int x, int y) { return Press(x, y) + Release(x, y); }

std::string StoredName(const std::vector<uint8_t>& game, int n) {
  const char* p = reinterpret_cast<const char*>(&game[kTable + (n - 1) * kRecord + 22]);
  return std::string(p, strnlen(p, 20));
}

bool RowIs(const Pty& t, int y, const std::string& name, int bg) {
  return t.row(y).substr(1, name.size()) == name && t.bg(2, y) == bg;
}

TEST(MouseE2e, ClicksMoveCarryEditAndToggleAndNeverType) {
  if (kUnderWine) GTEST_SKIP() << "the terminal's reports; the Windows console's records are tested as a table";
  Game g;
  Pty t(g.dir.path);
  ASSERT_NO_FATAL_FAILURE(OpenBrowser(t)) << t.screen();
  const size_t on = t.output().find(kMouseOn);
  ASSERT_NE(on, std::string::npos) << "mouse reports asked for";
  EXPECT_NE(t.output().find(kSgrOn, on), std::string::npos) << "in the SGR form";

  // A click on position 4's row moves the bar there; the wheel one back.
  t.send(Click(10, 20));
  ASSERT_TRUE(t.wait_for([&] { return RowIs(t, 20, StoredName(g.before, 4), 2); })) << t.screen();
  t.send(Press(10, 20, 64));
  ASSERT_TRUE(t.wait_for([&] { return t.bg(2, 19) == 2 && t.bg(2, 20) != 2; })) << t.screen();
  t.send(Press(10, 20, 65));
  ASSERT_TRUE(t.wait_for([&] { return t.bg(2, 20) == 2; })) << t.screen();

  // In move mode a click carries the player to the row clicked.
  t.chr(' ');
  t.send(Click(10, 17));
  ASSERT_TRUE(t.wait_for([&] { return RowIs(t, 17, StoredName(g.before, 4), 3); })) << t.screen();
  EXPECT_EQ(t.row(18).substr(1, StoredName(g.before, 1).size()), StoredName(g.before, 1));

  // A double click on the bar edits its player (the move is written first);
  // a click on the handedness field toggles it. (A click on the panel
  // first, which does nothing, so that the last click on row 17 is not
  // taken as the double click's first half.)
  t.send(Click(40, 8));
  t.send(Click(10, 17) + Click(10, 17));
  ASSERT_TRUE(t.wait_text("Team #01, Player #01", 9)) << t.screen();
  EXPECT_NE(t.row(3).find(StoredName(g.before, 4)), std::string::npos) << t.screen();
  const int old_flags = g.before[kTable + 3 * kRecord + 21];
  t.send(Click(25, 5));
  ASSERT_TRUE(t.wait_text(old_flags & 8 ? "[A] Right handed" : "[A] Left handed", 5)) << t.screen();

  // The player name entry: clicks and the wheel there are no text.
  t.send(Click(30, 3));
  ASSERT_TRUE(t.wait_for([&] { return t.cursor_visible() && t.cursor().row == 3; })) << t.screen();
  t.text("Ze");
  t.send(Click(40, 12) + Press(40, 12, 64) + "\x1b[M !!" + "\x1b[M#!!");
  t.text("d");
  t.key(VTERM_KEY_ENTER);
  ASSERT_TRUE(t.wait_for([&] { return !t.cursor_visible() && t.row(3).find("Zed ") != std::string::npos; }))
      << t.screen();

  t.key(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(t.wait_text("Statistics for", 2)) << t.screen();
  t.key(VTERM_KEY_ESCAPE);
  ASSERT_EQ(t.wait_exit(), 0) << t.screen();
  const size_t off = t.output().rfind(kMouseOff);
  ASSERT_NE(off, std::string::npos) << "the terminal's mouse is its own again";
  EXPECT_GT(off, t.output().rfind(kMouseOn));

  // Position 4's player is now first, the others one place down; its
  // handedness flipped and its name is "Zed".
  std::vector<uint8_t> want = g.before;
  auto record = [&](std::vector<uint8_t>& b, int n) { return b.begin() + kTable + (n - 1) * kRecord; };
  std::copy(record(g.before, 4), record(g.before, 5), record(want, 1));
  std::copy(record(g.before, 1), record(g.before, 4), record(want, 2));
  want[kTable + 21] = uint8_t(old_flags ^ 8);
  std::fill(record(want, 1) + 22, record(want, 1) + 42, 0);
  std::memcpy(&*(record(want, 1) + 22), "Zed", 3);
  std::vector<uint8_t> now = ReadFileBytes(g.path);
  ASSERT_EQ(now.size(), want.size());
  for (size_t i = 0; i < now.size(); ++i) ASSERT_EQ(int(now[i]), int(want[i])) << "byte " << i;
}

// Ctrl+Z gives the shell a terminal without mouse reports, and the editor
// asks for them again when it goes on. (Started from this test, the editor
// has no shell to stop it: it goes on at once, as in such a group it must.)
TEST(MouseE2e, CtrlZSwitchesTheMouseOffAndOnAgain) {
  if (kUnderWine) GTEST_SKIP() << "Unix job control";
  Game g;
  Pty t(g.dir.path);
  ASSERT_NO_FATAL_FAILURE(OpenBrowser(t)) << t.screen();
  const size_t before = t.output().size();
  t.send("\x1a");
  ASSERT_TRUE(t.wait_for([&] {
    const size_t off = t.output().find(kMouseOff, before);
    return off != std::string::npos && t.output().find(kMouseOn, off) != std::string::npos &&
           t.alt_screen() && t.row(2).rfind("Statistics for", 0) == 0;
  })) << t.screen();
  const size_t off = t.output().find(kMouseOff, before);
  EXPECT_NE(t.output().find("\x1b[?1036r", before), std::string::npos) << "and the shell's own Alt setting";
  EXPECT_LT(t.output().find("\x1b[?1036r", before), t.output().find(kMouseOn, off));
  t.send(Click(10, 18));
  ASSERT_TRUE(t.wait_for([&] { return t.bg(2, 18) == 2; })) << t.screen();
  t.key(VTERM_KEY_ESCAPE);
  EXPECT_EQ(t.wait_exit(), 0) << t.screen();
  EXPECT_TRUE(g.unchanged());
}

// --no-mouse leaves the terminal's mouse alone: nothing asked, and a
// report that arrives anyway is dropped, never typed.
TEST(MouseE2e, NoMouseAsksForNothing) {
  Game g;
  Pty t(g.dir.path, {}, OVSEDIT_BIN, {}, {"--no-mouse"});
  ASSERT_NO_FATAL_FAILURE(OpenBrowser(t)) << t.screen();
  t.key(VTERM_KEY_ENTER);
  ASSERT_TRUE(t.wait_text("Enter selection", 25)) << t.screen();
  t.chr('p');
  ASSERT_TRUE(t.wait_for([&] { return t.cursor_visible() && t.cursor().row == 3; })) << t.screen();
  if (!kUnderWine) t.send(Click(30, 10));
  t.text("Zed");
  t.key(VTERM_KEY_ENTER);
  ASSERT_TRUE(t.wait_for([&] { return !t.cursor_visible() && t.row(3).find("Zed ") != std::string::npos; }))
      << t.screen();
  t.key(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(t.wait_text("Statistics for", 2)) << t.screen();
  t.key(VTERM_KEY_ESCAPE);
  ASSERT_EQ(t.wait_exit(), 0) << t.screen();
  EXPECT_EQ(t.output().find(kMouseOn), std::string::npos);
  EXPECT_EQ(t.output().find(kMouseOff), std::string::npos);
}

// File, then Quit ends the editor on the button's release: a press alone
// leaves it running (a key still moves the menu's highlight), and the
// release then ends it with the mouse off and nothing of the report left
// for the shell.
TEST(MouseE2e, QuitActsOnTheRelease) {
  if (kUnderWine) GTEST_SKIP() << "the terminal's reports; the Windows console's records are tested as a table";
  Game g;
  Pty t(g.dir.path);
  ASSERT_NO_FATAL_FAILURE(OpenBrowser(t)) << t.screen();
  t.send(Click(3, 1));
  ASSERT_TRUE(t.wait_for([&] { return FileMenuOpen(t); })) << t.screen();
  constexpr int kGreen = 2;
  const int quit = FindItem(t, "Quit").row, second = FindItem(t, "Save...").row;
  t.send(Press(21, quit));
  t.key(VTERM_KEY_DOWN);
  ASSERT_TRUE(t.wait_for([&] { return t.bg(10, second) == kGreen; })) << "still running after the press\n" << t.screen();
  t.send(Release(21, quit));
  ASSERT_EQ(t.wait_exit(), 0) << t.screen();
  EXPECT_NE(t.output().rfind(kMouseOff), std::string::npos);
  EXPECT_EQ(t.unread_input(), 0);
  EXPECT_TRUE(g.unchanged());
}

// GNU screen holds a lone Escape back while its mouse reports are on: under
// it (STY set) the mouse stays off, and Escape closes a menu, unless
// --mouse asks for it.
TEST(MouseE2e, UnderGnuScreenOnlyWithMouse) {
  if (kUnderWine) GTEST_SKIP() << "GNU screen runs terminals, not Windows consoles";
  for (bool asked : {false, true}) {
    SCOPED_TRACE(asked ? "--mouse" : "no option");
    Game g;
    Pty t(g.dir.path, {"STY=4242.pts-1.host"}, OVSEDIT_BIN, {}, asked ? std::vector<std::string>{"--mouse"}
                                                                     : std::vector<std::string>{});
    ASSERT_NO_FATAL_FAILURE(OpenBrowser(t)) << t.screen();
    ASSERT_NO_FATAL_FAILURE(OpenFileMenu(t));
    t.key(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(t.wait_text("Players Selected: 16", 3)) << t.screen();
    t.key(VTERM_KEY_ESCAPE);
    ASSERT_EQ(t.wait_exit(), 0) << t.screen();
    EXPECT_EQ(t.output().find(kMouseOn) != std::string::npos, asked);
    EXPECT_EQ(t.output().find(kSgrOn) != std::string::npos, asked);
  }
}

// What the terminal sent that the editor never read (here a release that
// came while it was stopped, and the end asked for meanwhile) is read and
// dropped at exit, so no report is left for the shell to type.
TEST(MouseE2e, InputLeftAtTheEndIsDropped) {
  if (kUnderWine) GTEST_SKIP() << "Unix signals";
  Game g;
  Pty t(g.dir.path);
  ASSERT_NO_FATAL_FAILURE(OpenBrowser(t)) << t.screen();
  kill(t.pid(), SIGSTOP);
  ASSERT_TRUE(t.wait_for([&] { return ProcessState(t.pid()) == 'T'; }));
  t.send(Release(21, 7));
  ASSERT_TRUE(t.wait_for([&] { return t.unread_input() > 0; }));
  kill(t.pid(), SIGTERM);
  kill(t.pid(), SIGCONT);
  EXPECT_EQ(t.wait_exit(), 128 + SIGTERM) << t.screen();
  EXPECT_EQ(t.unread_input(), 0);
}

// --mouse and --no-mouse together are a usage error.
TEST(MouseE2e, MouseAndNoMouseExcludeEachOther) {
  Game g;
  Pty t(g.dir.path, {}, OVSEDIT_BIN, {}, {"--mouse", "--no-mouse"});
  EXPECT_EQ(t.wait_exit(), 2);
  EXPECT_TRUE(g.unchanged());
}

}  // namespace
