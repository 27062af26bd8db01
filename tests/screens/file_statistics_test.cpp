// File/Statistics: the gathering bar, the means and the four ranked lists.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "gamedata/diskerror.h"
#include "gamedata/locator.h"
#include "gamedata/records.h"
#include "gamedata/storage.h"
#include "screens/screens.h"
#include "support/console_fixture.h"
#include "support/gamedir.h"

namespace {

GameSpec SmallGame() {
  GameSpec spec;
  spec.table = 2000;
  spec.size = 8000;
  return spec;
}

class FileStatisticsTest : public ::testing::Test {
 protected:
  FileStatisticsTest() : gd_(SmallGame()) {}

  // Sets one stored skill byte (offset 2, 6, 10 or 14 of the record) of
  // player n in the game file.
  void SetByte(int n, int offset, int value) {
    std::FILE* f = std::fopen(gd_.game().c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    std::fseek(f, gd_.table() + (n - 1) * 42L + offset, SEEK_SET);
    std::fputc(value, f);
    std::fclose(f);
  }
  void SetTeam(int t, int offset, int value) {
    for (int p = 1; p <= 16; ++p) SetByte((t - 1) * 16 + p, offset, value);
  }

  std::string Line(int t, int mean) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "%-30s %2.1f", Team[t].name, mean / 10.0);
    return buf;
  }

  GameDir gd_;
  ScriptConsole sc_;
};

TEST_F(FileStatisticsTest, TeamsRankedWithTiesInTeamOrder) {
  const int bowl[9] = {0, 50, 80, 60, 80, 30, 70, 20, 60};
  for (int t = 1; t <= 8; ++t) {
    SetTeam(t, 2, BatStored(9, 4));                 // all teams 9.4
    SetTeam(t, 6, BowlStored(bowl[t] / 10, 0));
    SetTeam(t, 10, FieldStored(2 + t, t % 2 ? 5 : 0));
    SetTeam(t, 14, RunStored(10, t));
  }
  // Running of team 1 sums to 1519: the mean 94.9375 shows as 9.4.
  SetTeam(1, 14, RunStored(9, 5));
  SetByte(16, 14, RunStored(9, 4));
  sc_.script().key('x');
  TeamComparison();

  EXPECT_EQ(sc_.text(1, 1, 16), "Team comparisons");
  EXPECT_EQ(sc_.fg(1, 1), 15);
  struct List {
    int x, y, colour;
    const char* title;
    std::vector<std::pair<int, int>> ranks;  // team, mean
  } lists[] = {
      {1, 3, 12, "Batting:", {{1, 94}, {2, 94}, {3, 94}, {4, 94}, {5, 94}, {6, 94}, {7, 94}, {8, 94}}},
      {41, 3, 9, "Bowling:", {{2, 80}, {4, 80}, {6, 70}, {3, 60}, {8, 60}, {1, 50}, {5, 30}, {7, 20}}},
      {1, 13, 10, "Fielding:", {{8, 100}, {7, 95}, {6, 80}, {5, 75}, {4, 60}, {3, 55}, {2, 40}, {1, 35}}},
      {41, 13, 11, "Running:", {{8, 108}, {7, 107}, {6, 106}, {5, 105}, {4, 104}, {3, 103}, {2, 102}, {1, 94}}},
  };
  for (const List& l : lists) {
    std::string title = l.title;
    EXPECT_EQ(sc_.text(l.y, l.x, l.x + int(title.size()) - 1), title);
    EXPECT_EQ(sc_.fg(l.x, l.y), 15) << title;
    for (int r = 1; r <= 8; ++r) {
      auto [t, mean] = l.ranks[r - 1];
      std::string expect = Line(t, mean);
      EXPECT_EQ(sc_.text(l.y + r, l.x, l.x + int(expect.size()) - 1), expect) << title << r;
      EXPECT_EQ(sc_.fg(l.x, l.y + r), l.colour) << title << r;
      EXPECT_EQ(sc_.fg(l.x + 31, l.y + r), l.colour) << title << r;
    }
  }
  EXPECT_EQ(sc_.text(24, 1, 39), " Press any key to return to main menu: ");
  EXPECT_EQ(sc_.fg(2, 24), 0);
  EXPECT_EQ(sc_.bg(2, 24), 7);
  EXPECT_EQ(sc_.bg(1, 23), 0);
  EXPECT_EQ(con::screen().fg, 15);
  EXPECT_EQ(con::screen().bg, 0);
  EXPECT_EQ(sc_.script().pending(), 0u);
}

// The bar's cell of a team is filled before its players are read: with
// the game file gone, the first read fails under a bar with one full cell.
TEST_F(FileStatisticsTest, BarCellFilledBeforeTheTeamIsRead) {
  PlayerTableOffset();
  std::remove(gd_.game().c_str());
  EXPECT_THROW(TeamComparison(), DiskError);
  EXPECT_EQ(sc_.text(1, 1, 31), "Gathering statistics [\xB2\xB1\xB1\xB1\xB1\xB1\xB1\xB1]");
  EXPECT_EQ(sc_.fg(1, 1), 7);
  EXPECT_EQ(sc_.fg(23, 1), 9);
  EXPECT_EQ(sc_.fg(24, 1), 7);
  EXPECT_EQ(sc_.bg(23, 1), 0);
}

}  // namespace
