// The team browser's screen below the menu bar: the title lines, the
// statistics panel, the player window, the status line and the bottom row.
#include <cstdint>
#include <initializer_list>

#include "console/console.h"
#include "gamedata/edits.h"
#include "gamedata/records.h"
#include "screens/screens.h"
#include "screens/team_browser_parts.h"
#include "screens/team_means.h"

namespace {

const char* const kHeader =
    " Name                Bat Bwl Fld Run BatAv BwlAv H AR/S Bat/Bwl WK? Type       ";
const char* const kMovingHint =
    "   Moving player : Arrow keys move player to new location, RETURN when done   ";
const char* const kBrowseHint[2] = {
    " Arrow keys browse team, '1' and '2' select range of players, Q or Esc to Quit ",
    "     SPACEBAR to move a player, RETURN to edit a player, Q or Esc to Quit      ",
};

void Colours(int fg, int bg) {
  con::textcolor(fg);
  con::textbackground(bg);
}

// The session's notice on the bottom row, cut to the row: its file names
// come escaped, and any byte is shown as its glyph.
void DrawNotice(const Browser& b) {
  if (b.s.notice.empty()) return;
  con::gotoxy(1, 25);
  Colours(con::kLightRed, con::kBlack);
  con::Glyphs text;
  con::cprintf("%-79.79s", b.s.notice.c_str());
}

// --- player rows and statistics panel ------------------------------------

void DrawRow(const PlayerRecord& p, int row) {
  con::gotoxy(1, row);
  {
    con::Glyphs names;
    con::cprintf(" %-20s ", p.name);
  }
  con::cprintf("%2d  %2d  %2d  %2d  ", BatShown(p.bat_skill).whole, BowlShown(p.bowl_skill).whole,
               FieldShown(p.field_skill).whole, RunShown(p.run_skill).whole);
  con::cprintf("%3.1f      ", ShownAverage(p.bat_average_low, p.bat_average_high));
  con::gotoxy(44, row);
  con::cprintf("%3.1f     ", ShownAverage(p.bowl_average_low, p.bowl_average_high));
  con::gotoxy(50, row);
  con::cprintf("%s%s%s%s%s      ", (p.flags & kLeftHanded) ? "L " : "R ",
               (p.flags & kAllRounder) ? "AR   " : "Spec ", (p.flags & kBatsman) ? "Batsman " : "Bowler  ",
               (p.flags & kKeeper) ? "(K) " : "    ",
               BowlerTypeName(p.bowler_type, BowlerTypeText::Browser));
}

// The last rule that applies wins; backgrounds 15 and 14 show as light grey
// and brown.
int RowColour(const Browser& b, int p) {
  int bg = 15;
  if (p >= b.range_first && p <= b.range_last) bg = 14;
  if (p == b.highlighted) bg = b.moving ? 3 : 2;
  return bg;
}

// Every player is unpacked and counted; only those in the window are drawn.
SkillSums DrawPlayers(const Browser& b) {
  SkillSums s;
  for (int p = 1; p <= kSlots; ++p) {
    PlayerRecord pl = PlayerInBlock(p, b.data);
    pl.name[20] = 0;
    if (p >= b.first_shown && p < b.first_shown + kWindowRows) {
      Colours(0, RowColour(b, p));
      DrawRow(pl, p - b.first_shown + kFirstRow);
    }
    if (p >= b.range_first && p <= b.range_last) Add(s, pl);
  }
  return s;
}

// The total and mean lines under a branch; `indent` carries the branch
// line of the block when more follows below. The mean is in whole units.
void TotalAndMean(int x, int y, const char* indent, const SkillSums& s, uint16_t sum) {
  con::gotoxy(x, y);
  con::cprintf("%s\xC3\xC4\xC4\xC4 total : %d    \r\n", indent, int(sum / 10u));
  con::gotoxy(x, y + 1);
  con::cprintf("%s\xC0\xC4\xC4\xC4 mean  : %d    \r\n", indent, int(Mean(s, sum) / 10u));
}

// One block of the panel: its title at row y, then a branch for each sum
// with its total and mean under it; the last branch closes the block.
struct Part {
  const char* name;
  uint16_t sum;
};
void Block(int x, int y, int colour, const char* title, const SkillSums& s,
           std::initializer_list<Part> parts) {
  Colours(colour, 0);
  con::gotoxy(x, y);
  con::cprintf("%s\r\n", title);
  for (const Part& part : parts) {
    const bool last = &part == parts.end() - 1;
    con::gotoxy(x, ++y);
    con::cprintf("  %c\xC4\xC4\xC4\xC4 %s\r\n", last ? '\xC0' : '\xC3', part.name);
    TotalAndMean(x, ++y, last ? "          " : "  \xB3       ", s, part.sum);
    y += 1;
  }
}

}  // namespace

void DrawTitles(const Browser& b) {
  con::gotoxy(1, 2);
  Colours(15, 0);
  con::cputs("Statistics for ");
  {
    con::Glyphs names;
    con::cputs(b.s.titles[b.s.team].name);
  }
  con::cputs("\r\n");
  con::textcolor(14);
  con::cprintf("Players Selected: %d     \r\n", b.range_last - b.range_first + 1);
  con::gotoxy(1, 16);
  Colours(14, 1);
  con::cprintf("%s", kHeader);
}

void DrawStatus(const Browser& b) {
  con::gotoxy(1, 24);
  Colours(14, 1);
  con::cprintf("%s", b.moving ? kMovingHint : kBrowseHint[b.hint]);
}

// The note of an undo or redo on the bottom row, until the next key; the
// session's notice there again once it goes.
void DrawNote(Browser& b, bool whole) {
  if (!b.note.empty() || b.note_shown) {
    ShowNote(1, 25, 79, b.note);
    b.note_shown = !b.note.empty();
    if (b.note_shown) return;
    whole = true;
  }
  if (whole) DrawNotice(b);
}

void DrawPlayersAndPanel(const Browser& b) {
  const SkillSums s = DrawPlayers(b);
  Block(1, 4, 12, "Batting", s, {{"skill", s.bat}, {"average", s.bat_average}});
  Block(40, 4, 9, "Bowling", s, {{"skill", s.bowl}, {"average", s.bowl_average}});
  Block(1, 11, 10, "Fielding", s, {{"skill", s.field}});
  Block(40, 11, 11, "Running", s, {{"skill", s.run}});
}
