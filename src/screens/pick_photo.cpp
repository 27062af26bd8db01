// The photo picker: the photo table as a list with a highlight; Return
// makes the highlighted row the player's photo number.
#include "console/console.h"
#include "gamedata/records.h"
#include "gamedata/storage.h"
#include "screens/screens.h"
#include "shell/shell.h"

namespace {

enum Colour { kBlue = 1, kRed = 4, kLightGrey = 7, kWhite = 15 };

constexpr int kFirst = 1, kLast = 71;  // row 0 means no photo: not offered
constexpr int kLines = 20;             // list lines, screen rows 2..21

void Blanks(int y) {
  con::gotoxy(1, y);
  con::textbackground(kLightGrey);
  con::cprintf("%80s", "");
}

void Draw(int select, int p) {
  con::textcolor(kWhite);
  Blanks(1);
  for (int i = 0; i < kLines; ++i) {
    con::gotoxy(1, 2 + i);
    con::textbackground(p + i == select ? kBlue : kLightGrey);
    con::cprintf("%-80s", photo[p + i]);
  }
  Blanks(22);
  con::gotoxy(1, 23);
  con::textbackground(kRed);
  con::cprintf("%-80s",
               " Arrow keys select photo for player, RETURN selects, Esc quits ");
}

}  // namespace

void PickPhoto() {
  con::setcursor(0);
  ClearScreen();
  int select = kFirst, p = kFirst;
  int ch = 0;
  do {
    Draw(select, p);
    ch = con::getkey();
    if (ch == con::key::Up) {
      if (select > kFirst) --select;
      if (select < p) --p;
    } else if (ch == con::key::Down) {
      if (select < kLast) ++select;
      if (select > p + kLines - 1) ++p;
    }
  } while (ch != con::key::Enter && ch != con::key::Esc);
  con::setcursor(2);
  if (ch == con::key::Enter) {
    Player.byte19 = int16_t(select);
    PutPlayer(player);
  }
}
