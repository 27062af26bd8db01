// The team comparison (File/Statistics): the gathering bar, the means and
// the four ranked lists.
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
#include "support/golden_screen.h"

namespace {

class TeamComparisonTest : public ::testing::Test {
 protected:
  TeamComparisonTest() : gd_(SmallSpec()) {}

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
    for (int p = 1; p <= kSlots; ++p) SetByte(PlayerNumber(t, p), offset, value);
  }

  GameDir gd_;
  ScriptConsole sc_;
  Session session_;
};

TEST_F(TeamComparisonTest, TeamsRankedWithTiesInTeamOrder) {
  const int bowl[9] = {0, 50, 80, 60, 80, 30, 70, 20, 60};
  for (int t = 1; t <= kTeams; ++t) {
    SetTeam(t, 2, BatStored(9, 4));                 // all teams 9.4
    SetTeam(t, 6, BowlStored(bowl[t] / 10, 0));
    SetTeam(t, 10, FieldStored(2 + t, t % 2 ? 5 : 0));
    SetTeam(t, 14, RunStored(10, t));
  }
  // Running of team 1 sums to 1519: the mean 94.9375 shows as 9.4.
  SetTeam(1, 14, RunStored(9, 5));
  SetByte(16, 14, RunStored(9, 4));
  sc_.script().key('x');
  TeamComparison(session_);

  // Means as whole and tenth, cut (not rounded); ties keep team order:
  // batting all 9.4; bowling 8.0 (teams 2, 4), 7.0, 6.0 (3, 8), 5.0, 3.0,
  // 2.0; fielding 10.0 down to 3.5; running 10.8 down to 10.2, team 1 9.4.
  EXPECT_TRUE(ScreenIs("team_comparison"));
  EXPECT_EQ(con::screen().fg, 15);
  EXPECT_EQ(con::screen().bg, 0);
  EXPECT_EQ(sc_.script().pending(), 0u);
}

// The bar's cell of a team is filled before its players are read: with
// the game file gone, the first read fails under a bar with one full cell.
TEST_F(TeamComparisonTest, BarCellFilledBeforeTheTeamIsRead) {
  PlayerTableOffset();
  std::remove(gd_.game().c_str());
  EXPECT_THROW(TeamComparison(session_), DiskError);
  EXPECT_EQ(sc_.text(1, 1, 31), "Gathering statistics [\xB2\xB1\xB1\xB1\xB1\xB1\xB1\xB1]");
  EXPECT_EQ(sc_.fg(1, 1), 7);
  EXPECT_EQ(sc_.fg(23, 1), 9);
  EXPECT_EQ(sc_.fg(24, 1), 7);
  EXPECT_EQ(sc_.bg(23, 1), 0);
}

}  // namespace
