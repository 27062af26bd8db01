// The help screen: its entries, its pulsing title and its spinner.
#include <gtest/gtest.h>

#include <string>

#include "editor_fixture.h"
#include "screens/screens.h"
#include "support/golden_screen.h"

namespace {

void Show(EditorBench& b, long polls) {
  b.script.pause(polls);
  b.script.keys("x");
  ShowHelp();
  EXPECT_EQ(b.script.pending(), 0u);
}

// Each entry's key in its group's colour, the dash white, the text in the
// group's second colour; the prompt black on grey; the title not shown
// before its first step.
TEST(HelpScreen, EntriesAndPrompt) {
  EditorBench b;
  Show(b, 0);
  EXPECT_TRUE(ScreenIs("help_screen"));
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
