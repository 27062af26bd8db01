// The program's start and end: the generator, the title screen and the run
// from the title screen through the browser to the farewell.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "gamedata/diskerror.h"
#include "gamedata/locator.h"
#include "gamedata/records.h"
#include "gamedata/random.h"
#include "screens/screens.h"
#include "shell/shell.h"
#include "support/console_fixture.h"
#include "support/gamedir.h"
#include "support/seams.h"

namespace {

// Remembers the cursor shape while the screen waits for a key.
class CursorSpy : public con::ScriptBackend {
 public:
  int read_key() override {
    shape = con::screen().cursor_shape;
    return ScriptBackend::read_key();
  }
  int shape = -1;
};

// Keeps row `y`, columns from..to, as the screen stands at each key read.
class RowSpy : public con::ScriptBackend {
 public:
  RowSpy(int y, int from, int to) : y_(y), from_(from), to_(to) {}
  int read_key() override {
    std::string row;
    for (int x = from_; x <= to_; ++x) row.push_back(char(con::screen().at(x, y_).ch));
    rows.push_back(row);
    return ScriptBackend::read_key();
  }
  std::vector<std::string> rows;

 private:
  int y_, from_, to_;
};

std::string Blanks(int n) { return std::string(size_t(n), ' '); }

// Row y of the screen with `text` placed at column x on blanks.
std::string RowWith(int x, const std::string& text) {
  std::string row = Blanks(80);
  row.replace(size_t(x - 1), text.size(), text);
  return row;
}

}  // namespace

TEST(Random, FirstValuesFromStateOne) {
  SetRandomState(1);
  EXPECT_EQ(Random(), 346);
  EXPECT_EQ(RandomState(), 22695478u);
  for (int v : {130, 10982, 1090, 11656}) EXPECT_EQ(Random(), v);
}

TEST(Random, StateWrapsInThirtyTwoBits) {
  SetRandomState(0xFFFFFFFFu);
  int r = Random();
  uint32_t s = 0xFFFFFFFFu * 22695477u + 1u;
  EXPECT_EQ(RandomState(), s);
  EXPECT_EQ(r, int((s >> 16) & 32767u));
}

TEST(TitleScreen, EndsWithTitlesInPlaceAndNothingStray) {
  ScriptConsole screen;
  CursorSpy spy;
  con::attach(&spy);
  // Leftovers of an earlier screen must be cleared away.
  con::gotoxy(1, 20);
  con::cprintf("leftover");
  SetRandomState(1);
  spy.key('x');
  TitleScreen();

  EXPECT_EQ(spy.pending(), 0u) << "the key is read";
  EXPECT_EQ(spy.shape, 0) << "cursor hidden while waiting";
  EXPECT_EQ(con::screen().cursor_shape, 2);
  EXPECT_EQ(con::screen().fg, 15);
  EXPECT_EQ(con::screen().bg, 0);

  std::string rows[26];
  for (int y = 1; y <= 25; ++y) rows[y] = Blanks(80);
  rows[2] = RowWith(35, " OVALSTAR ");
  rows[3] = RowWith(35, "  CRICKET ");
  rows[4] = RowWith(35, "  EDITOR ");
  rows[8] = RowWith(27, " version 4.20 of 08/04/96");
  rows[10] = RowWith(17, "ovsedit - Ovalstar cricket team and player editor");
  for (int y = 1; y <= 25; ++y) EXPECT_EQ(screen.text(y), rows[y]) << "row " << y << "\n" << screen.dump();

  for (int y = 1; y <= 25; ++y) {
    for (int x = 1; x <= 80; ++x) {
      int bg = 0;
      if (y == 6 && x >= 34 && x <= 45) bg = 3;
      if (y == 12 && x >= 15 && x <= 64) bg = 4;
      ASSERT_EQ(screen.bg(x, y), bg) << "at " << x << "," << y;
    }
  }
  EXPECT_EQ(screen.fg(35, 2), 15);
  EXPECT_EQ(screen.fg(17, 10), 15);
  con::attach(nullptr);
}

// A click of any button is any key; a release or the wheel is not.
TEST(TitleScreen, AClickIsAnyKey) {
  ScriptConsole screen;
  con::ScriptBackend& s = screen.script();
  s.mouse({con::Mouse::Release, 40, 12, 1});
  s.wheel(true);
  s.click(40, 12, 3);
  s.key('x');
  TitleScreen();
  EXPECT_EQ(s.pending(), 2u) << "the click ended it: its release and the key wait";
}

