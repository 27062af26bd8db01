// The team randomiser: new skills and averages for the shown player's whole
// team, drawn around a chosen level.
//
// Every draw is taken into its own variable in the order the rules name
// them, and every draw is taken even when a later rule replaces its value:
// the same actions must give the same team byte for byte, run after run.
#include <algorithm>
#include <cstdio>
#include <string>

#include "console/console.h"
#include "gamedata/edits.h"
#include "gamedata/random.h"
#include "gamedata/records.h"
#include "gamedata/storage.h"
#include "screens/dialog_parts.h"
#include "screens/screens.h"
#include "gamedata/history.h"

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

void DrawBatting(PlayerRecord& pl, int p, int L, int s) {
  bool batsman = pl.flags & kBatsman, allrounder = pl.flags & kAllRounder;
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
  // The drawn tenth is a raw step down from the byte of d.0.
  SetSkillStepsBelow(pl, SkillKind::Bat, d, tenth);
  AverageStore(unsigned(35 * d), pl.bat_average_low, pl.bat_average_high);
}

void DrawBowling(PlayerRecord& pl, int p, int L, int s) {
  bool batsman = pl.flags & kBatsman, allrounder = pl.flags & kAllRounder;
  int d = Around(L, s);
  if (p > 11) d -= R(s);
  if (batsman) {
    d = R(5);
    if (allrounder) d = Around(L, s) - 3;
  }
  d = Limit(d);
  int tenth = R(p);
  SetSkillStepsBelow(pl, SkillKind::Bowl, d, tenth);
  AverageStore(unsigned(1000 - 70 * d), pl.bowl_average_low, pl.bowl_average_high);
}

// Fielding and running: the level's spread, weaker from position 12 on.
int DrawPlain(int p, int L, int s) {
  int d = Around(L, s);
  if (p > 11) d -= R(s);
  return Limit(d);
}

void DrawPlayer(PlayerRecord& pl, int p, int L, int s) {
  DrawBatting(pl, p, L, s);
  DrawBowling(pl, p, L, s);
  int d = DrawPlain(p, L, s);
  SetSkill(pl, SkillKind::Field, d, 5 * R(2));  // d.0 or d.5
  d = DrawPlain(p, L, s);
  SetSkill(pl, SkillKind::Run, d, R(9));
}

}  // namespace

void RandomiseTeam(Session& s) {
  DrawBox();
  con::textcolor(con::kWhite);
  con::textbackground(con::kBlack);
  int level = 0, strictness = 0;
  if (!Ask(5, 1, 14, level) || !Ask(7, 0, 15, strictness)) return;
  con::setcursor(0);
  // The whole team is drawn in memory and written at once, so a run cut
  // short leaves the old team or the new one, never a mixture.
  FindTableShowingBanner();
  TeamBlock data = ReadTeamInto(s, s.team);
  for (int p = 1; p <= kSlots; ++p) {
    PlayerRecord pl = PlayerInBlock(p, data);
    con::gotoxy(5, 9);
    con::textcolor(con::kBlack);
    con::textbackground(con::kLightGrey);
    {
      con::Glyphs names;
      con::cprintf("%-20s", pl.name);
    }
    DrawPlayer(pl, p, level, strictness);
    PackRecord(pl, data.data() + SlotOffset(p));
    s.record = pl;  // the record ends holding the last player drawn
  }
  if (s.read_only) return;
  RecordAs as("randomiser team " + std::to_string(s.team));
  PutWholeTeam(s.team, data, s.titles);
}
