// What a window too small for the screen is told, in the terminal, in tmux
// and in the Windows console, and how a console's cursor is put back to what
// the screen wants after such a message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/device_backend.h"
#include "console/size_advice.h"

namespace {

using Lines = std::vector<std::string>;

TEST(TooSmallLines, SayWhatIsWrongAndWhatToDoWhereTheEditorRuns) {
  struct Case { const char* what; int cols, rows; con::Host host; Lines want; };
  const std::string wait = "The editor goes on when the window is large enough; until then keys are ignored.";
  const std::string grow = "Make the window one row taller.", short80 = "ovsedit needs an 80 x 25 terminal (now 80 x 24)";
  const Case cases[] = {
      {"terminal one row short", 80, 24, con::Host::kTerminal,
       {short80, "", grow, "", wait, "Ctrl+C ends it."}},
      {"tmux with its status line", 80, 24, con::Host::kTmuxWithStatus,
       {short80, "", grow, "", "In tmux the status line takes a row; to give it back: tmux set status off", "", wait,
        "Ctrl+C ends it."}},
      {"tmux, only too narrow: no row to give back", 70, 30, con::Host::kTmuxWithStatus,
       {"ovsedit needs an 80 x 25 terminal (now 70 x 30)", "", "Make the window 10 columns wider.", "",
        "The editor goes on when the window is large enough; until then keys", "are ignored. Ctrl+C ends it."}},
      {"terminal one column short", 79, 25, con::Host::kTerminal,
       {"ovsedit needs an 80 x 25 terminal (now 79 x 25)", "", "Make the window one column wider.", "",
        "The editor goes on when the window is large enough; until then keys are", "ignored. Ctrl+C ends it."}},
      {"Windows console one row short", 80, 24, con::Host::kWindowsConsole,
       {short80, "", grow, "", "Drag the window's bottom edge down, or set the size in the console's Properties:",
        "Layout, Window size.", "", wait, "Ctrl+C ends it."}},
      {"Windows console too narrow and short", 60, 20, con::Host::kWindowsConsole,
       {"ovsedit needs an 80 x 25 terminal (now 60 x 20)", "", "Make the window at least 80 columns wide and 25 rows tall.",
        "", "Drag the window's bottom right corner out, or set the size", "in the console's Properties: Layout, Window size.",
        "", "The editor goes on when the window is large enough; until", "then keys are ignored. Ctrl+C ends it."}},
      {"cut to the rows there are, words longer than the width cut too", 12, 3, con::Host::kTerminal,
       {"ovsedit", "needs an 80", "x 25"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Lines got = con::TooSmallLines(c.cols, c.rows, c.host);
    EXPECT_EQ(got, c.want);
    for (const std::string& line : got) EXPECT_LE(int(line.size()), c.cols) << line;
  }
  EXPECT_TRUE(con::TooSmallLines(80, 0, con::Host::kTerminal).empty());
}

// A console that showed its cursor again by itself after a resize (as
// wine's did, a blinking underline in the browser) is set back; one that
// already shows what the screen wants is left alone.
TEST(DeviceCursor, SetWhereTheConsoleShowsOtherThanTheScreenWants) {
  struct Case { const char* what; con::DeviceCursor shown, wanted; bool set; };
  const con::DeviceCursor hidden{};
  const Case cases[] = {
      {"shown again after the size message, screen hides it", {true, 25, 1, 4}, hidden, true},
      {"hidden, wherever it stands", {false, 100, 1, 4}, hidden, false},
      {"line entry at its place", {true, 25, 28, 3}, {true, 25, 28, 3}, false},
      {"line entry, cursor elsewhere", {true, 25, 1, 4}, {true, 25, 28, 3}, true},
      {"line entry, cursor of another size", {true, 100, 28, 3}, {true, 25, 28, 3}, true},
      {"line entry, cursor hidden", {false, 25, 28, 3}, {true, 25, 28, 3}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(con::CursorNeedsSetting(c.shown, c.wanted), c.set) << c.what;

  con::Screen s;
  s.cursor_shape = 0;
  EXPECT_EQ(con::WantedCursor(s), hidden);
  s.cursor_shape = 2;
  s.x = 28;
  s.y = 3;
  EXPECT_EQ(con::WantedCursor(s), (con::DeviceCursor{true, con::kNormalCursorSize, 28, 3}));
}

}  // namespace
