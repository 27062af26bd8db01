// The help screen: its entries, its pulsing title and its spinner.
#include <gtest/gtest.h>

#include <string>

#include "editor_fixture.h"
#include "screens/screens.h"

namespace {

void Show(EditorBench& b, long polls) {
  b.script.pause(polls);
  b.script.keys("x");
  ShowHelp();
  EXPECT_EQ(b.script.pending(), 0u);
}

TEST(HelpScreen, EntriesAndPrompt) {
  EditorBench b;
  Show(b, 0);
  const ScriptConsole& s = b.screen;
  struct Row {
    int y;
    const char* line;
    int key_fg, what_fg;
  };
  const Row rows[] = {
      {4, "Left Arrow     -     Go back one player in current team", 14, 9},
      {9, "Shift + >      -     Advance one player", 14, 9},
      {14, "shift + ]      -     Advance one team, cycling back to team 1", 14, 9},
      {16, "SPACE          -     Team Randomiser", 6, 5},
      {18, "Esc            -     Back to Main Menu", 10, 12},
      {19, "F1             -     This help screen", 6, 5},
  };
  for (const Row& r : rows) {
    std::string line = r.line;
    EXPECT_EQ(s.text(r.y, 1, int(line.size())), line);
    EXPECT_EQ(s.fg(1, r.y), r.key_fg);
    EXPECT_EQ(s.fg(15, r.y), r.key_fg);
    EXPECT_EQ(s.fg(16, r.y), 15);
    EXPECT_EQ(s.fg(int(line.size()), r.y), r.what_fg);
    EXPECT_EQ(s.text(r.y, int(line.size()) + 1), std::string(80 - line.size(), ' '));
  }
  EXPECT_EQ(s.text(3), std::string(80, ' '));
  EXPECT_EQ(s.text(20), std::string(80, ' '));
  EXPECT_EQ(s.text(24, 1, 42), "  Press any key to return to the editor : ");
  EXPECT_EQ(s.fg(1, 24), 0);
  EXPECT_EQ(s.bg(42, 24), 7);
  EXPECT_EQ(s.bg(43, 24), 0);
  EXPECT_EQ(s.text(2, 20, 30), std::string(11, ' '));  // title not yet shown
}

TEST(HelpScreen, TitleFadesInAndOutEveryThousandPolls) {
  // The counter starts at 1, so step k comes after 1000 k - 1 polls.
  const int colours[] = {0, 8, 7, 7, 15, 15, 7, 7, 8, 0, 0, 8};
  for (int k = 1; k <= 12; ++k) {
    EditorBench b;
    Show(b, 1000L * k - 1);
    EXPECT_EQ(b.screen.text(2, 20, 30), "HELP SCREEN");
    EXPECT_EQ(b.screen.fg(20, 2), colours[k - 1]) << "step " << k;
    EXPECT_EQ(b.screen.bg(20, 2), 0);
  }
}

TEST(HelpScreen, SpinnerTurnsEvery1500Polls) {
  const char* spins[] = {"\\", "-", "/", "|", "\\"};
  for (int k = 1; k <= 5; ++k) {
    EditorBench b;
    Show(b, 1500L * k - 1);
    EXPECT_EQ(b.screen.text(24, 43, 43), spins[k - 1]) << "step " << k;
    EXPECT_EQ(b.screen.fg(43, 24), 14);
  }
  EditorBench b;
  Show(b, 1498);
  EXPECT_EQ(b.screen.text(24, 43, 43), " ");
}

TEST(HelpScreen, LongWaitPastTheRestart) {
  EditorBench b;
  Show(b, 30000 + 1500 * 3 - 1);  // spinner step 3 after the restart: "/"
  EXPECT_EQ(b.screen.text(24, 43, 43), "/");
  EXPECT_EQ(b.script.polls(), 30000 + 1500 * 3 - 1);
}

}  // namespace
