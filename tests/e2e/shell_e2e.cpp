// The whole program in a terminal: title, browser, a move written to the
// game file, the farewell; the ways it ends early; the File menu by its keys.
#include <signal.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>

#include "e2e/harness.h"
#include "e2e/steps.h"
#include "gamegen.h"
#include "shell/shell.h"
#include "support/gamedir.h"

namespace {

constexpr int kTable = 441237;  // the generator's default table offset
constexpr int kRecord = 42;

// Player n's name as the generator stored it (plain ASCII for team 1's top).
std::string StoredName(const std::vector<uint8_t>& game, int n) {
  const char* p = reinterpret_cast<const char*>(&game[kTable + (n - 1) * kRecord + 22]);
  return std::string(p, strnlen(p, 20));
}

std::string BrowserRowName(const Pty& t, int y) {
  std::string r = t.row(y);
  std::string name = r.substr(1, 20);
  return name.substr(0, name.find_last_not_of(' ') + 1);
}

// Team `tm` in its stored order, the whole window drawn: a frame can
// arrive in several reads, so the title line alone proves little.
bool ShowsTeam(const Pty& t, const std::vector<uint8_t>& game, int tm, const std::string& name) {
  if (t.row(2).rfind("Statistics for " + name + " ", 0) != 0) return false;
  for (int p = 1; p <= 7; ++p) {
    if (BrowserRowName(t, 16 + p) != StoredName(game, (tm - 1) * 16 + p)) return false;
  }
  return true;
}

bool TitleShown(const Pty& t) {
  return t.row(2).find("OVALSTAR") != std::string::npos &&
         t.row(3).find("CRICKET") != std::string::npos &&
         t.row(4).find("EDITOR") != std::string::npos;
}

// The title is over and the browser shows team 1.
void EnterBrowser(Pty& t) {
  ASSERT_NO_FATAL_FAILURE(OpenBrowser(t));
  ASSERT_TRUE(t.wait_text("Statistics for Wombat Downs", 2)) << t.screen();
}

TEST(ShellE2e, TitleBrowseMoveAndQuitWritesTheMove) {
  ScopedDir d(MakeGameDir("shell"));
  const std::vector<uint8_t> original = MakeGame();
  Pty t(d.path);

  // The title: the three lines at rest in column 35, then the red bar last.
  ASSERT_TRUE(t.wait_for([&] { return TitleShown(t) && t.bg(40, 12) == 4; }))
      << t.screen();
  EXPECT_EQ(t.row(2).substr(34, 10), " OVALSTAR ");
  EXPECT_EQ(t.bg(34, 6), 3);
  EXPECT_TRUE(ShowsGolden(t, "e2e_title"));
  t.chr('x');

  // The browser: title line, the first players in order, menu bar, header.
  ASSERT_TRUE(t.wait_for([&] { return ShowsTeam(t, original, 1, "Wombat Downs"); }))
      << t.screen();
  EXPECT_EQ(t.row(1).substr(0, 15), "  File   Help  ");
  EXPECT_EQ(t.fg(3, 1), 4);
  EXPECT_EQ(t.bg(20, 1), 7);
  EXPECT_EQ(t.row(16).substr(0, 12), " Name       ");
  EXPECT_EQ(t.bg(2, 16), 1);
  EXPECT_EQ(t.bg(2, 17), 2) << "the selection bar starts on position 1";
  EXPECT_TRUE(ShowsGolden(t, "e2e_browser", {24}));  // its hints take turns

  // Paging: Right to team 2, Left back.
  t.key(VTERM_KEY_RIGHT);
  ASSERT_TRUE(t.wait_for([&] { return ShowsTeam(t, original, 2, "Amberland"); })) << t.screen();
  t.key(VTERM_KEY_LEFT);
  ASSERT_TRUE(t.wait_for([&] { return ShowsTeam(t, original, 1, "Wombat Downs"); }))
      << t.screen();

  // Move player 1 down one place: the bar turns cyan and carries it along.
  t.chr(' ');
  t.key(VTERM_KEY_DOWN);
  ASSERT_TRUE(t.wait_for([&] {
    return BrowserRowName(t, 18) == StoredName(original, 1) && t.bg(2, 18) == 3;
  })) << t.screen();
  EXPECT_EQ(BrowserRowName(t, 17), StoredName(original, 2));

  t.key(VTERM_KEY_ESCAPE);
  ASSERT_EQ(t.wait_exit(), 0) << t.screen();

  // The farewell stays on the normal screen, with the cursor shown.
  EXPECT_FALSE(t.alt_screen());
  EXPECT_TRUE(t.cursor_visible());
  for (int i = 0; i < 3; ++i) EXPECT_NE(t.screen().find(FarewellLine(i)), std::string::npos) << i;

  // The file: the two records swapped, every other byte as generated.
  std::vector<uint8_t> expected = original;
  std::swap_ranges(expected.begin() + kTable, expected.begin() + kTable + kRecord,
                   expected.begin() + kTable + kRecord);
  std::vector<uint8_t> now = ReadFileBytes(d.path + "/ovalstr.exe");
  ASSERT_EQ(now.size(), expected.size());
  EXPECT_TRUE(now == expected);
  EXPECT_TRUE(ReadFileBytes(d.path + "/ovalstr.bak") == original)
      << "the safety copy holds the file as it was";
}

TEST(ShellE2e, NoGameFileGivesTheReadReportAndStatusOne) {
  ScopedDir d(MakeEmptyDir("nogame"));
  Pty t(d.path);
  t.chr(' ');  // read once the title waits
  ASSERT_EQ(t.wait_exit(), 1) << t.screen();
  EXPECT_FALSE(t.alt_screen());
  EXPECT_TRUE(t.cursor_visible());
  std::string s = t.screen();
  EXPECT_NE(s.find("An error has occurred during disk access - read phase."), std::string::npos)
      << s;
  EXPECT_NE(s.find("(2)  There is a problem in reading files from your hard disk."),
            std::string::npos)
      << s;
}

// Without cursor addressing there is nothing to draw on: one line of
// reason after the program's name, no escape sequence or stray carriage
// return ahead of it, a failing status.
TEST(ShellE2e, UnusableTerminalIsRefusedBeforeDrawing) {
  if (kUnderWine) GTEST_SKIP() << "a Windows console has no terminal type";
  for (const char* term : {"TERM=dumb", "TERM", "TERM=nosuchterm"}) {
    SCOPED_TRACE(term);
    ScopedDir d(MakeGameDir("term"));
    Pty t(d.path, {term});
    int status = t.wait_exit();
    EXPECT_GT(status, 0);
    EXPECT_EQ(t.output().find('\x1b'), std::string::npos);
    const std::string& out = t.output();
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_GT(out.size(), 10u) << out;
    EXPECT_EQ(out.rfind("ovsedit: ", 0), 0u) << out;
    EXPECT_EQ(out.find("ovsedit", 1), std::string::npos) << "the name once: " << out;
    EXPECT_TRUE(ReadFileBytes(d.path + "/ovalstr.exe") == MakeGame());
  }
}

TEST(ShellE2e, CtrlCEndsTheProgramAndRestoresTheTerminal) {
  ScopedDir d(MakeGameDir("intr"));
  Pty t(d.path);
  EnterBrowser(t);
  // Ctrl+C at the browser's key wait, once the Down is taken.
  t.key(VTERM_KEY_DOWN);
  ASSERT_TRUE(t.wait_for([&] { return t.bg(2, 18) == 2; })) << t.screen();
  t.send("\x03");
  EXPECT_EQ(t.wait_exit(), 128 + SIGINT);
  EXPECT_FALSE(t.alt_screen());
  EXPECT_TRUE(t.cursor_visible());
  EXPECT_EQ(t.screen().find("Statistics for"), std::string::npos) << t.screen();
  EXPECT_TRUE(ReadFileBytes(d.path + "/ovalstr.exe") == MakeGame());
}

TEST(ShellE2e, FileMenuOpensByAltFAndByBangAndEscapeClosesIt) {
  ScopedDir d(MakeGameDir("menu"));
  Pty t(d.path);
  EnterBrowser(t);

  t.chr('f', VTERM_MOD_ALT);  // the terminal sends ESC f
  ASSERT_TRUE(t.wait_for([&] { return FileMenuOpen(t); })) << t.screen();
  EXPECT_EQ(t.bg(3, 1), 2) << "the File title is green while its menu is open";
  t.key(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(t.wait_for([&] { return Browsing(t, "Wombat Downs"); })) << t.screen();

  t.send("!");  // where the terminal keeps Alt+F for itself
  ASSERT_TRUE(t.wait_for([&] { return FileMenuOpen(t); })) << t.screen();
  t.key(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(t.wait_for([&] { return Browsing(t, "Wombat Downs"); })) << t.screen();

  // A closed menu leaves the browser working: Escape now quits.
  ASSERT_NO_FATAL_FAILURE(Quit(t));
}

}  // namespace
