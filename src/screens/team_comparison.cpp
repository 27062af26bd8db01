// File/Statistics: the eight teams ranked by their mean skills.
#include <cstdint>
#include <utility>

#include "console/console.h"
#include "gamedata/records.h"
#include "gamedata/storage.h"
#include "screens/screens.h"
#include "screens/team_means.h"

namespace {

// One skill's team means (rating values), indexed by team 1..8.
using Means = int16_t[kTeams + 1];

struct SkillList {
  const char* title;
  int x, y;    // where the title stands; rank r is on row y + r
  int colour;
  int16_t* mean;
};

// Reads all 128 players, filling one cell of the bar before each team.
void GatherMeans(Session& s, Means bat, Means bwl, Means fld, Means run) {
  ClearScreen();
  con::textcolor(7);
  con::cputs("Gathering statistics [\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1]\r");
  con::cputs("Gathering statistics [");
  for (int tm = 1; tm <= kTeams; ++tm) {
    con::textcolor(9);
    con::putch(0xB2);
    SkillSums sums;
    for (int p = 1; p <= kSlots; ++p) {
      FindTableShowingBanner();
      ReadPlayerInto(s, PlayerNumber(tm, p));
      Add(sums, s.record);
    }
    bat[tm] = int16_t(Mean(sums, sums.bat));
    bwl[tm] = int16_t(Mean(sums, sums.bowl));
    fld[tm] = int16_t(Mean(sums, sums.field));
    run[tm] = int16_t(Mean(sums, sums.run));
  }
}

// Lists the teams from the best mean to the worst. Each team printed has
// its mean raised by 1, so the next rank of an equal value finds the next
// team: ties come out in team order.
void ShowRanking(const SkillList& list, const TeamTitles& titles) {
  int16_t pos[kTeams + 1];
  for (int tm = 1; tm <= kTeams; ++tm) pos[tm] = list.mean[tm];
  for (int sweep = 0; sweep < kTeams - 1; ++sweep)
    for (int i = 1; i < kTeams; ++i)
      if (pos[i] < pos[i + 1]) std::swap(pos[i], pos[i + 1]);
  con::gotoxy(list.x, list.y);
  con::textcolor(15);
  con::cputs(list.title);
  con::textcolor(list.colour);
  for (int r = 1; r <= kTeams; ++r) {
    int tm = 1;
    while (tm < kTeams && list.mean[tm] != pos[r]) ++tm;
    con::gotoxy(list.x, list.y + r);
    con::Glyphs names;
    con::cprintf("%-30s %2.1f", titles[tm].name, list.mean[tm] / 10.0);
    ++list.mean[tm];
  }
}

}  // namespace

void TeamComparison(Session& s) {
  Means bat, bwl, fld, run;
  GatherMeans(s, bat, bwl, fld, run);
  ClearScreen();
  con::textcolor(15);
  con::gotoxy(1, 1);
  con::cputs("Team comparisons");
  const SkillList lists[] = {
      {"Batting:\r\n\n", 1, 3, 12, bat},
      {"Bowling:\r\n\n", 41, 3, 9, bwl},
      {"Fielding:\r\n\n", 1, 13, 10, fld},
      {"Running:\r\n\n", 41, 13, 11, run},
  };
  for (const SkillList& list : lists) ShowRanking(list, s.titles);
  con::gotoxy(1, 24);
  con::textcolor(0);
  con::textbackground(7);
  con::cputs(" Press any key to return to main menu: ");
  con::getkeyorclick();
  con::textbackground(0);
  con::textcolor(15);
}
