// The team randomiser: new skills and averages for the shown player's whole
// team, drawn around a chosen level.
//
// Every draw is taken into its own variable in the order the rules name
// them, and every draw is taken even when a later rule replaces its value:
// the same actions must give the same team byte for byte, run after run.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "console/console.h"
#include "gamedata/records.h"
#include "gamedata/storage.h"
#include "screens/dialog_parts.h"
#include "screens/screens.h"
#include "shell/random.h"

namespace {

// A random share 0..x-1 of x, in 32-bit arithmetic.
int R(int x) { return int32_t(Random()) * x / 32768; }

// L - R(s) + R(s), the first draw subtracted, the second added.
int Around(int level, int s) {
  int minus = R(s);
  int plus = R(s);
  return level - minus + plus;
}

int Limit(int d) { return std::clamp(d, 1, 14); }

constexpr int kWidth = 41;

// A question row: the text, then a two-column input field.
void Question(int y, const char* text) {
  DialogRow(y, std::string(" \xB3 ") + text);
  InputField(2, " \xB3 ");
}

void DrawBox() {
  con::textcolor(con::kBlack);
  con::textbackground(con::kLightGrey);
  DrawBoxLine(2, kWidth, box::TopLeft, box::TopRight);
  DialogRow(3, " \xB3 ");
  con::textcolor(con::kRed);
  con::cputs("          Team Randomiser          ");
  con::textcolor(con::kBlack);
  con::cputs(" \xB3 ");
  DrawBoxLine(4, kWidth, box::TeeLeft, box::TeeRight);
  Question(5, "General team skill level (1-14): ");
  DrawBoxLine(6, kWidth, box::TeeLeft, box::TeeRight);
  Question(7, "Strictness of randomiser (0-15): ");
  DrawBoxLine(8, kWidth, box::TeeLeft, box::TeeRight);
  DrawBoxLine(9, kWidth, box::Vertical, box::Vertical, ' ');
  DrawBoxLine(10, kWidth, box::BottomLeft, box::BottomRight);
}

// Asks at (38, y) until a number in lo..hi or an empty entry (false). The
// field is not cleared between tries; the new typing overwrites it.
bool Ask(int y, int lo, int hi, int& value) {
  for (;;) {
    con::gotoxy(38, y);
    std::string string = con::lineinput(2);
    int changepl = int(string.size());
    if (changepl == 0) return false;
    int v = 0;
    if (std::sscanf(string.c_str(), "%d", &v) == 1 && v >= lo && v <= hi) {
      value = v;
      return true;
    }
  }
}

void DrawBatting(int p, int L, int s) {
  bool batsman = Player.byte22 & kBatsman, allrounder = Player.byte22 & kAllRounder;
  int d = Around(L, s);
  if (p > 11) {
    int weaker = R(s / 2);
    d -= weaker + 3;
  }
  if (!batsman) {
    d -= s;
    if (allrounder) d += s / 2;
  }
  d = Limit(d);
  int tenth = R(p);
  Player.byte3 = int16_t((14 - d) * 14 + 47 + 13 - tenth);
  AverageStore(unsigned(35 * d), Player.byte5, Player.byte6);
}

void DrawBowling(int p, int L, int s) {
  bool batsman = Player.byte22 & kBatsman, allrounder = Player.byte22 & kAllRounder;
  int d = Around(L, s);
  if (p > 11) d -= R(s);
  if (batsman) {
    d = R(5);
    if (allrounder) d = Around(L, s) - 3;
  }
  d = Limit(d);
  int tenth = R(p);
  Player.byte7 = int16_t(13 * d + 6 + 12 - tenth);
  AverageStore(unsigned(1000 - 70 * d), Player.byte9, Player.byte10);
}

// Fielding and running: the level's spread, weaker from position 12 on.
int DrawPlain(int p, int L, int s) {
  int d = Around(L, s);
  if (p > 11) d -= R(s);
  return Limit(d);
}

void DrawPlayer(int p, int L, int s) {
  DrawBatting(p, L, s);
  DrawBowling(p, L, s);
  int d = DrawPlain(p, L, s);
  Player.byte11 = int16_t(2 * d + 71 + R(2));
  d = DrawPlain(p, L, s);
  Player.byte15 = int16_t(9 * d + 61 + R(9));
  Player.byte17 = int16_t(d / 3);
}

}  // namespace

void RandomiseTeam() {
  DrawBox();
  con::textcolor(con::kWhite);
  con::textbackground(con::kBlack);
  int num = 0, select = 0;
  if (!Ask(5, 1, 14, num) || !Ask(7, 0, 15, select)) return;
  con::setcursor(0);
  // The whole team is drawn in memory and written at once, so a run cut
  // short leaves the old team or the new one, never a mixture.
  std::unique_ptr<TeamBlock> data = GetTeam(team);
  for (int p = 1; p <= 16; ++p) {
    MemGetPlayer(p, *data);
    con::gotoxy(5, 9);
    con::textcolor(con::kBlack);
    con::textbackground(con::kLightGrey);
    {
      con::Glyphs names;
      con::cprintf("%-20s", Player.name);
    }
    DrawPlayer(p, num, select);
    PackRecord(Player, data->data() + (p - 1) * kRecordSize);
  }
  PutWholeTeam(team, *data);
}
