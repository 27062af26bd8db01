// The title screen: three title lines slide into place, two credit lines are
// typed out at an uneven pace, two coloured bars, then a wait for a key. Its
// timing is part of its look.
#include <cstring>
#include <string>

#include "console/console.h"
#include "gamedata/locator.h"
#include "gamedata/random.h"
#include "teamfile/teamfile.h"
#include "screens/screens.h"

namespace {

// Texts 1 and 2 come to rest at column 35 and fit the cyan bar (34..45);
// text 3 is at most 9 wide, the width of the blanks that erase its trail.
const char* const kText1 = " OVALSTAR ";
const char* const kText2 = "  CRICKET ";
const char* const kText3 = "  EDITOR ";
const std::string kText4 = std::string(" version ") + kEdition + " of 08/04/96";
const char* const kText5 = "ovsedit - Ovalstar cricket team and player editor";

constexpr int kRest = 35;  // column of the three titles, and row 4 for text 3

// Once the game has been read there is nothing to wait for: a key ends the
// title's animation, and is then the key the title waits for. Before that
// the pauses are the title's own pace, as they always were.
bool hurry = false;

void Pause(int ms) {
  if (!TableFound()) {
    con::delay(ms);
    return;
  }
  for (int left = ms; left > 0 && !hurry; left -= 100) {
    if (con::keyorclickwaiting()) hurry = true;
    else con::delay(left < 100 ? left : 100);
  }
}

void PutAt(int x, int y, const char* s) {
  con::gotoxy(x, y);
  con::cprintf("%s", s);
}

// Each frame writes a blank where the text's previous position began (or
// ended), so the text leaves no trail.
void SlideIn() {
  int x1 = 1, x2 = 70, y3 = 24;
  const int len2 = int(std::strlen(kText2));
  do {
    ++x1, --x2, --y3;
    if (x1 > kRest) x1 = kRest;
    if (x2 < kRest) x2 = kRest;
    if (y3 < 4) y3 = 4;
    PutAt(x1 - 1, 2, " ");
    PutAt(x1, 2, kText1);
    PutAt(x2 + len2, 3, " ");
    PutAt(x2, 3, kText2);
    PutAt(kRest, y3 + 1, "         ");
    PutAt(kRest, y3, kText3);
    Pause(100);
  } while (!(x1 == kRest && x2 == kRest && y3 == 4));
}

// Groups of one to three characters, one group per 100 ms.
void TypeOut(int x, int y, const char* s) {
  const int len = int(std::strlen(s));
  int i = 0;
  while (i < len) {
    int k = Random() * 3 / 32768;
    for (int j = 0; j <= k && i < len; ++j, ++i) {
      con::gotoxy(x + i, y);
      con::putch(static_cast<unsigned char>(s[i]));
    }
    Pause(100);
  }
}

void Bar(int x, int y, int colour, int width) {
  con::textbackground(colour);
  con::gotoxy(x, y);
  con::cprintf("%*s", width, "");
}

void WhiteOnBlack() {
  con::textbackground(0);
  con::textcolor(15);
}

}  // namespace

void TitleScreen() {
  hurry = false;
  WhiteOnBlack();
  ClearScreen();
  con::setcursor(0);
  SlideIn();
  Pause(500);
  Bar(34, 6, 3, 12);
  Pause(500);
  WhiteOnBlack();
  TypeOut(27, 8, kText4.c_str());
  Pause(500);
  WhiteOnBlack();
  TypeOut(17, 10, kText5);
  Pause(500);
  Bar(15, 12, 4, 50);
  con::getkeyorclick();
  WhiteOnBlack();
  con::setcursor(2);
}