// 35 slide-in frames of 100 ms, four pauses of 500 ms, and 100 ms per typed
// group: from state 1 the generator gives 15 groups for text 4 and 22 for
// text 5.
TEST(TitleScreen, TakesItsTimeFromTheDraws) {
  ScriptConsole screen;
  SetRandomState(1);
  screen.script().key(' ');
  TitleScreen();
  EXPECT_EQ(screen.script().micros(), (3500 + 4 * 500 + (15 + 22) * 100) * 1000LL);
}

TEST(RunProgram, EscapeInTheBrowserEndsWithTheFarewell) {
  GameDir dir;
  ScriptConsole screen;
  SetRandomState(1);
  screen.script().key(' ');  // the title screen
  screen.script().key(27);   // the browser
  EXPECT_EQ(RunProgram(), 0);

  EXPECT_EQ(screen.script().pending(), 0u);
  EXPECT_EQ(screen.text(1), RowWith(1, std::string(53, '-')));
  EXPECT_EQ(screen.text(2), Blanks(80));
  EXPECT_EQ(screen.text(3), RowWith(1, FarewellLine(1)));
  EXPECT_EQ(screen.text(4), RowWith(1, FarewellLine(2)));
  EXPECT_EQ(screen.fg(1, 1), 7);
  EXPECT_EQ(screen.fg(1, 3), 7);
  EXPECT_EQ(con::screen().cursor_shape, 2);
  EXPECT_EQ(con::wherex(), 1);
  EXPECT_EQ(con::wherey(), 5);
  EXPECT_EQ(std::string(FarewellLine(0)), std::string(53, '-'));
  EXPECT_NE(std::string(FarewellLine(1)).find("ovsedit"), std::string::npos);
  EXPECT_NE(std::string(FarewellLine(1)).find(kAuthorMail), std::string::npos);
  // 250 ms before the title screen, and no further waits.
  EXPECT_EQ(screen.script().micros(), (250 + 3500 + 4 * 500 + (15 + 22) * 100) * 1000LL);
  EXPECT_EQ(dir.bytes(), dir.original());
}

// Return opens the editor, whose Escape leads back to a fresh browser run;
// had Return not opened the editor, a key would be left over.
TEST(RunProgram, ReturnEditsAndComesBackToTheBrowser) {
  GameDir dir;
  ScriptConsole screen;
  RowSpy s(9, 57, 76);  // the editor's badge
  con::attach(&s);
  s.key(' ');
  s.ext(80);   // Down: team position 2
  s.key(13);   // edit it
  s.key(27);   // leave the editor
  s.key(27);   // leave the browser
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(s.pending(), 0u);
  ASSERT_GE(s.rows.size(), 2u);
  EXPECT_EQ(s.rows[s.rows.size() - 2], "Team #01, Player #02") << "the run starts on team 1";
  EXPECT_EQ(screen.text(1, 1, 53), std::string(53, '-'));
  con::attach(nullptr);
}

// The title takes the 0 of Page Down and the browser its scan code, Q.
TEST(RunProgram, PageDownOnTheTitleEndsTheProgram) {
  GameDir dir;
  ScriptConsole screen;
  screen.script().ext(81);
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(screen.script().pending(), 0u);
  EXPECT_EQ(screen.text(3), RowWith(1, FarewellLine(1)));
  EXPECT_EQ(dir.bytes(), dir.original());
}

TEST(RunProgram, MissingGameFileIsAReadError) {
  GameDir dir;
  ASSERT_EQ(std::remove(dir.game().c_str()), 0);
  ScriptConsole screen;
  screen.script().key(' ');
  try {
    RunProgram();
    FAIL() << "no disk error";
  } catch (const DiskError& e) {
    EXPECT_EQ(e.phase, DiskPhase::Read);
  }
}

// A line for the user (the change undone after a crash) stays on the
// browser's bottom row; once the game has been read, a key ends the title
// at once.
TEST(RunProgram, NoticeOnTheBrowsersBottomRowAndTheTitleCutShort) {
  GameDir dir;
  PlayerTableOffset();
  ScriptConsole screen;
  const std::string line = "ovalstr.exe: a change cut short was undone from ovalstr.jnl.";
  RowSpy s(25, 1, int(line.size()));
  con::attach(&s);
  s.key(' ');  // the title screen, at once
  s.key(27);   // the browser
  EXPECT_EQ(RunProgram(line), 0);
  EXPECT_NE(std::find(s.rows.begin(), s.rows.end(), line), s.rows.end());
  EXPECT_LT(s.micros(), 1000 * 1000LL) << "the title's 9 s were skipped";
}
